#pragma once

#include <QString>

namespace vidora::camera {

// The media framework under the camera component and its version, for bug reports:
// "1.22.0" for GStreamer 1.22.0.
QString mediaFrameworkVersion();

// Initialises the media framework on a thread of its own and returns at once. On a first
// start GStreamer scans every plug-in installed (the better part of a second), which
// then runs while the window is built instead of before it.
void startMediaFramework();

// Returns once the media framework is initialised, initialising it here when nobody has
// started it. Every use of GStreamer goes through this first.
void ensureMediaFramework();

} // namespace vidora::camera
