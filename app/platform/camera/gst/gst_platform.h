#pragma once

// What differs between the platforms' camera stacks: how a listed device is
// identified, and the camera's own zoom control.

#include <gst/gst.h>

#include <QString>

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

} // namespace vidora::camera::gst
