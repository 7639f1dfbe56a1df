// Measures what reopening a camera leaves behind: a virtual camera is opened, streamed
// until its first frame and destroyed, again and again, as plugging and unplugging it
// does. Prints the pipelines alive and the process's resident memory, each taken with
// one camera streaming, before and after the reopens.
//   bench_camera_reopen [reopens, default 20]
// Run by camera_reopen.sh under GStreamer's leak tracer, which lists at exit every
// GStreamer object still alive (gst_deinit below triggers that report).

#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <gst/gst.h>

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>

#include <cstdio>
#include <cstdlib>

using namespace vidora::camera;

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Opens the camera and waits for its first frame; null when it did not stream.
std::unique_ptr<CameraController> openStreaming(CameraBackend &backend)
{
    auto camera = backend.open(VirtualCameras::identity(1).identifier, PictureResolution::Max);
    if (!camera)
        return nullptr;
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    if (!camera->isInitialised() && !initialised.wait(20000))
        return nullptr;
    return camera;
}

bool reopen(CameraBackend &backend)
{
    auto camera = openStreaming(backend);
    if (!camera)
        return false;
    QCoro::waitFor(camera->destroy());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int reopens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    VirtualCameras::setCount(1);
    auto backend = createGStreamerCameraBackend();
    // One round first, so that plug-in loading and first-use allocations are not counted.
    if (!reopen(*backend)) {
        std::fprintf(stderr, "camera did not stream\n");
        return 1;
    }
    // Both measurements are taken with one camera streaming, as in use.
    auto first = openStreaming(*backend);
    if (!first) {
        std::fprintf(stderr, "camera did not stream\n");
        return 1;
    }
    const long before = residentKb();
    const int pipelinesBefore = livePipelineCount();
    QCoro::waitFor(first->destroy());
    first.reset();
    for (int i = 1; i < reopens; ++i) {
        if (!reopen(*backend)) {
            std::fprintf(stderr, "camera did not stream at reopen %d\n", i + 1);
            return 1;
        }
    }
    // The camera in use after the reopens: only its own pipeline should be alive.
    auto current = openStreaming(*backend);
    if (!current) {
        std::fprintf(stderr, "camera did not stream\n");
        return 1;
    }
    const int pipelinesAfter = livePipelineCount();
    const long after = residentKb();
    QCoro::waitFor(current->destroy());
    current.reset();
    const int pipelinesClosed = livePipelineCount();

    std::printf("camera: virtual %s at 1920x1080, %d reopens\n", qPrintable(VirtualCameras::identity(1).identifier),
                reopens);
    std::printf("pipelines alive with one camera open: %d before the reopens, %d after; %d once it is closed\n",
                pipelinesBefore, pipelinesAfter, pipelinesClosed);
    std::printf("resident memory with one camera open: %ld kB before, %ld kB after (%+ld kB, %+.1f kB per reopen)\n",
                before, after, after - before, double(after - before) / reopens);

    backend.reset();
    gst_deinit();
    return pipelinesAfter == 1 && pipelinesClosed == 0 ? 0 : 1;
}
