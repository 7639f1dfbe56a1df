#pragma once

// Camera controls of a USB camera on macOS, reached with USB Video Class control requests
// sent over IOKit to the camera's VideoControl interface (AVFoundation offers next to
// none of them for external cameras). Compiled on Apple; elsewhere only compile-checked
// against our own declarations.

#include "platform/camera/camera_controls.h"

#include <QString>

#include <memory>

namespace vidora::camera {

// The controls of the camera with this AVFoundation unique identifier ("0x" + location,
// vendor and product in hexadecimal). Null when the identifier carries no USB facts, no
// such USB device is attached, or the device has no VideoControl interface.
std::unique_ptr<CameraControls> uvcControlsForIdentifier(const QString &identifier);

} // namespace vidora::camera
