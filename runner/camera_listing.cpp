/*
 * Prints the capture devices for a command line by running options, simulated-camera settings and
 * backend in turn, and returns the printing call's result.
 */
#include "camera_listing.h"

#include "runner_options.h"

#include "platform/camera/camera_backend.h"
#include "platform/camera/list_cameras.h"
#include "platform/camera/virtual_cameras.h"

#include <QCoreApplication>


namespace vidora {

int runCameraListing(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = processCommandLine(app);
    if (!options)
        return 2;
    // The count and name go in before the backend is created, as in main().
    camera::VirtualCameras::setCount(options->virtualCameras);
    camera::VirtualCameras::setProductName(options->virtualCameraName);
    const std::unique_ptr<camera::CameraBackend> backend = camera::createGStreamerCameraBackend();
    return camera::printCaptureDevices(backend.get());
}

} // namespace vidora
