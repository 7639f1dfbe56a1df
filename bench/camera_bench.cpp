// Measures the camera pipeline with a virtual camera at its largest mode (camera 1:
// 1920 x 1080 @ 30, 2: 1024 x 768, 3: 1080 x 1080): time from opening to the first
// preview frame, the process's CPU share and the frames delivered while previewing, and
// while previewing and recording, with the frames the recording dropped.
//   bench_camera [--uvc] [seconds per phase, default 10] [camera number, default 1]
// --uvc: the first V4L2 camera instead (an emulated UVC webcam under uvc-emulator, see
// uvc_measure.sh), opened at 1920 x 1080; VIDORA_MJPEG_DECODER picks its MJPEG decoder.
// Frames go to a QVideoSink that nothing draws, so the figures are the pipeline's own.

#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace vidora::camera;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Phase
{
    double wallSeconds = 0;
    double cpuPercentOfOneCore = 0;
    int frames = 0;
};

Phase measure(QVideoSink &sink, int seconds)
{
    int frames = 0;
    auto connection = QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&] { ++frames; });
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    QTest::qWait(seconds * 1000);
    Phase phase;
    phase.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    phase.cpuPercentOfOneCore = 100.0 * (cpuSeconds() - cpu0) / phase.wallSeconds;
    phase.frames = frames;
    QObject::disconnect(connection);
    return phase;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool uvc = argc > 1 && QByteArray(argv[1]) == "--uvc";
    const int firstArg = uvc ? 2 : 1;
    const int seconds = argc > firstArg ? std::max(1, atoi(argv[firstArg])) : 10;
    const int number = argc > firstArg + 1 ? std::clamp(atoi(argv[firstArg + 1]), 1, VirtualCameras::kMaxCameras) : 1;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);

    VirtualCameras::setCount(uvc ? 0 : number);
    auto backend = createGStreamerCameraBackend();
    QVideoSink sink;
    QString identifier = VirtualCameras::identity(number).identifier;
    if (uvc) {
        const QList<CaptureDeviceInfo> devices = backend->listVideoDevices();
        if (devices.isEmpty()) {
            std::fprintf(stderr, "no V4L2 camera (run under uvc-emulator)\n");
            return 1;
        }
        identifier = devices.front().identifier;
    }

    QElapsedTimer opening;
    opening.start();
    auto camera = backend->open(identifier, uvc ? PictureResolution::VeryHigh : PictureResolution::Max);
    if (!camera) {
        std::fprintf(stderr, "camera did not open\n");
        return 1;
    }
    camera->setVideoSink(&sink);
    bool first = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&] { first = true; });
    if (!QTest::qWaitFor([&] { return first; }, 20000)) {
        std::fprintf(stderr, "no frame arrived\n");
        return 1;
    }
    const double firstFrameMs = double(opening.nsecsElapsed()) / 1e6;
    const CameraMode mode = camera->mode();

    QTest::qWait(1000); // settle
    const Phase preview = measure(sink, seconds);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mp4"));
    if (!QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started) {
        std::fprintf(stderr, "recording did not start\n");
        return 1;
    }
    const Phase recording = measure(sink, seconds);
    const RecordingResult stopped = QCoro::waitFor(camera->stopRecording());
    QCoro::waitFor(camera->destroy());

    std::printf("camera: %s %dx%d %s @ %g fps%s, %ld cores\n",
                qPrintable(uvc ? identifier : QStringLiteral("virtual %1").arg(number)), mode.width, mode.height,
                qPrintable(mode.pixelFormat), mode.frameRate,
                mode.isCompressed() ? qPrintable(QStringLiteral(" (decoded by %1)").arg(
                                          qEnvironmentVariable("VIDORA_MJPEG_DECODER", QStringLiteral("default"))))
                                    : "",
                cores);
    std::printf("open to first preview frame: %.1f ms\n", firstFrameMs);
    std::printf("previewing: CPU %.1f %% of one core (%.1f %% of the machine), %.1f preview frames/s\n",
                preview.cpuPercentOfOneCore, preview.cpuPercentOfOneCore / double(cores),
                preview.frames / preview.wallSeconds);
    std::printf("previewing + recording: CPU %.1f %% of one core (%.1f %% of the machine), %.1f preview frames/s\n",
                recording.cpuPercentOfOneCore, recording.cpuPercentOfOneCore / double(cores),
                recording.frames / recording.wallSeconds);
    // The counts the recording's result carries, as the camera logs them when it stops.
    std::printf("recording: %s, file %s (%lld bytes)\n", qPrintable(recordingStatsText(stopped.stats)),
                stopped.ok() ? "written" : "MISSING", static_cast<long long>(QFile(path).size()));
    return stopped.ok() ? 0 : 1;
}
