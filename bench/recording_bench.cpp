// Measures what a recording costs and how long the user waits at the stop, for the
// record resolutions p720, square1080 and p1024x768, on a virtual 1920 x 1080 @ 30 camera
// previewed the whole time:
//   made at the record resolution (the camera brings the picture to it while recording):
//     CPU share while recording, frames in/encoded/dropped, the time from the stop to
//     the saved file (camera stop, move into the media folder, post-processing), file
//     size;
//   made as before at the camera's size (one recording, post-processed at each record
//     resolution): the same figures;
//   the ffmpeg command line alone (the camera-size recording brought to the record
//     resolution by one ffmpeg run, as by hand): its seconds;
//   quality: SSIM of the first against the second, each frame of the camera-size
//     recording brought to the record resolution the way the camera does it while
//     recording (same scale, same encoder settings) and compared with what
//     post-processing made of it.
//   bench_recording [seconds of each recording, default 60] [--live-only]
// Needs ffmpeg on PATH.

#include "capture/camera_resolution.h"
#include "capture/post_processing.h"
#include "capture/recording_files.h"
#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"
#include "platform/video_compressor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

using namespace vidora;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Probe
{
    int width = 0;
    int height = 0;
    QString rate;
};

Probe probe(const QString &file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=width,height,r_frame_rate"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), file});
    ffprobe.waitForFinished(60000);
    const QStringList parts = QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    Probe p;
    if (parts.size() >= 3) {
        p.width = parts[0].toInt();
        p.height = parts[1].toInt();
        p.rate = parts[2];
    }
    return p;
}

// Records `seconds` with the preview running; answers the file, the CPU share (percent
// of one core) and the camera's stats, or none when the recording failed.
struct Recorded
{
    QString file;
    double cpuPercent = 0;
    double stopSeconds = 0;
    camera::RecordingStats stats;
};

std::optional<Recorded> record(camera::CameraController &camera, const QString &staging, int seconds,
                               std::optional<camera::RecordingFrame> frame)
{
    QFile::remove(staging);
    camera::RecordingOptions options{staging, frame};
    if (!QCoro::waitFor(camera.startRecording(options, {})).started)
        return std::nullopt;
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    Recorded r;
    r.cpuPercent = 100.0 * (cpuSeconds() - cpu0) / secondsSince(wall);
    QElapsedTimer stopping;
    stopping.start();
    const camera::RecordingResult stopped = QCoro::waitFor(camera.stopRecording());
    r.stopSeconds = secondsSince(stopping);
    if (!stopped.ok())
        return std::nullopt;
    r.file = staging;
    r.stats = stopped.stats;
    return r;
}

// Moves the recording into the media folder and post-processes it as the application
// does; answers the seconds it took and the saved file.
std::pair<double, QString> save(const QString &staging, const QString &media, RecordResolution target,
                                std::optional<RecordResolution> recordedAt)
{
    QElapsedTimer saving;
    saving.start();
    const QString file = capture::moveNewFile(staging, media + QStringLiteral("Video_bench.mp4"));
    capture::PostProcessingEnvironment environment;
    environment.recordResolution = [target]() -> std::optional<RecordResolution> { return target; };
    environment.recordedAt = recordedAt;
    QCoro::waitFor(capture::postProcessRecording(file, {}, environment));
    return {secondsSince(saving), file};
}

// The camera-size recording brought to `picture` as the recording branch does it
// (videocrop, videoscale with the branch's method, x264enc superfast/zerolatency at 0.15
// bit per pixel, one key frame a second).
bool bringAsTheCameraDoes(const QString &input, const QString &output, const capture::FinishedPicture &picture,
                          QSize camera)
{
    const QRect crop = picture.crop.isEmpty() ? QRect(QPoint(0, 0), camera) : picture.crop;
    const int kbps = std::clamp(int(double(picture.size.width()) * picture.size.height() * 30 * 0.15 / 1000.0), 1000,
                                20000);
    const QString description =
        QStringLiteral("filesrc location=\"%1\" ! qtdemux ! h264parse ! avdec_h264 ! videoconvert ! "
                       "videocrop left=%2 top=%3 right=%4 bottom=%5 ! videoscale method=%10 ! "
                       "video/x-raw,width=%6,height=%7,pixel-aspect-ratio=1/1 ! "
                       "x264enc tune=zerolatency speed-preset=superfast bitrate=%8 key-int-max=30 ! h264parse ! "
                       "mp4mux ! filesink location=\"%9\"")
            .arg(input)
            .arg(crop.left())
            .arg(crop.top())
            .arg(camera.width() - 1 - crop.right())
            .arg(camera.height() - 1 - crop.bottom())
            .arg(picture.size.width() & ~1)
            .arg(picture.size.height() & ~1)
            .arg(kbps)
            .arg(output)
            .arg(QString::fromLatin1(camera::recordingScaleMethod(crop.size(), picture.size)));
    QProcess launch;
    launch.setStandardOutputFile(QProcess::nullDevice());
    launch.setStandardErrorFile(QProcess::nullDevice());
    launch.start(QStringLiteral("gst-launch-1.0"),
                 QStringList{QStringLiteral("-q")} + QProcess::splitCommand(description));
    return launch.waitForFinished(-1) && launch.exitCode() == 0;
}

