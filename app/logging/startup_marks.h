#pragma once

#include <QString>

namespace vidora {

// Start-up marks: how long after the process began each step of the start was reached,
// one log line each ("[Startup] <step>: <ms> ms"), up to the first camera picture, after
// which further marks are ignored. The clock starts with startStartupClock(), called in
// main before the application object; on Linux the time before main (loading the
// libraries) is taken from the process's start time, to the kernel's tick (10 ms).
void startStartupClock();
void markStartup(const QString &step);
// Marks the first camera picture (once) and ends the marks.
void markFirstCameraPicture();
// Milliseconds since the process began (0 before startStartupClock()).
double startupClockMs();

} // namespace vidora
