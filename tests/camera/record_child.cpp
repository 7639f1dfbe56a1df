// Records from virtual camera 1 into the file named by the first argument and prints
// "recording" once the recording runs; it never stops by itself (the test kills it).

#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <QGuiApplication>

#include <cstdio>

using namespace vidora::camera;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    VirtualCameras::setCount(1);
    auto backend = createGStreamerCameraBackend();
    auto camera = backend->open(VirtualCameras::identity(1).identifier, PictureResolution::High);
    if (!camera)
        return 3;
    const auto started = QCoro::waitFor(camera->startRecording(RecordingOptions{QString::fromLocal8Bit(argv[1])}, {}));
    if (!started.started)
        return 4;
    std::puts("recording");
    std::fflush(stdout);
    return app.exec();
}
