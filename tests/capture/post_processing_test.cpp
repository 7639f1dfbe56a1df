#include "capture/post_processing.h"
#include "platform/video_compressor.h"

#include "event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <signal.h>

using namespace vidora;
using namespace vidora::capture;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeExecutable(const QString &path, const QByteArray &script)
{
    writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A fake ffmpeg: appends its arguments (one a line, then "--") to calls.txt beside it.
// The duration probe ("-i FILE") prints a Duration line and exits 1, as ffmpeg does;
// any other run does `body`, where $out is its last argument.
const QByteArray kWritesOutput = "printf 'processed by ffmpeg' > \"$out\"\n";

QString writeFakeFfmpeg(const QString &folder, const QByteArray &body = kWritesOutput,
                        const QByteArray &interpreter = "/bin/sh")
{
    const QString path = QDir(folder).filePath(QStringLiteral("ffmpeg"));
    writeExecutable(path, "#!" + interpreter +
                              "\n"
                              "here=$(dirname \"$0\")\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/calls.txt\"; done\n"
                              "echo -- >> \"$here/calls.txt\"\n"
                              "for out; do :; done\n"
                              "if [ \"$#\" -eq 2 ]; then\n"
                              "  echo '  Duration: 00:00:02.00, start: 0.000000, bitrate: 10 kb/s' >&2; exit 1\n"
                              "fi\n" +
                              body);
    return path;
}

// The argument lists of every run of the fake ffmpeg, in order.
QList<QStringList> ffmpegCalls(const QString &ffmpeg)
{
    QList<QStringList> calls{{}};
    const QString text = QString::fromUtf8(readAll(QFileInfo(ffmpeg).dir().filePath(QStringLiteral("calls.txt"))));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == QLatin1String("--"))
            calls.append(QStringList());
        else
            calls.last().append(line);
    }
    calls.removeLast();
    return calls;
}

class FakeCompressor : public VideoCompressor
{
public:
    struct Call
    {
        QString path;
        VideoQuality quality;
        bool deleteOrigin;
        int frameRate;
    };

    QList<Call> calls;
    // What a compression answers (none unless set); runs before the answer.
    std::function<std::optional<CompressedVideo>(const QString &path)> answer;
    bool busy = false;

    QCoro::Task<std::optional<CompressedVideo>> compressVideo(QString path, VideoQuality quality, bool deleteOrigin,
                                                              int frameRate, Progress onProgress) override
    {
        calls.append(Call{path, quality, deleteOrigin, frameRate});
        if (busy)
            throw CompressionBusy();
        if (onProgress)
            onProgress(0.5);
        co_return answer ? answer(path) : std::nullopt;
    }
    bool isCompressing() const override { return false; }
};

// Awaits `task` and notes its end and its exception.
QCoro::Task<void> settle(QCoro::Task<void> task, bool &done, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

// Runs `task` to its end on the event loop and passes its exception on (QCoro 0.8's
// waitFor never comes back from a task that throws).
void finish(QCoro::Task<void> task)
{
    bool done = false;
    std::exception_ptr error;
    QCoro::Task<void> settling = settle(std::move(task), done, error);
    if (!vidora::test::spinUntil([&] { return done; }, 60000))
        throw std::runtime_error("the step did not end");
    if (error)
        std::rethrow_exception(error);
}

// Progress never goes down, starts at 0.05 and passes 0.5.
void expectRising(const QList<double> &progress)
{
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.first(), 0.05);
    EXPECT_TRUE(progress.contains(0.5));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
}

class PostProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media.isValid() && tools.isValid() && otherDisk.isValid());
        recording = media.filePath(QStringLiteral("Video_20240101_120000.mp4"));
        writeFile(recording, original);
        ffmpeg = writeFakeFfmpeg(tools.path());
    }

    PostProcessingEnvironment environment()
    {
        return {[this] { return record; }, &compressor, {ffmpeg}, nullptr};
    }

    // Runs a step to its end and answers what it logged.
    std::string logged(const std::function<QCoro::Task<void>()> &start)
    {
        ::testing::internal::CaptureStdout();
        try {
            finish(start());
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            throw;
        }
        return ::testing::internal::GetCapturedStdout();
    }

    std::string postProcess()
    {
        return logged([this] {
            return postProcessRecording(recording, [this](double fraction) { progress.append(fraction); },
                                        environment());
        });
    }

    // The media folder holds the recording and nothing else (no temporary outputs).
    void expectOnlyTheRecording()
    {
        EXPECT_EQ(QDir(media.path()).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
    }

    QTemporaryDir media;
    QTemporaryDir tools;
    QTemporaryDir otherDisk;
    const QByteArray original = "recording as the camera wrote it";
    QString recording;
    QString ffmpeg;
    FakeCompressor compressor;
    std::optional<RecordResolution> record;
    QList<double> progress;
};

// ---- The decision table ---------------------------------------------------------------

enum class Step { none, crop, scale };

struct DecisionCase
{
    const char *name;
    std::optional<RecordResolution> record;
    std::optional<VideoQuality> preset;
    Step step;
    const char *filter;
    const char *logLine;
};

class DecisionTable : public PostProcessing, public ::testing::WithParamInterface<DecisionCase>
{
};

TEST_P(DecisionTable, ChoosesThePresetAndTheFfmpegStep)
{
    const DecisionCase &c = GetParam();
    record = c.record;
    const std::string log = postProcess();

    if (c.preset) {
        ASSERT_EQ(compressor.calls.size(), 1);
        EXPECT_EQ(compressor.calls[0].path, recording);
        EXPECT_EQ(compressor.calls[0].quality, *c.preset);
        EXPECT_FALSE(compressor.calls[0].deleteOrigin);
        EXPECT_EQ(compressor.calls[0].frameRate, 30);
    } else {
        EXPECT_TRUE(compressor.calls.isEmpty());
    }

    const QList<QStringList> calls = ffmpegCalls(ffmpeg);
    if (c.step == Step::none) {
        // Not even a duration probe, although an ffmpeg is there.
        EXPECT_TRUE(calls.isEmpty()) << ::testing::PrintToString(calls);
        EXPECT_EQ(readAll(recording), original);
        EXPECT_DOUBLE_EQ(progress.last(), 0.5);
    } else {
        const QString filter = QString::fromLatin1(c.filter);
        const QString output = media.filePath(QStringLiteral("Video_20240101_120000") +
                                              (c.step == Step::crop ? "_cropped.mp4" : "_scaled.mp4"));
        const QStringList expected =
            c.step == Step::crop
                ? QStringList{"-i", recording, "-vf", filter, "-c:v", "libx264", "-crf", "18", "-preset", "fast",
                              "-c:a", "copy", "-y", output}
                : QStringList{"-i", recording, "-vf", filter, "-r", "30", "-c:v", "libx264", "-crf", "18",
                              "-preset", "fast", "-c:a", "copy", "-y", output};
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[0], (QStringList{"-i", recording}));
        EXPECT_EQ(calls[1], expected);
        EXPECT_EQ(readAll(recording), "processed by ffmpeg");
        EXPECT_NE(log.find(QString::fromLatin1(c.logLine).arg(recording).toStdString()), std::string::npos) << log;
        EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    }
    expectRising(progress);
    expectOnlyTheRecording();
}

