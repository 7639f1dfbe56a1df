#pragma once

// What differs between the platforms' camera stacks: how a listed device is
// identified, the camera's own zoom control, and its picture controls.

#include "../camera_controls.h"

#include <gst/gst.h>

#include <QString>

#include <memory>
#include <optional>

namespace vidora::camera::gst {

// The identifier of a device the monitor listed; empty to leave the device out.
QString deviceIdentifier(GstDevice *device);

// The camera's own zoom control, where the source element exposes one.
struct HardwareZoom
{
    int minimum = 0;
    int maximum = 0;
};
std::optional<HardwareZoom> hardwareZoom(GstElement *source);
// Moves the control to the value for `factor`: 1.0 is the minimum, kFullZoomFactor the
// maximum, linear in between.
bool applyHardwareZoom(GstElement *source, const HardwareZoom &zoom, double factor);
inline constexpr double kFullZoomFactor = 4.0;

// The picture controls of the camera `source` streams from (`identifier` as listed):
// V4L2 controls on the open device node on Linux, UVC requests over IOKit on macOS.
// Null where the device offers none or cannot be reached. The source must stay alive
// as long as the answer (it keeps a reference).
std::unique_ptr<CameraControls> deviceControls(GstElement *source, const QString &identifier);

} // namespace vidora::camera::gst
