#include "post_processing.h"

#include "logging/app_log.h"
#include "platform/video_compressor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace vidora::capture {

namespace {

using namespace std::chrono_literals;

// How long the duration probe may take before it is given up (the length then counts
// as unknown and no progress is reported).
constexpr auto kProbeLimit = 30s;
// How much a step's output may differ in length from the recording it replaces: a frame
// or two at either end, never a lost stretch.
constexpr double kLengthSlackSeconds = 0.5;

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

void report(const PostProcessingProgress &progress, double fraction)
{
    if (progress)
        progress(fraction);
}

std::optional<RecordResolution> readRecord(const PostProcessingEnvironment &environment)
{
    return environment.recordResolution ? environment.recordResolution() : std::nullopt;
}

bool isScaled(RecordResolution record)
{
    return record == RecordResolution::p640x480 || record == RecordResolution::p800x600 ||
           record == RecordResolution::p1024x768;
}

bool isSquare(RecordResolution record)
{
    return record == RecordResolution::square640 || record == RecordResolution::square720 ||
           record == RecordResolution::square1080;
}

VideoQuality compressionPreset(std::optional<RecordResolution> record)
{
    if (!record)
        return VideoQuality::Default;
    switch (*record) {
    case RecordResolution::p640: return VideoQuality::Res640x480;
    case RecordResolution::p960: return VideoQuality::Res960x540;
    case RecordResolution::square1080: return VideoQuality::Res1920x1080;
    case RecordResolution::p720:
    case RecordResolution::square640:
    case RecordResolution::square720:
    case RecordResolution::p640x480:
    case RecordResolution::p800x600:
    case RecordResolution::p1024x768: break;
    }
    return VideoQuality::Res1280x720;
}

// ---- Replacing the recording ----------------------------------------------------------

// Puts `finished`, a file in the recording's folder, in the recording's place in one
// step: rename(2) replaces the target atomically, so a reader sees the old file or the
// new one, never a mixture. The recording's permissions carry over.
void renameOver(const QString &finished, const QString &recording)
{
    const QFile::Permissions permissions = QFileInfo(recording).permissions();
    if (permissions)
        QFile::setPermissions(finished, permissions);
    if (::rename(QFile::encodeName(finished).constData(), QFile::encodeName(recording).constData()) != 0)
        throw failure(QStringLiteral("cannot rename %1 over %2: %3")
                          .arg(finished, recording, QString::fromLocal8Bit(std::strerror(errno))));
}

// Copies `source` (possibly on another disk) to a temporary file in the recording's
// folder, flushes it to the disk and renames it over the recording. Runs on the thread
// pool; answers the error, or none. On failure the temporary file is removed and the
// recording is untouched.
std::optional<QString> copyOver(const QString &source, const QString &recording)
{
    const QFileInfo target(recording);
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(source, input.errorString());
    QTemporaryFile copy(target.dir().filePath(target.completeBaseName() + QStringLiteral("_compressed_XXXXXX.mp4")));
    if (!copy.open())
        return QStringLiteral("cannot create a file beside %1: %2").arg(recording, copy.errorString());
    QByteArray block;
    while (!(block = input.read(1 << 20)).isEmpty()) {
        if (copy.write(block) != block.size())
            return QStringLiteral("cannot write %1: %2").arg(copy.fileName(), copy.errorString());
    }
    if (input.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read %1: %2").arg(source, input.errorString());
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        return QStringLiteral("cannot write %1: %2").arg(copy.fileName(), copy.errorString());
    try {
        renameOver(copy.fileName(), recording);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    copy.setAutoRemove(false);
    return std::nullopt;
}

bool sameFile(const QString &a, const QString &b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

// Why `output` may not replace a recording whose facts are `input`: it is not a readable
// video, or its frame size is not `expected` (within `slack` pixels each way), or it is
// not as long as the recording (within half a second). None when it may.
std::optional<QString> unfitReplacement(const std::optional<VideoFileFacts> &input,
                                        const std::optional<VideoFileFacts> &output, QSize expected, int slack)
{
    if (!input || input->durationSeconds <= 0)
        return QStringLiteral("the recording's length cannot be read, so the output cannot be checked");
    if (!output || output->durationSeconds <= 0 || output->size.isEmpty())
        return QStringLiteral("the output is not a readable video");
    if (std::abs(output->size.width() - expected.width()) > slack ||
        std::abs(output->size.height() - expected.height()) > slack)
        return QStringLiteral("the output is %1x%2, not %3x%4")
            .arg(output->size.width())
            .arg(output->size.height())
            .arg(expected.width())
            .arg(expected.height());
    if (std::abs(output->durationSeconds - input->durationSeconds) > kLengthSlackSeconds)
        return QStringLiteral("the output lasts %1 s, the recording %2 s")
            .arg(output->durationSeconds, 0, 'f', 2)
            .arg(input->durationSeconds, 0, 'f', 2);
    return std::nullopt;
}

// Takes the compressor's output in place of the recording when it is a readable video of
// the size the compressor reports, fitted into the preset, and as long as the recording
// (a compression that lost frames is not taken); deletes it from the compressor's folder.
QCoro::Task<void> adoptCompressed(QString recording, CompressedVideo compressed, QSize box, VideoCompressor *compressor)
{
    const QString output = compressed.path;
    if (sameFile(output, recording)) {
        appLog(QStringLiteral("the video compressor answered the recording itself, nothing to replace: ") + output);
        co_return;
    }
    if (QFileInfo(output).size() < 1) {
        appLog(QStringLiteral("the video compressor produced an empty file, replacement skipped: ") + output);
        QFile::remove(output);
        co_return;
    }
    QCoro::Task<std::optional<VideoFileFacts>> readingInput = compressor->readVideoFacts(recording);
    const std::optional<VideoFileFacts> input = co_await std::move(readingInput);
    QCoro::Task<std::optional<VideoFileFacts>> readingOutput = compressor->readVideoFacts(output);
    const std::optional<VideoFileFacts> written = co_await std::move(readingOutput);
    std::optional<QString> unfit = unfitReplacement(input, written, compressed.size, 0);
    if (!unfit && (compressed.size.width() > box.width() || compressed.size.height() > box.height()))
        unfit = QStringLiteral("the output is %1x%2, larger than the preset's %3x%4")
                    .arg(compressed.size.width())
                    .arg(compressed.size.height())
                    .arg(box.width())
                    .arg(box.height());
    if (unfit) {
        appLog(QStringLiteral("the compressed video is not a whole copy of the recording (%1), replacement skipped: %2")
                   .arg(*unfit, output),
               true);
    } else {
        QFuture<std::optional<QString>> copying = QtConcurrent::run(copyOver, output, recording);
        const std::optional<QString> error = co_await copying;
        if (error)
            appLog(QStringLiteral("the compressed video could not replace the recording: ") + *error, true);
    }
    QFile::remove(output);
}

// ---- Child processes ------------------------------------------------------------------

class ChildWaker : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void woke();
};

// Ends a child that still runs: killed, then reaped, so it is never left as a zombie.
void stopChild(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
}

struct ChildDeleter
{
    void operator()(QProcess *process) const
    {
        stopChild(*process);
        delete process;
    }
};

// How a child program ended: in time or not (then killed), and its exit status.
struct ChildEnd
{
    bool inTime = true;
    int exitCode = 0;
};

// Runs `program` to its end with standard input and output on the null device, handing
// each piece of standard error to `onStandardError` as it arrives. `inTime` is false
// when `limit` passed first (the program is then killed). Throws when the program cannot
// start, ends by a signal, or is stopped because `owner` is destroyed or the application
// quits (it is then killed and reaped at once).
QCoro::Task<ChildEnd> runChild(QString program, QStringList arguments,
                               std::function<void(const QByteArray &)> onStandardError, QObject *owner,
                               std::chrono::milliseconds limit)
{
    bool abandoned = false;
    std::unique_ptr<QProcess, ChildDeleter> process(new QProcess);
    QProcess *child = process.get();
    child->setProgram(program);
    child->setArguments(arguments);
    child->setStandardInputFile(QProcess::nullDevice());
    child->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(child, &QProcess::readyReadStandardError, child,
                     [child, &onStandardError] { onStandardError(child->readAllStandardError()); });
    // The connections end with the child (their context), which the frame deletes before
    // `abandoned`.
    const auto abandon = [child, &abandoned] {
        abandoned = true;
        stopChild(*child);
    };
    if (owner)
        QObject::connect(owner, &QObject::destroyed, child, abandon);
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, child, abandon);

    // Woken when the child's state changes: QProcess::stateChanged carries a private tag
    // that an awaiter of the signal itself would receive as a null reference.
    const auto waker = std::make_unique<ChildWaker>();
    QObject::connect(child, &QProcess::stateChanged, waker.get(), [w = waker.get()] { Q_EMIT w->woke(); });
    const QDeadlineTimer deadline(limit.count() < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(limit));
    child->start(QIODevice::ReadOnly);
    bool inTime = true;
    // The state is checked before each wait and nothing runs between the check and the
    // connection, so a change is never missed (a quick child may have ended already).
    while (child->state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            inTime = false;
            stopChild(*child);
            break;
        }
        const auto remaining = deadline.isForever() ? std::chrono::milliseconds(-1)
                                                    : std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        co_await qCoro(waker.get(), &ChildWaker::woke, remaining);
    }
    if (const QByteArray rest = child->readAllStandardError(); !rest.isEmpty())
        onStandardError(rest);
    if (abandoned)
        throw failure(QStringLiteral("%1 was stopped: its owner went away").arg(program));
    if (child->error() == QProcess::FailedToStart)
        throw failure(QStringLiteral("cannot start %1: %2").arg(program, child->errorString()));
    if (inTime && child->exitStatus() == QProcess::CrashExit)
        throw failure(QStringLiteral("%1 ended abnormally: %2").arg(program, child->errorString()));
    co_return ChildEnd{inTime, inTime ? child->exitCode() : -1};
}

// What `ffmpeg -i file` says of it (it reads the header and exits 1 without an output
// named); none when the probe fails, times out or finds no video.
QCoro::Task<std::optional<VideoFileFacts>> probeFile(QString ffmpegPath, QString file, QObject *owner)
{
    QByteArray output;
    const std::function<void(const QByteArray &)> collect = [&output](const QByteArray &chunk) { output += chunk; };
    try {
        QCoro::Task<ChildEnd> probing = runChild(ffmpegPath, {QStringLiteral("-i"), file}, collect, owner, kProbeLimit);
        const ChildEnd end = co_await std::move(probing);
        if (!end.inTime)
            co_return std::nullopt;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    co_return parseFfmpegProbe(QString::fromUtf8(output));
}

// ---- The ffmpeg steps -----------------------------------------------------------------

QString temporaryOutput(const QString &file, QLatin1String suffix)
{
    const QFileInfo info(file);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

struct FfmpegStep
{
    QString errorPrefix;
    QString emptyLine;
    QStringList arguments;
    QString output;
    QStringList successLines;
    // The frame size the output must have, from the recording's.
    std::function<QSize(QSize input)> expectedSize;
    // How many pixels each side may be off (ffmpeg's rounding of a fitted size).
    int sizeSlack = 0;
};

FfmpegStep squareCrop(const QString &file, int side)
{
    const QString output = temporaryOutput(file, QLatin1String("_cropped.mp4"));
    return {QStringLiteral("ffmpeg crop error: "),
            QStringLiteral("macOS video square crop: output file is empty or missing, skipped"),
            squareCropArguments(file, output, side),
            output,
            {QStringLiteral("macOS video square crop succeeded: ") + file,
             QStringLiteral("  (cropped to square %1x%1)").arg(side)},
            [side](QSize) { return QSize(side, side); },
            0};
}

FfmpegStep scale(const QString &file, QSize frame)
{
    const QString output = temporaryOutput(file, QLatin1String("_scaled.mp4"));
    return {QStringLiteral("ffmpeg scale error: "),
            QStringLiteral("macOS video scale: output file is empty or missing, skipped"),
            scaleArguments(file, output, frame.width(), frame.height()),
            output,
            {QStringLiteral("macOS video scale succeeded: %1 (%2x%3)").arg(file).arg(frame.width()).arg(frame.height())},
            [frame](QSize input) { return scaledSize(input, frame); },
            1};
}

// Runs a step whose output is `step.output` and puts it over the recording only when
// ffmpeg exited with status 0 and the output is a readable video of the expected size,
// as long as the recording. Never throws: every failure is logged, the temporary output
// removed and the recording left as it was.
QCoro::Task<void> runStep(QString ffmpeg, QString file, FfmpegStep step, PostProcessingProgress progress, QObject *owner)
{
    try {
        QCoro::Task<FfmpegRun> running = runFfmpeg(ffmpeg, step.arguments, file, progress, owner);
        const FfmpegRun run = co_await std::move(running);
        if (QFileInfo(step.output).size() <= 0) {
            appLog(step.emptyLine);
            // Why, when ffmpeg said: its status and the last line it wrote.
            if (run.exitCode != 0 || !run.lastLine.isEmpty())
                appLog(QStringLiteral("  (ffmpeg exited with status %1: %2)").arg(run.exitCode).arg(run.lastLine));
            QFile::remove(step.output);
        } else if (run.exitCode != 0) {
            throw failure(QStringLiteral("ffmpeg exited with status %1 (%2); the recording is kept as it was")
                              .arg(run.exitCode)
                              .arg(run.lastLine));
        } else {
            // The recording is measured again: the probe before the run may have failed.
            std::optional<VideoFileFacts> input = run.input;
            if (!input) {
                QCoro::Task<std::optional<VideoFileFacts>> measuring = probeFile(ffmpeg, file, owner);
                input = co_await std::move(measuring);
            }
            QCoro::Task<std::optional<VideoFileFacts>> checking = probeFile(ffmpeg, step.output, owner);
            const std::optional<VideoFileFacts> written = co_await std::move(checking);
            const QSize expected = input ? step.expectedSize(input->size) : QSize();
            if (const std::optional<QString> unfit = unfitReplacement(input, written, expected, step.sizeSlack))
                throw failure(*unfit + QStringLiteral("; the recording is kept as it was"));
            renameOver(step.output, file);
            for (const QString &line : step.successLines)
                appLog(line);
        }
    } catch (const std::exception &error) {
        appLog(step.errorPrefix + QString::fromUtf8(error.what()));
        QFile::remove(step.output);
    }
    report(progress, 1.0);
}

QCoro::Task<void> cropStep(QString file, PostProcessingProgress progress, PostProcessingEnvironment environment,
                           std::optional<RecordResolution> record)
{
    const std::optional<QString> ffmpeg = findFfmpeg(
        environment.ffmpegCandidates.isEmpty() ? defaultFfmpegCandidates() : environment.ffmpegCandidates);
    if (!ffmpeg) {
        appLog("ffmpeg not found, skipping square crop");
        if (record && isSquare(*record) && environment.recordedAt != record && environment.ffmpegMissing)
            environment.ffmpegMissing();
        report(progress, 1.0);
        co_return;
    }
    if (!record || !isSquare(*record))
        co_return;
    const FfmpegStep step = squareCrop(file, recordResolutionSize(*record).width());
    QCoro::Task<void> running = runStep(*ffmpeg, file, step, progress, environment.owner);
    co_await std::move(running);
}

QCoro::Task<void> scaleStep(QString file, PostProcessingProgress progress, PostProcessingEnvironment environment,
                            std::optional<RecordResolution> record)
{
    const std::optional<QString> ffmpeg = findFfmpeg(
        environment.ffmpegCandidates.isEmpty() ? defaultFfmpegCandidates() : environment.ffmpegCandidates);
    if (!ffmpeg) {
        appLog("ffmpeg not found, skipping scale");
        if (record && environment.recordedAt != record && environment.ffmpegMissing)
            environment.ffmpegMissing();
        report(progress, 1.0);
        co_return;
    }
    if (!record)
        co_return;
    const FfmpegStep step = scale(file, recordResolutionSize(*record));
    QCoro::Task<void> running = runStep(*ffmpeg, file, step, progress, environment.owner);
    co_await std::move(running);
}

// True when the recording is already what the steps would make of it at `record`.
// Unknown (no ffmpeg to read it, an unreadable file) counts as not finished, and the
// steps run as for any recording.
QCoro::Task<bool> alreadyFinished(QString file, RecordResolution record, PostProcessingEnvironment environment)
{
    const std::optional<QString> ffmpeg = findFfmpeg(
        environment.ffmpegCandidates.isEmpty() ? defaultFfmpegCandidates() : environment.ffmpegCandidates);
    if (!ffmpeg)
        co_return false;
    QCoro::Task<std::optional<VideoFileFacts>> probing = probeFile(*ffmpeg, file, environment.owner);
    const std::optional<VideoFileFacts> facts = co_await std::move(probing);
    if (!facts || !isFinishedVideo(*facts, record))
        co_return false;
    appLog(QStringLiteral("post-processing skipped: %1 was recorded at %2x%3, H.264 at 30 fps, as %4 makes it")
               .arg(file)
               .arg(facts->size.width())
               .arg(facts->size.height())
               .arg(recordResolutionLabel(record)));
    co_return true;
}

// Maps a step's own fractions 0..1 onto `from`..`from + span` of the whole.
PostProcessingProgress part(PostProcessingProgress progress, double from, double span)
{
    if (!progress)
        return {};
    return [progress = std::move(progress), from, span](double fraction) { progress(from + span * fraction); };
}

} // namespace

// ---- Public steps ---------------------------------------------------------------------

QCoro::Task<void> postProcessRecording(QString file, PostProcessingProgress progress,
                                       PostProcessingEnvironment environment)
{
    report(progress, 0.05);
    const std::optional<RecordResolution> record = readRecord(environment);
    if (record && environment.recordedAt == record) {
        QCoro::Task<bool> checking = alreadyFinished(file, *record, environment);
        if (co_await std::move(checking)) {
            report(progress, 1.0);
            co_return;
        }
    }
    if (record && isScaled(*record)) {
        report(progress, 0.5);
        const PostProcessingProgress toWhole = part(progress, 0.5, 0.5);
        QCoro::Task<void> scaling = scaleStep(file, toWhole, environment, record);
        co_await std::move(scaling);
        co_return;
    }

    VideoCompressor *compressor = environment.compressor ? environment.compressor : VideoCompressor::installed();
    if (!compressor) {
        appLog(QStringLiteral("no video compressor installed, compression skipped: ") + file, true);
    } else {
        // An exception (a compression already running) passes out: the recording is untouched.
        // The callback and each awaited task are named before the co_await: GCC 12 destroys
        // objects built inside a co_await operand twice.
        const VideoCompressor::Progress onProgress = [toWhole = part(progress, 0.05, 0.45)](double fraction) {
            if (toWhole)
                toWhole(std::clamp(fraction, 0.0, 1.0));
        };
        QCoro::Task<std::optional<CompressedVideo>> compressing =
            compressor->compressVideo(file, compressionPreset(record), false, 30, onProgress);
        const std::optional<CompressedVideo> compressed = co_await std::move(compressing);
        if (compressed) {
            QCoro::Task<void> adopting =
                adoptCompressed(file, *compressed, videoQualitySize(compressionPreset(record)), compressor);
            co_await std::move(adopting);
        }
    }
    report(progress, 0.5);

    // The user may have chosen another record resolution while the compression ran.
    const std::optional<RecordResolution> now = readRecord(environment);
    if (now && isSquare(*now)) {
        const PostProcessingProgress toWhole = part(progress, 0.5, 0.5);
        QCoro::Task<void> cropping = cropStep(file, toWhole, environment, now);
        co_await std::move(cropping);
    }
}

QCoro::Task<void> squareCropVideo(QString file, PostProcessingProgress progress, PostProcessingEnvironment environment)
{
    const std::optional<RecordResolution> record = readRecord(environment);
    QCoro::Task<void> cropping = cropStep(std::move(file), std::move(progress), environment, record);
    co_await std::move(cropping);
}

QCoro::Task<void> scaleVideo(QString file, PostProcessingProgress progress, PostProcessingEnvironment environment)
{
    const std::optional<RecordResolution> record = readRecord(environment);
    QCoro::Task<void> scaling = scaleStep(std::move(file), std::move(progress), environment, record);
    co_await std::move(scaling);
}

// ---- ffmpeg ---------------------------------------------------------------------------

QStringList defaultFfmpegCandidates()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        if (!executable.isEmpty())
            candidates << QFileInfo(executable).dir().filePath(QStringLiteral("ffmpeg"));
    }
    candidates << QStringLiteral("/opt/homebrew/bin/ffmpeg") << QStringLiteral("/usr/local/bin/ffmpeg");
#ifdef Q_OS_LINUX
    if (const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); !onPath.isEmpty())
        candidates << onPath;