INSTANTIATE_TEST_SUITE_P(
    PostProcessing, DecisionTable,
    ::testing::Values(
        DecisionCase{"p640", RecordResolution::p640, VideoQuality::Res640x480, Step::none, "", ""},
        DecisionCase{"p960", RecordResolution::p960, VideoQuality::Res960x540, Step::none, "", ""},
        DecisionCase{"p720", RecordResolution::p720, VideoQuality::Res1280x720, Step::none, "", ""},
        DecisionCase{"square640", RecordResolution::square640, VideoQuality::Res1280x720, Step::crop,
                     "scale=640:640:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=640:640",
                     "macOS video square crop succeeded: %1\n  (cropped to square 640x640)\n"},
        DecisionCase{"square720", RecordResolution::square720, VideoQuality::Res1280x720, Step::crop,
                     "scale=720:720:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=720:720",
                     "macOS video square crop succeeded: %1\n  (cropped to square 720x720)\n"},
        DecisionCase{"square1080", RecordResolution::square1080, VideoQuality::Res1920x1080, Step::crop,
                     "scale=1080:1080:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=1080:"
                     "1080",
                     "macOS video square crop succeeded: %1\n  (cropped to square 1080x1080)\n"},
        DecisionCase{"p640x480", RecordResolution::p640x480, std::nullopt, Step::scale,
                     "scale=w=640:h=480:force_original_aspect_ratio=decrease,setsar=1:1",
                     "macOS video scale succeeded: %1 (640x480)\n"},
        DecisionCase{"p800x600", RecordResolution::p800x600, std::nullopt, Step::scale,
                     "scale=w=800:h=600:force_original_aspect_ratio=decrease,setsar=1:1",
                     "macOS video scale succeeded: %1 (800x600)\n"},
        DecisionCase{"p1024x768", RecordResolution::p1024x768, std::nullopt, Step::scale,
                     "scale=w=1024:h=768:force_original_aspect_ratio=decrease,setsar=1:1",
                     "macOS video scale succeeded: %1 (1024x768)\n"},
        DecisionCase{"noneSet", std::nullopt, VideoQuality::Default, Step::none, "", ""}),
    [](const auto &test) { return std::string(test.param.name); });

// The square crop follows the record resolution as it is after the compression.
TEST_F(PostProcessing, TheCropIsDecidedAgainAfterTheCompression)
{
    struct Change
    {
        RecordResolution atStart, duringCompression;
        VideoQuality preset;
        int cropCalls;
    };
    for (const Change change : {Change{RecordResolution::square720, RecordResolution::p720, VideoQuality::Res1280x720, 0},
                                Change{RecordResolution::p720, RecordResolution::square640, VideoQuality::Res1280x720, 2}}) {
        SCOPED_TRACE(int(change.atStart));
        QFile::remove(tools.filePath(QStringLiteral("calls.txt")));
        compressor.calls.clear();
        record = change.atStart;
        compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
            record = change.duringCompression;
            return std::nullopt;
        };
        postProcess();
        ASSERT_EQ(compressor.calls.size(), 1);
        EXPECT_EQ(compressor.calls[0].quality, change.preset);
        const QList<QStringList> calls = ffmpegCalls(ffmpeg);
        ASSERT_EQ(calls.size(), change.cropCalls);
        if (change.cropCalls) {
            EXPECT_TRUE(calls.last().contains(QStringLiteral(
                "scale=640:640:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=640:640")));
        }
    }
}

TEST_F(PostProcessing, WithoutACompressorTheInstalledOneIsUsed)
{
    auto installed = std::make_unique<FakeCompressor>();
    FakeCompressor *fake = installed.get();
    VideoCompressor::install(std::move(installed));
    record = RecordResolution::p960;
    PostProcessingEnvironment withoutCompressor = environment();
    withoutCompressor.compressor = nullptr;
    finish(postProcessRecording(recording, {}, withoutCompressor));
    ASSERT_EQ(fake->calls.size(), 1);
    EXPECT_EQ(fake->calls[0].quality, VideoQuality::Res960x540);
    EXPECT_TRUE(compressor.calls.isEmpty());
    VideoCompressor::install(nullptr);
}

// ---- The compressor's answers ---------------------------------------------------------

TEST_F(PostProcessing, ACompressedFileReplacesTheRecordingAndLeavesTheCompressorsFolder)
{
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(recording, shared);
    const QFile::Permissions before = QFileInfo(recording).permissions();
    const QString output = otherDisk.filePath(QStringLiteral("compressed.mp4"));
    compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
        writeFile(output, "compressed video");
        return CompressedVideo{output, QSize(1280, 720), 30, 16, true};
    };
    record = RecordResolution::p720;
    postProcess();
    EXPECT_EQ(readAll(recording), "compressed video");
    EXPECT_EQ(QFileInfo(recording).permissions(), before);
    EXPECT_FALSE(QFile::exists(output));
    expectOnlyTheRecording();
    EXPECT_EQ(progress, (QList<double>{0.05, 0.275, 0.5}));
}

