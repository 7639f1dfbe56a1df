// Measures a recording from the stop to the saved, post-processed file: a virtual
// 1920 x 1080 @ 30 camera is previewed and recorded for a while (the process's CPU
// share and the frames the recording dropped are measured meanwhile), then the stop is
// timed, and for each record resolution the file is moved into a media folder and
// post-processed as the application does it. Beside each, the ffmpeg command line with
// libx264, crf 18, preset fast does the same conversion on the same recording.
//   bench_recording [seconds of recording, default 60]
// Figures are per minute of recording. Needs ffmpeg on PATH.

#include "capture/camera_resolution.h"
#include "capture/post_processing.h"
#include "capture/recording_files.h"
#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"
#include "platform/video_compressor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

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

// The ffmpeg command line for the same conversion, with the post-processing's own
// encoder settings.
double ffmpegSeconds(const QString &input, const QString &output, RecordResolution record)
{
    QStringList arguments;
    const QSize size = recordResolutionSize(record);
    if (size.width() == size.height())
        arguments = capture::squareCropArguments(input, output, size.width());
    else
        arguments = capture::scaleArguments(input, output, size.width(), size.height());
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin")} + arguments);
    ffmpeg.waitForFinished(-1);
    return secondsSince(timer);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const double minutes = seconds / 60.0;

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

    if (!QCoro::waitFor(camera->startRecording(camera::RecordingOptions{staging}, {})).started) {
        std::fprintf(stderr, "recording did not start\n");
        return 1;
    }
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double recordingCpu = 100.0 * (cpuSeconds() - cpu0) / secondsSince(wall);
    QElapsedTimer stopping;
    stopping.start();
    const camera::RecordingResult stopped = QCoro::waitFor(camera->stopRecording());
    const double stopSeconds = secondsSince(stopping);
    QCoro::waitFor(camera->destroy());
    if (!stopped.ok()) {
        std::fprintf(stderr, "the recording wrote no file\n");
        return 1;
    }
    const camera::CameraMode mode = camera->mode();
    std::printf("camera: virtual %dx%d @ %g fps, %ld cores, %d s recorded (%lld bytes)\n", mode.width, mode.height,
                mode.frameRate, cores, seconds, static_cast<long long>(QFile(staging).size()));
    std::printf("recording with the preview: CPU %.1f %% of one core (%.1f %% of the machine); %s\n", recordingCpu,
                recordingCpu / double(cores), qPrintable(camera::recordingStatsText(stopped.stats)));
    std::printf("camera stop (the file finished): %.1f ms\n\n", stopSeconds * 1000.0);
    std::printf("%-11s %-10s %12s %12s %14s %12s\n", "record", "result", "stop->saved", "per minute", "ffmpeg alone",
                "per minute");

    const QString kept = work.filePath(QStringLiteral("recording.mp4"));
    QFile::rename(staging, kept);
    for (const RecordResolution record :
         {RecordResolution::p720, RecordResolution::square1080, RecordResolution::p1024x768}) {
        // The application moves the staging file into the media folder (one disk: a link),
        // then post-processes it there.
        QFile::remove(staging);
        QFile::copy(kept, staging);
        QElapsedTimer saving;
        saving.start();
        const QString file = capture::moveNewFile(staging, media + QStringLiteral("Video_bench.mp4"));
        capture::PostProcessingEnvironment environment;
        environment.recordResolution = [record]() -> std::optional<RecordResolution> { return record; };
        QCoro::waitFor(capture::postProcessRecording(file, {}, environment));
        const double ours = stopSeconds + secondsSince(saving);
        const Probe result = probe(file);
        QFile::remove(file);

        const QString output = work.filePath(QStringLiteral("ffmpeg.mp4"));
        const double ffmpeg = ffmpegSeconds(kept, output, record);
        const Probe reference = probe(output);
        QFile::remove(output);
        std::printf("%-11s %4dx%-5d %10.2f s %10.2f s %12.2f s %10.2f s  (ffmpeg's %dx%d, ours %s fps)\n",
                    qPrintable(textForm(record).section(QLatin1Char('.'), 1)), result.width, result.height, ours,
                    ours / minutes, ffmpeg, ffmpeg / minutes, reference.width, reference.height, qPrintable(result.rate));
    }
    return 0;
}
