#include "camera_listing.h"

#include "runner_options.h"

#include "platform/camera/camera_backend.h"
#include "platform/camera/list_cameras.h"
#include "platform/camera/virtual_cameras.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace vidora {

int runCameraListing(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    addRunnerOptions(parser);
    parser.process(app);
    QString error;
    const auto options = readRunnerOptions(parser, &error);
    if (!options) {
        std::fprintf(stderr, "vidora: %s\n", qPrintable(error));
        return 2;
    }
    camera::VirtualCameras::setCount(options->virtualCameras);
    const std::unique_ptr<camera::CameraBackend> backend = camera::createGStreamerCameraBackend();
    return camera::printCaptureDevices(backend.get());
}

} // namespace vidora