TEST_F(PostProcessing, AnEmptyCompressedFileIsDeletedAndTheRecordingKept)
{
    const QString output = otherDisk.filePath(QStringLiteral("compressed.mp4"));
    compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
        writeFile(output, QByteArray());
        return CompressedVideo{output, QSize(1280, 720), 30, 0, true};
    };
    record = RecordResolution::p720;
    const std::string log = postProcess();
    EXPECT_EQ(readAll(recording), original);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_NE(log.find("empty file, replacement skipped"), std::string::npos) << log;
    expectOnlyTheRecording();
}

TEST_F(PostProcessing, ACompressorErrorPassesOutAndNothingElseRuns)
{
    compressor.busy = true;
    record = RecordResolution::square720;
    EXPECT_THROW(postProcess(), CompressionBusy);
    EXPECT_EQ(readAll(recording), original);
    EXPECT_TRUE(ffmpegCalls(ffmpeg).isEmpty());
    expectOnlyTheRecording();
}

// ---- Failed ffmpeg runs ---------------------------------------------------------------

struct FailureCase
{
    const char *name;
    const char *interpreter;
    const char *body;
    const char *logLine;
};

class FailedCrop : public PostProcessing, public ::testing::WithParamInterface<FailureCase>
{
};

// Whatever goes wrong, the recording stays byte for byte as it was, the temporary
// output is gone and the step still ends at 1.0.
TEST_P(FailedCrop, LeavesTheRecordingAsItWas)
{
    const FailureCase &c = GetParam();
    ffmpeg = writeFakeFfmpeg(tools.path(), c.body, c.interpreter);
    record = RecordResolution::square720;
    const std::string log = postProcess();
    EXPECT_EQ(readAll(recording), original);
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    expectOnlyTheRecording();
}

INSTANTIATE_TEST_SUITE_P(
    PostProcessing, FailedCrop,
    ::testing::Values(
        FailureCase{"errorWithEmptyOutput", "/bin/sh", ": > \"$out\"\necho 'Conversion failed!' >&2\nexit 1\n",
                    "macOS video square crop: output file is empty or missing, skipped\n"},
        FailureCase{"noOutput", "/bin/sh", "exit 0\n",
                    "macOS video square crop: output file is empty or missing, skipped\n"},
        FailureCase{"killedAfterPartialOutput", "/bin/sh", "printf 'half a video' > \"$out\"\nkill -9 $$\n",
                    "ffmpeg crop error: "},
        FailureCase{"cannotStart", "/nonexistent/interpreter", "", "ffmpeg crop error: cannot start"}),
    [](const auto &test) { return std::string(test.param.name); });

// A running ffmpeg ends with its owner: killed and reaped at once, and the half-written
// output never reaches the recording.
TEST_F(PostProcessing, AnFfmpegStillRunningIsKilledAndReapedWhenItsOwnerGoes)
{
    ffmpeg = writeFakeFfmpeg(tools.path(), "printf 'half a video' > \"$out\"\necho $$ > \"$here/pid\"\nexec sleep 30\n");
    record = RecordResolution::square720;
    auto *owner = new QObject;
    PostProcessingEnvironment owned = environment();
    owned.owner = owner;
    bool ended = false;
    std::exception_ptr error;
    ::testing::internal::CaptureStdout();
    QCoro::Task<void> running = settle(squareCropVideo(recording, {}, owned), ended, error);
    const QString pidFile = tools.filePath(QStringLiteral("pid"));
    ASSERT_TRUE(vidora::test::spinUntil([&] { return !readAll(pidFile).trimmed().isEmpty(); }));
    const pid_t pid = readAll(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, 0), 0);

    delete owner;
    // Gone, not a zombie: a zombie still answers signal 0.
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    const bool settled = vidora::test::spinUntil([&] { return ended; });
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(settled);
    EXPECT_FALSE(error); // logged, not passed out
    EXPECT_NE(log.find("ffmpeg crop error: "), std::string::npos) << log;
    EXPECT_EQ(readAll(recording), original);
    expectOnlyTheRecording();
}

// ---- Finding ffmpeg -------------------------------------------------------------------

