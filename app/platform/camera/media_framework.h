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

// Waits for the thread startMediaFramework() started, if any (at exit: a first start
// closed within its first second ends after the scan, not during it). From the thread
// that started it.
void waitForMediaFrameworkStart();

// Returns once the media framework is initialised, initialising it here when nobody has
// started it. Every use of GStreamer goes through this first.
void ensureMediaFramework();

} // namespace vidora::camera