#endif
    return candidates;
}

std::optional<QString> findFfmpeg(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

QStringList squareCropArguments(const QString &input, const QString &output, int side)
{
    const QString filter =
        QStringLiteral("scale=%1:%1:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=%1:%1")
            .arg(side);
    return {QStringLiteral("-i"), input,           QStringLiteral("-vf"),     filter,
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("18"),
            QStringLiteral("-preset"), QStringLiteral("fast"), QStringLiteral("-c:a"), QStringLiteral("copy"),
            QStringLiteral("-y"), output};
}

QStringList scaleArguments(const QString &input, const QString &output, int width, int height)
{
    const QString filter =
        QStringLiteral("scale=w=%1:h=%2:force_original_aspect_ratio=decrease,setsar=1:1").arg(width).arg(height);
    return {QStringLiteral("-i"),      input,
            QStringLiteral("-vf"),     filter,
            QStringLiteral("-r"),      QStringLiteral("30"),
            QStringLiteral("-c:v"),    QStringLiteral("libx264"),
            QStringLiteral("-crf"),    QStringLiteral("18"),
            QStringLiteral("-preset"), QStringLiteral("fast"),
            QStringLiteral("-c:a"),    QStringLiteral("copy"),
            QStringLiteral("-y"),      output};
}

QCoro::Task<FfmpegRun> runFfmpeg(QString ffmpegPath, QStringList arguments, QString recording,
                                 PostProcessingProgress progress, QObject *owner)
{
    // Held weakly: the owner may go away during the probe, before the run starts.
    QObject *const watched = owner ? owner : QCoreApplication::instance();
    const QPointer<QObject> guard(watched);
    const auto ownerGone = [&] { return watched && !guard; };

    FfmpegRun result;
    QCoro::Task<std::optional<VideoFileFacts>> probing = probeFile(ffmpegPath, recording, guard.data());
    result.input = co_await std::move(probing);
    if (ownerGone())
        throw failure(QStringLiteral("%1 was stopped: its owner went away").arg(ffmpegPath));

    // An unknown length: the run reports no progress.
    FfmpegProgressParser parser(result.input ? result.input->durationSeconds : 0);
    const auto forward = [&progress](const QList<double> &fractions) {
        for (double fraction : fractions)
            report(progress, fraction);
    };
    // The end of standard error, for the last line ffmpeg wrote ("Conversion failed!").
    QByteArray tail;
    const std::function<void(const QByteArray &)> read = [&](const QByteArray &chunk) {
        forward(parser.feed(chunk));
        tail = (tail + chunk).right(4096);
    };
    QCoro::Task<ChildEnd> running = runChild(ffmpegPath, arguments, read, guard.data(), std::chrono::milliseconds(-1));
    const ChildEnd end = co_await std::move(running);
    forward(parser.finish());
    result.exitCode = end.exitCode;
    const QStringList lines =
        QString::fromUtf8(tail).split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    result.lastLine = lines.isEmpty() ? QString() : lines.last().trimmed();
    co_return result;
}

double parseFfmpegDuration(const QString &standardError)
{
    static const QRegularExpression durationPattern(QStringLiteral("Duration: (\\d+):(\\d+):(\\d+\\.\\d+)"));
    const QRegularExpressionMatch match = durationPattern.match(standardError);
    if (!match.hasMatch())
        return 0;
    return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
}

std::optional<VideoFileFacts> parseFfmpegProbe(const QString &standardError)
{
    // "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive),
    // 1280x720 [SAR 1:1 DAR 16:9], 2214 kb/s, 30 fps, 30 tbr, ...": the size is the first
    // ", WxH" after "Video:", the codec the word after it, the rate the number before " fps".
    static const QRegularExpression videoPattern(
        QStringLiteral("Stream #\\d+:\\d+[^\\n]*: Video: (\\w+)[^\\n]*?, (\\d+)x(\\d+)[ ,\\[\\n]([^\\n]*)"));
    static const QRegularExpression ratePattern(QStringLiteral(", (\\d+(?:\\.\\d+)?) fps"));
    const double duration = parseFfmpegDuration(standardError);
    const QRegularExpressionMatch video = videoPattern.match(standardError);
    if (duration <= 0 || !video.hasMatch())
        return std::nullopt;
    VideoFileFacts facts{duration, QSize(video.captured(2).toInt(), video.captured(3).toInt())};
    facts.codec = video.captured(1);
    if (const QRegularExpressionMatch rate = ratePattern.match(video.captured(4)); rate.hasMatch())
        facts.frameRate = rate.captured(1).toDouble();
    return facts;
}

FinishedPicture finishedPicture(QSize input, RecordResolution record)
{
    if (input.width() <= 0 || input.height() <= 0)
        return {};
    if (isSquare(record)) {
        // The middle square, on even pixels (the chroma of a 4:2:0 frame is shared by
        // pixel pairs).
        const int side = std::min(input.width(), input.height()) & ~1;
        const QRect middle(((input.width() - side) / 2) & ~1, ((input.height() - side) / 2) & ~1, side, side);
        const int target = recordResolutionSize(record).width();
        return {middle == QRect(QPoint(0, 0), input) ? QRect() : middle, QSize(target, target)};
    }
    if (isScaled(record))
        return {QRect(), scaledSize(input, recordResolutionSize(record))};
    return {QRect(), fittedVideoSize(input.width(), input.height(), videoQualitySize(compressionPreset(record)))};
}

bool isFinishedVideo(const VideoFileFacts &facts, RecordResolution record)
{
    if (facts.codec != QLatin1String("h264") || std::abs(facts.frameRate - 30.0) >= 0.5 || facts.size.isEmpty())
        return false;
    const QSize finished = finishedPicture(facts.size, record).size;
    return std::abs(finished.width() - facts.size.width()) <= 1 &&
           std::abs(finished.height() - facts.size.height()) <= 1;
}

QSize scaledSize(QSize input, QSize box)
{
    if (input.width() <= 0 || input.height() <= 0)
        return {};
    // ffmpeg's force_original_aspect_ratio=decrease: each side from the other, rounded to
    // the nearest pixel, and the smaller of the two kept.
    const auto rescale = [](qint64 value, qint64 numerator, qint64 denominator) {
        return int((value * numerator + denominator / 2) / denominator);
    };
    return {std::min(box.width(), rescale(box.height(), input.width(), input.height())),
            std::min(box.height(), rescale(box.width(), input.height(), input.width()))};
}

// ---- Progress parser ------------------------------------------------------------------

FfmpegProgressParser::FfmpegProgressParser(double durationSeconds)
    : duration_(durationSeconds)
{
}

QList<double> FfmpegProgressParser::feed(const QByteArray &chunk)
{
    pending_ += chunk;
    QList<double> fractions;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (pending_[i] != '\r' && pending_[i] != '\n')
            continue;
        if (const std::optional<double> fraction = fractionOf(pending_.mid(start, i - start)))
            fractions.append(*fraction);
        start = i + 1;
    }
    pending_.remove(0, start);
    return fractions;
}

QList<double> FfmpegProgressParser::finish()
{
    const QByteArray last = std::exchange(pending_, QByteArray());
    if (const std::optional<double> fraction = fractionOf(last))
        return {*fraction};
    return {};
}

std::optional<double> FfmpegProgressParser::fractionOf(const QByteArray &line) const
{
    static const QRegularExpression timePattern(QStringLiteral("time=(\\d+):(\\d+):(\\d+\\.\\d+)"));
    if (duration_ <= 0 || line.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = timePattern.match(QString::fromUtf8(line));
    if (!match.hasMatch())
        return std::nullopt;
    const double seconds =
        match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
    return std::clamp(seconds / duration_, 0.0, 0.99);
}

} // namespace vidora::capture

#include "post_processing.moc"