struct LookupCase
{
    const char *name;
    const char *present; // per candidate: 'x' executable, 'r' a plain file, '-' nothing
    int found;           // index of the one found, -1 for none
};

class FfmpegLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(FfmpegLookup, TakesTheFirstExecutableInOrder)
{
    const LookupCase &c = GetParam();
    QTemporaryDir folders[3];
    QStringList candidates;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(folders[i].isValid());
        candidates << folders[i].filePath(QStringLiteral("ffmpeg"));
        if (c.present[i] == 'x')
            writeExecutable(candidates[i], "#!/bin/sh\n");
        else if (c.present[i] == 'r')
            writeFile(candidates[i], "#!/bin/sh\n");
    }
    const std::optional<QString> found = findFfmpeg(candidates);
    if (c.found < 0)
        EXPECT_FALSE(found.has_value()) << found->toStdString();
    else
        EXPECT_EQ(found, candidates[c.found]);
}

INSTANTIATE_TEST_SUITE_P(PostProcessing, FfmpegLookup,
                         ::testing::Values(LookupCase{"onlyTheThird", "--x", 2}, LookupCase{"firstAndThird", "x-x", 0},
                                           LookupCase{"allThree", "xxx", 0},
                                           LookupCase{"notExecutableIsPassed", "r-x", 2},
                                           LookupCase{"none", "---", -1}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(FfmpegCandidates, BesideTheApplicationThenHomebrewThenLocalThenPath)
{
    const QString beside =
        QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()).dir().filePath("ffmpeg");
    QStringList expected{beside, "/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg"};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(onPath.isEmpty()) << "ffmpeg is part of this machine's set-up";
    expected << onPath;
    EXPECT_EQ(defaultFfmpegCandidates(), expected);
}

TEST_F(PostProcessing, WithoutFfmpegTheStepIsSkippedAndEndsAtOne)
{
    const QStringList nowhere{tools.filePath(QStringLiteral("missing/ffmpeg"))};
    struct Skip
    {
        std::function<QCoro::Task<void>(QString, PostProcessingProgress, PostProcessingEnvironment)> step;
        RecordResolution record;
        const char *line;
    };
    for (const Skip &skip : {Skip{squareCropVideo, RecordResolution::square1080, "ffmpeg not found, skipping square crop\n"},
                             Skip{scaleVideo, RecordResolution::p800x600, "ffmpeg not found, skipping scale\n"}}) {
        progress.clear();
        record = skip.record;
        PostProcessingEnvironment without = environment();
        without.ffmpegCandidates = nowhere;
        const std::string log = logged([&] {
            return skip.step(recording, [this](double fraction) { progress.append(fraction); }, without);
        });
        EXPECT_NE(log.find(skip.line), std::string::npos) << log;
        EXPECT_EQ(progress, QList<double>{1.0});
        EXPECT_EQ(readAll(recording), original);
    }
}

TEST_F(PostProcessing, ScaleWithoutARecordResolutionDoesNothingAtAll)
{
    record.reset();
    finish(scaleVideo(recording, [this](double fraction) { progress.append(fraction); }, environment()));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(ffmpegCalls(ffmpeg).isEmpty());
    EXPECT_EQ(readAll(recording), original);
}

// ---- Reading ffmpeg's standard error --------------------------------------------------

QByteArray fixture(const char *name)
{
    return readAll(QStringLiteral(VIDORA_CAPTURE_FIXTURES "/") + QLatin1String(name));
}

TEST(FfmpegDuration, IsReadFromTheProbe)
{
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QString::fromUtf8(fixture("ffmpeg_probe_stderr.txt"))), 8.0);
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QStringLiteral("  Duration: 01:02:03.50, start: 0.000000")), 3723.5);
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")), 0);
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QStringLiteral("Video_1.mp4: No such file or directory")), 0);
}

