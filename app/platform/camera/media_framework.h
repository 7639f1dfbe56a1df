#pragma once

#include <QString>

namespace vidora::camera {

// The media framework under the camera component and its version, for bug reports:
// "1.22.0" for GStreamer 1.22.0.
QString mediaFrameworkVersion();

} // namespace vidora::camera