// The mean SSIM ("All:") of `a` against `b`, frame by frame; 0 when ffmpeg cannot tell.
double ssim(const QString &a, const QString &b)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // Both from their first frame and on the 30 fps grid: the live branch keeps the
    // camera's own stamps (a few milliseconds off the grid), post-processing puts its
    // frames on the grid, and ffmpeg pairs frames by stamp: without the grid it pairs a
    // frame with its neighbour now and then, and the scrolling test picture then reads
    // as a poor match (0.93 for that frame).
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-i"), a, QStringLiteral("-i"), b, QStringLiteral("-lavfi"),
                  QStringLiteral("[0:v]setpts=PTS-STARTPTS,fps=30[a];[1:v]setpts=PTS-STARTPTS,fps=30[b];[a][b]ssim"),
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    ffmpeg.waitForFinished(-1);
    const QString text = QString::fromUtf8(ffmpeg.readAll());
    const qsizetype at = text.lastIndexOf(QStringLiteral("All:"));
    return at < 0 ? 0.0 : text.mid(at + 4).section(QLatin1Char(' '), 0, 0).toDouble();
}

// The camera-size recording brought to the record resolution by one ffmpeg command line,
// as someone would do by hand (the arguments post-processing gives ffmpeg): its seconds,
// or -1 when ffmpeg failed.
double ffmpegAlone(const QString &input, const QString &output, RecordResolution target)
{
    const QSize size = recordResolutionSize(target);
    const QStringList arguments = target == RecordResolution::square1080
                                      ? capture::squareCropArguments(input, output, size.width())
                                      : capture::scaleArguments(input, output, size.width(), size.height());
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin")} + arguments);
    const bool ok = ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
    return ok ? secondsSince(timer) : -1.0;
}

