/*
 * Handles the photo button: the delay option, the countdown and the photo itself. A request starts
 * takePhotoAction at once or starts a timer whose ticks count the remaining seconds down to 0 and
 * then start it. The action is a coroutine that has the selected device's controller take the
 * picture, shows the outcome and refreshes the latest media. A flag held across its awaits drops a
 * second call in the meantime.
 */
#include "home_controller.h"

#include "capture_rules.h"

#include "core/app_zone.h"
#include "core/overlay_service.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "localization/localization.h"
#include "logging/app_log.h"

#include <array>

namespace vidora {

namespace {
// Seconds and icons share the index delayOption_, so both arrays must keep the same length and
// order.
constexpr std::array<int, 4> kDelaySeconds{0, 2, 5, 10};
constexpr std::array<const char *, 4> kDelayIcons{
    "assets/png/common/ic_delay_close.png", "assets/png/common/ic_delay_2s.png",
    "assets/png/common/ic_delay_5s.png", "assets/png/common/ic_delay_10s.png"};
} // namespace

int delaySeconds(int delayOption)
{
    return delayOption >= 0 && delayOption < int(kDelaySeconds.size()) ? kDelaySeconds[size_t(delayOption)] : 0;
}

HomeController::HomeController(QObject *parent)
    : QObject(parent)
{
}

HomeController::~HomeController()
{
    stopDelayTimer();
}

QString HomeController::delayIcon() const
{
    return QString::fromLatin1(kDelayIcons[size_t(delayOption_)]);
}

void HomeController::setHasCamera(bool hasCamera)
{
    if (hasCamera_ == hasCamera)
        return;
    hasCamera_ = hasCamera;
    Q_EMIT hasCameraChanged();
}

void HomeController::setRecording(bool recording)
{
    if (isRecording_ == recording)
        return;
    isRecording_ = recording;
    Q_EMIT isRecordingChanged();
}

void HomeController::cycleDelay()
{
    // Wraps from 3 (10 s) to 0 (off), which keeps the value a valid index for delayIcon, where it
    // is not checked. A countdown already running keeps its own remaining seconds.
    delayOption_ = (delayOption_ + 1) % int(kDelaySeconds.size());
    Q_EMIT delayOptionChanged();
}

void HomeController::setDelayRemaining(int seconds)
{
    if (delayRemaining_ == seconds)
        return;
    delayRemaining_ = seconds;
    Q_EMIT delayRemainingChanged();
}

void HomeController::stopDelayTimer()
{
    if (delayTimer_) {
        delayTimer_->stop();
        delayTimer_.reset();
    }
}

void HomeController::requestPhoto()
{
    if (!hasCamera_) {
        showWarning(translate(LanguageIntl::deviceNotConnected));
        return;
    }
    if (isRecording_) {
        // A delay never applies while recording.
        startDetached(takePhotoAction());
        return;
    }
    // Set before the timer starts, so the full number shows during the first tick: option 2 gives
    // 5, and the photo follows on the fifth tick.
    setDelayRemaining(delaySeconds(delayOption_));
    if (delayRemaining_ > 0) {
        // A press during a countdown starts it again from the full delay.
        stopDelayTimer();
        delayTimer_ = std::make_unique<QTimer>();
        delayTimer_->setInterval(tickMs_);
        connect(delayTimer_.get(), &QTimer::timeout, this, &HomeController::onDelayTick);
        delayTimer_->start();
        return;
    }
    startDetached(takePhotoAction());
}

void HomeController::onDelayTick()
{
    setDelayRemaining(delayRemaining_ - 1);
    if (delayRemaining_ >= 1)
        return;
    // Deleted later: this runs inside the timer's own signal.
    if (delayTimer_) {
        delayTimer_->stop();
        // release() empties delayTimer_ at once, so a new countdown can create its own timer while
        // the old one waits for the event loop to delete it.
        delayTimer_.release()->deleteLater();
    }
    startDetached(takePhotoAction());
}

// Signals only the values that change. A photo already being taken goes on.
void HomeController::resetDelay()
{
    stopDelayTimer();
    setDelayRemaining(0);
    if (delayOption_ != 0) {
        delayOption_ = 0;
        Q_EMIT delayOptionChanged();
    }
}

DevicesManager *HomeController::devicesManager() const
{
    // manager_ is a QPointer: once a manager that was set is destroyed, the application's is used
    // again.
    if (manager_)
        return manager_;
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->devicesManager() : nullptr;
}

QCoro::Task<> HomeController::takePhotoAction()
{
    if (takingPhoto_) {
        appLog(QStringLiteral("takePhotoAction already in progress, skipping"));
        co_return;
    }
    // Set before the first co_await, so a call arriving while this one is suspended is dropped.
    // Each way out from here must clear it, or no later photo would be taken.
    takingPhoto_ = true;
    // The page (and this controller) may close while the photo is taken.
    const QPointer<HomeController> self(this);
    const auto clearFlag = [&self] {
        if (self)
            self->takingPhoto_ = false;
    };
    try {
        // Held weakly because the manager may go away during the co_await; it is tested again
        // before the refresh.
        const QPointer<DevicesManager> manager = devicesManager();
        if (!manager || !manager->selectedDevice()) {
            showFailure(translate(LanguageIntl::deviceNotConnected));
            clearFlag();
            co_return;
        }
        // The name is joined on directly, so saveDirectory() has to end with a separator.
        const QString path = manager->saveDirectory() + QStringLiteral("Photo_") + capture::captureTimestamp() +
                             QStringLiteral(".png");
        DeviceController &controller = manager->controllerFor(manager->selectedDevice()->deviceId);
        QCoro::Task<bool> taking = controller.takePicture(path);
        const bool taken = co_await std::move(taking);
        if (taken)
            showSuccess(translate(LanguageIntl::success));
        else
            showFailure(translate(LanguageIntl::fail));
        // The notification first, then the album button's thumbnail.
        if (manager)
            co_await manager->refreshLatestMedia();
    } catch (...) {
        // Cleared before the exception travels on, so a failed photo does not block the next one.
        clearFlag();
        throw;
    }
    clearFlag();
}

} // namespace vidora
