// Records from virtual camera 1 into the file named by the first argument, prints
// "recording" once the recording runs and then "encoded N" (the frames encoded so far)
// every tenth of a second; it never stops by itself (the test kills it).

#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <QGuiApplication>
#include <QTimer>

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
    QTimer counts;
    QObject::connect(&counts, &QTimer::timeout, &counts, [&camera] {
        std::printf("encoded %lld\n", static_cast<long long>(camera->recordingStats().framesEncoded));
        std::fflush(stdout);
    });
    counts.start(100);
    return app.exec();
}