qint64 sizeOf(const QString &file)
{
    return QFileInfo(file).size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    // --live-only: only the recordings made at the record resolution (their CPU share,
    // frames and stop to the saved file), for long runs where the camera-size path would
    // take as long again and its post-processing longer.
    const bool liveOnly = argc > 2 && qstrcmp(argv[2], "--live-only") == 0;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);

    camera::VirtualCameras::setCount(1);
    auto backend = camera::createGStreamerCameraBackend();
    VideoCompressor::install(createGStreamerVideoCompressor());
    QTemporaryDir work;
    const QString media = work.filePath(QStringLiteral("media/"));
    const QString staging = work.filePath(QStringLiteral("output.mp4"));

    QVideoSink preview;
    auto camera = backend->open(camera::VirtualCameras::identity(1).identifier, camera::PictureResolution::VeryHigh);
    if (!camera) {
        std::fprintf(stderr, "camera did not open\n");
        return 1;
    }
    camera->setVideoSink(&preview);
    if (!QTest::qWaitFor([&] { return camera->isInitialised(); }, 20000)) {
        std::fprintf(stderr, "no frame arrived\n");
        return 1;
    }
    QTest::qWait(1000);
    const camera::CameraMode mode = camera->mode();
    const QSize cameraSize(mode.width, mode.height);
    std::printf("camera: virtual %dx%d @ %g fps with the preview, %ld cores, %d s each recording\n", mode.width,
                mode.height, mode.frameRate, cores, seconds);

    // A recording made at the record resolution, saved as the application saves it: the
    // recording, the seconds the save took and the file saved.
    struct Live
    {
        Recorded recorded;
        double saving = 0;
        QString file;
    };
    const auto recordLive = [&](RecordResolution target) -> std::optional<Live> {
        const capture::FinishedPicture picture = capture::finishedPicture(cameraSize, target);
        const std::optional<Recorded> live =
            record(*camera, staging, seconds, camera::RecordingFrame{picture.crop, picture.size});
        if (!live) {
            std::fprintf(stderr, "the recording at %s failed\n", qPrintable(textForm(target)));
            return std::nullopt;
        }
        const auto [saving, file] = save(staging, media, target, target);
        return Live{*live, saving, file};
    };

    if (liveOnly) {
        std::printf("%-10s | %9s %6s %11s %8s\n", "record", "size", "CPU %", "dropped", "saved in");
        for (const RecordResolution target :
             {RecordResolution::p720, RecordResolution::square1080, RecordResolution::p1024x768}) {
            const std::optional<Live> run = recordLive(target);
            if (!run)
                return 1;
            const Recorded *live = &run->recorded;
            const double saving = run->saving;
            const QString &file = run->file;
            const Probe p = probe(file);
            std::printf("%-10s | %4dx%-4d %6.1f %5lld/%-5lld %7.2fs\n",
                        qPrintable(textForm(target).section(QLatin1Char('.'), 1)), p.width, p.height, live->cpuPercent,
                        static_cast<long long>(live->stats.framesIn - live->stats.framesEncoded),
                        static_cast<long long>(live->stats.framesIn), live->stopSeconds + saving);
            QFile::remove(file);
        }
        QCoro::waitFor(camera->destroy());
        return 0;
    }

    // As before: one recording at the camera's size.
    const std::optional<Recorded> before = record(*camera, staging, seconds, std::nullopt);
    if (!before) {
        std::fprintf(stderr, "the recording at the camera's size failed\n");
        return 1;
    }
    const QString kept = work.filePath(QStringLiteral("camera-size.mp4"));
    QFile::rename(staging, kept);
    std::printf("at the camera's size: CPU %.1f %% of one core; %s; %lld bytes\n\n", before->cpuPercent,
                qPrintable(camera::recordingStatsText(before->stats)), static_cast<long long>(sizeOf(kept)));
    std::printf("%-10s | %-37s | %-37s | %8s | %6s %6s\n", "", "made at the record resolution",
                "as before (camera size)", "ffmpeg", "SSIM", "size");
    std::printf("%-10s | %9s %6s %11s %8s | %9s %6s %11s %8s | %8s | %6s %6s\n", "record", "size", "CPU %", "dropped",
                "saved in", "size", "CPU %", "dropped", "saved in", "alone", "", "ratio");

    for (const RecordResolution target :
         {RecordResolution::p720, RecordResolution::square1080, RecordResolution::p1024x768}) {
        const capture::FinishedPicture picture = capture::finishedPicture(cameraSize, target);
        const std::optional<Live> run = recordLive(target);
        if (!run)
            return 1;
        const Recorded *live = &run->recorded;
        const double liveSaving = run->saving;
        const QString &liveFile = run->file;
        const QString liveKept = work.filePath(QStringLiteral("live.mp4"));
        QFile::rename(liveFile, liveKept);
        const Probe liveProbe = probe(liveKept);

        QFile::copy(kept, staging);
        const auto [beforeSaving, beforeFile] = save(staging, media, target, std::nullopt);
        const Probe beforeProbe = probe(beforeFile);

        const QString byHand = work.filePath(QStringLiteral("ffmpeg-alone.mp4"));
        const double handSeconds = ffmpegAlone(kept, byHand, target);
        QFile::remove(byHand);

        // Quality: the same frames, both ways.
        const QString asTheCamera = work.filePath(QStringLiteral("as-the-camera.mp4"));
        const double quality =
            bringAsTheCameraDoes(kept, asTheCamera, picture, cameraSize) ? ssim(asTheCamera, beforeFile) : 0.0;
        // Sizes per second of what each way saves.
        const double liveRate = double(sizeOf(liveKept)) / std::max<qint64>(1, live->stats.framesEncoded);
        const double beforeRate = double(sizeOf(beforeFile)) / std::max<qint64>(1, before->stats.framesEncoded);

        std::printf(
            "%-10s | %4dx%-4d %6.1f %5lld/%-5lld %7.2fs | %4dx%-4d %6.1f %5lld/%-5lld %7.2fs | %7.2fs | %6.4f %6.2f\n",
                    qPrintable(textForm(target).section(QLatin1Char('.'), 1)), liveProbe.width, liveProbe.height,
                    live->cpuPercent, static_cast<long long>(live->stats.framesIn - live->stats.framesEncoded),
                    static_cast<long long>(live->stats.framesIn), live->stopSeconds + liveSaving, beforeProbe.width,
                    beforeProbe.height, before->cpuPercent,
                    static_cast<long long>(before->stats.framesIn - before->stats.framesEncoded),
                    static_cast<long long>(before->stats.framesIn), before->stopSeconds + beforeSaving, handSeconds,
                    quality, liveRate / beforeRate);
        // VIDORA_BENCH_KEEP=<folder> keeps the files compared, for a closer look.
        const QString keep = qEnvironmentVariable("VIDORA_BENCH_KEEP");
        const QString name = textForm(target).section(QLatin1Char('.'), 1);
        if (!keep.isEmpty()) {
            QFile::copy(kept, keep + QStringLiteral("/camera-size.mp4"));
            QFile::copy(liveKept, keep + QStringLiteral("/live-%1.mp4").arg(name));
            QFile::copy(beforeFile, keep + QStringLiteral("/before-%1.mp4").arg(name));
            QFile::copy(asTheCamera, keep + QStringLiteral("/as-the-camera-%1.mp4").arg(name));
        }
        QFile::remove(liveKept);
        QFile::remove(beforeFile);
        QFile::remove(asTheCamera);
    }
    QCoro::waitFor(camera->destroy());
    return 0;
}