// A real ffmpeg run's standard error (an 8 s clip cropped to 720 x 720), fed whole, in
// pieces that split lines and "time=" values, or a byte at a time: the same fractions.
TEST(FfmpegProgress, ReadsEachTimeOnceWhateverTheReadsAre)
{
    const QByteArray recorded = fixture("ffmpeg_crop_stderr.txt");
    ASSERT_FALSE(recorded.isEmpty());
    const QList<double> expected{0.0, 0.43 / 8, 2.43 / 8, 4.40 / 8, 6.33 / 8, 7.90 / 8};
    for (const qsizetype piece : {recorded.size(), qsizetype(1), qsizetype(7), qsizetype(100)}) {
        SCOPED_TRACE(piece);
        FfmpegProgressParser parser(8.0);
        QList<double> fractions;
        for (qsizetype at = 0; at < recorded.size(); at += piece)
            fractions += parser.feed(recorded.mid(at, piece));
        fractions += parser.finish();
        ASSERT_EQ(fractions.size(), expected.size()) << ::testing::PrintToString(fractions);
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(fractions[i], expected[i], 1e-9);
    }
}

TEST(FfmpegProgress, SplitLinesClampingAndUnknownLength)
{
    FfmpegProgressParser parser(2.0);
    EXPECT_TRUE(parser.feed("Press [q] to stop, [?] for help\nframe=   10 fps=0.0 size=0kB time=00:00:0").isEmpty());
    EXPECT_EQ(parser.feed("1.50 bitrate=N/A\rframe=   20 time=00:00:03.00 bitrate=N/A\r"), (QList<double>{0.75, 0.99}));
    EXPECT_TRUE(parser.feed("frame=   30 time=00:00:01.00 bitrate=N/A").isEmpty());
    EXPECT_EQ(parser.finish(), QList<double>{0.5});

    FfmpegProgressParser unknown(0);
    EXPECT_TRUE(unknown.feed(fixture("ffmpeg_crop_stderr.txt")).isEmpty());
    EXPECT_TRUE(unknown.finish().isEmpty());
}

// ---- With the real ffmpeg -------------------------------------------------------------

struct RealCase
{
    const char *name;
    RecordResolution record;
    const char *stream; // ffprobe: width,height,r_frame_rate
};

class RealFfmpeg : public PostProcessing, public ::testing::WithParamInterface<RealCase>
{
protected:
    // A 2 s 1280 x 720 clip at 25 frames per second, made once for the cases.
    static void SetUpTestSuite()
    {
        clipFolder = new QTemporaryDir;
        QProcess generate;
        generate.start(QStringLiteral("/usr/bin/ffmpeg"),
                       {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25", "-t", "2", "-c:v",
                        "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-y", clip()});
        generate.waitForFinished(60000);
    }
    static void TearDownTestSuite()
    {
        delete clipFolder;
        clipFolder = nullptr;
    }
    static QString clip() { return clipFolder->filePath(QStringLiteral("clip.mp4")); }

    static QString probe(const QString &path)
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("/usr/bin/ffprobe"),
                      {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,r_frame_rate",
                       "-of", "csv=p=0", path});
        ffprobe.waitForFinished(30000);
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
    }

    static inline QTemporaryDir *clipFolder = nullptr;
};

// The clip goes through a compressor that leaves it as it is, then through the real
// ffmpeg of the system.
TEST_P(RealFfmpeg, BringsAClipToTheRecordResolution)
{
    const RealCase &c = GetParam();
    ASSERT_EQ(probe(clip()), QStringLiteral("1280,720,25/1"));
    QFile::remove(recording);
    ASSERT_TRUE(QFile::copy(clip(), recording));

    record = c.record;
    PostProcessingEnvironment real = environment();
    real.ffmpegCandidates = {QStringLiteral("/usr/bin/ffmpeg")};
    finish(postProcessRecording(recording, [this](double fraction) { progress.append(fraction); }, real));

    EXPECT_EQ(probe(recording), QString::fromLatin1(c.stream));
    expectRising(progress);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double f) { return f > 0.5 && f < 1.0; }))
        << ::testing::PrintToString(progress);
    expectOnlyTheRecording();
}

INSTANTIATE_TEST_SUITE_P(PostProcessing, RealFfmpeg,
                         ::testing::Values(RealCase{"square720", RecordResolution::square720, "720,720,25/1"},
                                           RealCase{"p800x600", RecordResolution::p800x600, "800,450,30/1"}),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
