/*
 * Keeps the display awake with an IOKit power assertion, created and released synchronously. The
 * assertion's id is the only state: the null id means that no lock is held, which keepAwake(),
 * release() and held() all test.
 */
#include "display_sleep_lock.h"

#include "logging/app_log.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

namespace vidora {

namespace {

class PowerAssertionSleepLock final : public DisplaySleepLock
{
public:
    // An assertion still held is given back with its owner.
    ~PowerAssertionSleepLock() override { release(); }

    void keepAwake() override
    {
        if (assertion_ != kIOPMNullAssertionID)
            return;
        const IOReturn result = IOPMAssertionCreateWithName(kIOPMAssertionTypeNoDisplaySleep, kIOPMAssertionLevelOn,
                                                            CFSTR("Live camera preview"), &assertion_);
        if (result != kIOReturnSuccess) {
            // Whatever the failed call left in the id, held() must answer false and a later
            // keepAwake() must try again.
            assertion_ = kIOPMNullAssertionID;
            appLog("[DisplaySleepLock] power assertion refused: " + std::to_string(result));
        }
    }

    void release() override
    {
        if (assertion_ == kIOPMNullAssertionID)
            return;
        IOPMAssertionRelease(assertion_);
        assertion_ = kIOPMNullAssertionID;
    }

    bool held() const override { return assertion_ != kIOPMNullAssertionID; }

private:
    IOPMAssertionID assertion_ = kIOPMNullAssertionID;
};

} // namespace

std::unique_ptr<DisplaySleepLock> DisplaySleepLock::create()
{
    return std::make_unique<PowerAssertionSleepLock>();
}

} // namespace vidora
