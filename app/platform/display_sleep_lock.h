#pragma once

#include <memory>

namespace vidora {

// Keeps the display awake while the application runs (a live preview must not dim).
// Linux: the desktop's screen-saver inhibit interface over D-Bus; macOS: a
// power-management assertion. Requests are fire-and-forget and fail quietly with a
// log line where the service is missing.
class DisplaySleepLock
{
public:
    virtual ~DisplaySleepLock() = default;
    // Asks to keep the display awake. Idempotent: a held or pending lock is kept.
    virtual void keepAwake() = 0;
    virtual void release() = 0;
    virtual bool held() const = 0;

    static std::unique_ptr<DisplaySleepLock> create();
};

} // namespace vidora
