/*
 * Drives two value rows of a settings screen, the camera's resolution and the recording's, and
 * keeps both in step with the device in use. onInit takes the first snapshot and subscribes to the
 * manager and the session; after that their signals and the user's taps change the state. The
 * camera size goes through restoreDeviceResolution, which puts back a remembered size or applies
 * the largest, and the record size through deriveDefaultRecord and validate, which follow the
 * native frame's aspect. Work that needs the frame size waits for nativeSizeChanged. Callbacks
 * look up manager, session and device controller again, since these may be absent by then.
 */
#include "setting_controller.h"

#include "resolution_text.h"

#include "core/app_zone.h"
#include "core/overlay_service.h"
#include "devices/camera_session.h"
#include "devices/device_services.h"
#include "devices/usb_device_service.h"
#include "localization/localization.h"
#include "localization/message_keys.h"
#include "logging/app_log.h"

#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>

namespace vidora {

namespace {

QString sizeText(CameraResolution resolution)
{
    const QSize size = cameraResolutionSize(resolution);
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString flagsText(double width, double height)
{
    const AspectClass c = aspectClassOf(width, height);
    return QStringLiteral("square=%1 16:9=%2 4:3=%3")
        .arg(c == AspectClass::square ? "true" : "false", c == AspectClass::wide ? "true" : "false",
             c == AspectClass::fourThree ? "true" : "false");
}

QString resolutionLogText(std::optional<CameraResolution> resolution)
{
    return resolution ? textForm(*resolution) : QStringLiteral("null");
}

QString controllerLogText(const DeviceController *controller)
{
    return controller ? QStringLiteral("DeviceController(%1)").arg(controller->device().deviceId)
                      : QStringLiteral("null");
}

// The enum value a pop-up answered, or none (dismissed, or not one of the values).
template <typename Enum>
std::optional<Enum> enumResult(const QVariant &result, Enum last)
{
    if (!result.isValid())
        return std::nullopt;
    bool ok = false;
    const int value = result.toInt(&ok);
    // Accepts 0 through last, both included, so the enum has to be numbered without gaps up to
    // last. If last is 4, an answer of 4 passes while 5, -1 or text that is not a number gives
    // none.
    if (!ok || value < 0 || value > int(last))
        return std::nullopt;
    return Enum(value);
}

// Turns a Task<bool> into a Task<> for startSwitch. The task is taken by value so that the
// coroutine frame owns it until the switch ends, long after the caller has returned.
QCoro::Task<> switchIgnoringResult(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

} // namespace

SettingController::SettingController(QObject *parent)
    : QObject(parent)
{
    // The text and enabled properties notify through rowsChanged alone, so each state they are
    // computed from has to be forwarded to it. onInit adds the manager's two signals.
    connect(this, &SettingController::hasCameraChanged, this, &SettingController::rowsChanged);
    connect(this, &SettingController::cameraConnectedChanged, this, &SettingController::rowsChanged);
    connect(this, &SettingController::currentResolutionChanged, this, &SettingController::rowsChanged);
}

SettingController::~SettingController() = default;

DevicesManager *SettingController::devicesManager() const
{
    // manager_ is a QPointer, so it reads as null once a manager set from outside is destroyed,
    // and the lookup falls back to the application's services.
    if (manager_)
        return manager_;
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->devicesManager() : nullptr;
}

CameraSession *SettingController::session() const
{
    DevicesManager *manager = devicesManager();
    return manager ? &manager->usbService().cameraSession() : nullptr;
}

void SettingController::setRouteArguments(const QVariantMap &arguments)
{
    const QVariant device = arguments.value(QStringLiteral("usbDevice"));
    // Without a usable entry the value is an invalid QVariant, the conversion test fails and the
    // device set earlier stays.
    if (device.canConvert<UsbDevice>())
        usbDevice_ = device.value<UsbDevice>();
}

std::optional<UsbDevice> SettingController::currentDevice() const
{
    DevicesManager *manager = devicesManager();
    if (!manager)
        return std::nullopt;
    // Evaluated on each call: the route's device stops counting as current as soon as the manager
    // has no controller for it, and the selected device takes over.
    if (usbDevice_ && manager->hasController(usbDevice_->deviceId))
        return usbDevice_;
    return manager->selectedDevice();
}

DeviceController *SettingController::controllerOf(const std::optional<UsbDevice> &device) const
{
    DevicesManager *manager = devicesManager();
    // controllerFor returns a reference and so cannot report a missing controller; hasController
    // has to be asked first. Callers must expect null here.
    if (!manager || !device || !manager->hasController(device->deviceId))
        return nullptr;
    return &manager->controllerFor(device->deviceId);
}

void SettingController::setCurrentResolution(std::optional<CameraResolution> resolution)
{
    // Two empty optionals compare equal too, so repeated updates without a camera emit nothing and
    // the rows are not re-evaluated.
    if (currentResolution_ == resolution)
        return;
    currentResolution_ = resolution;
    Q_EMIT currentResolutionChanged();
}

void SettingController::setHasCamera(bool hasCamera)
{
    if (hasCamera_ == hasCamera)
        return;
    hasCamera_ = hasCamera;
    Q_EMIT hasCameraChanged();
}

void SettingController::setCameraConnected(bool connected)
{
    if (cameraConnected_ == connected)
        return;
    cameraConnected_ = connected;
    Q_EMIT cameraConnectedChanged();
}

void SettingController::updateHasCamera()
{
    const DevicesManager *manager = devicesManager();
    const auto &selected = manager ? manager->selectedDevice() : std::nullopt;
    // Looks at the manager's selected device, not at currentDevice(), and counts a device of
    // unknown type as a camera.
    setHasCamera(selected && (selected->deviceType == UsbDeviceType::camera ||
                              selected->deviceType == UsbDeviceType::unknown));
}

void SettingController::updateCurrentResolution()
{
    const CameraSession *s = session();
    // The session's size is shown only while the current device has a controller; otherwise the
    // row holds no resolution, which QML sees as -1.
    setCurrentResolution(s && controllerOf(currentDevice()) ? std::optional<CameraResolution>(s->cameraResolution())
                                                            : std::nullopt);
}

void SettingController::updateCameraConnected()
{
    const CameraSession *s = session();
    setCameraConnected(s && s->state().status == DeviceStatus::connected);
}

void SettingController::onInit()
{
    DevicesManager *manager = devicesManager();
    CameraSession *s = session();
    // Without a manager or a session nothing is connected, so the screen keeps its initial state
    // until onInit runs again.
    if (!manager || !s)
        return;
    const auto idOf = [](const std::optional<UsbDevice> &d) { return d ? d->deviceId : QStringLiteral("null"); };
    appLog(QStringLiteral("[onInit] recordingResolutionInitialized=%1 nativeWidth=%2 nativeHeight=%3 "
                          "currentRecord=%4 currentDevice=%5 usbDevice=%6 selectedDevice=%7")
               .arg(manager->recordingResolutionInitialized ? "true" : "false")
               .arg(s->nativeWidth())
               .arg(s->nativeHeight())
               .arg(textForm(manager->currentRecord()), idOf(currentDevice()), idOf(usbDevice_),
                    idOf(manager->selectedDevice())));

    // Dropping the earlier connection first keeps a repeated onInit from emitting rowsChanged
    // twice per change. On the first run the handle is empty and disconnecting it does nothing.
    QObject::disconnect(recordWatch_);
    recordWatch_ = connect(manager, &DevicesManager::currentRecordChanged, this, &SettingController::rowsChanged);
    QObject::disconnect(switchWatch_);
    switchWatch_ = connect(manager, &DevicesManager::switchingChanged, this, &SettingController::rowsChanged);

    const std::optional<UsbDevice> device = currentDevice();
    updateCurrentResolution();
    updateCameraConnected();
    // The connection shown follows the session's state once the next frame is drawn.
    connect(s, &CameraSession::stateChanged, this,
            [this] { QTimer::singleShot(0, this, &SettingController::updateCameraConnected); });
    updateHasCamera();

    // Watched also when the screen opened without a camera: one plugged in while the
    // screen is open is followed like the one it opened with.
    connect(s, &CameraSession::cameraResolutionChanged, this, [this] {
        // A size reported while the current device has no controller is ignored. Otherwise the row
        // takes the new size first, and the call after it may start a switch back to the
        // remembered one.
        if (!controllerOf(currentDevice()))
            return;
        updateCurrentResolution();
        restoreDeviceResolutionIfNeeded();
    });
    // After the screen's first frame.
    QTimer::singleShot(0, this, &SettingController::restoreDeviceResolution);

    // Recorded before the signal is connected, so that a later signal for this same device is not
    // taken for a change and does not restore everything again.
    lastDeviceId_ = manager->selectedDeviceId();
    connect(manager, &DevicesManager::selectedDeviceChanged, this, &SettingController::onSelectedDeviceChanged);

    // The flag sits on the manager, not on this controller, so a later screen using the same
    // manager comes here and keeps the record chosen so far, unless the device has its own saved
    // one or the aspect no longer fits.
    if (manager->recordingResolutionInitialized) {
        appLog(QStringLiteral("[onInit] already initialized branch"));
        if (!device) {
            appLog(QStringLiteral("[onInit] no initDevice, validating..."));
            validate();
        } else if (const auto saved = manager->recordResolutionFor(device->deviceId)) {
            if (*saved != manager->currentRecord()) {
                appLog(QStringLiteral("[onInit] restoring saved record resolution: ") + textForm(*saved));
                manager->setCurrentRecord(*saved);
            } else {
                appLog(QStringLiteral("[onInit] saved == currentRecord, no change needed"));
            }
        } else {
            appLog(QStringLiteral("[onInit] no saved record, validating..."));
            validate();
        }
    } else {
        appLog(QStringLiteral("[onInit] first init branch"));
        deriveDefaultRecord();
        // The flag is set only once a native width is known. Until then the listener below stays
        // in place and derives the record again when the width arrives.
        if (s->nativeWidth() > 0) {
            manager->recordingResolutionInitialized = true;
        } else {
            appLog(QStringLiteral("[onInit] nativeWidth <= 0, setting up ever listener"));
            // The lambda must disconnect itself, but its handle exists only after connect returns.
            // The shared holder is captured first and filled by the assignment, so the lambda
            // finds the handle when it runs.
            auto watch = std::make_shared<QMetaObject::Connection>();
            *watch = connect(s, &CameraSession::nativeSizeChanged, this, [this, watch] {
                const CameraSession *current = session();
                DevicesManager *m = devicesManager();
                if (!current || !m || current->nativeWidth() <= 0)
                    return;
                QObject::disconnect(*watch);
                deriveDefaultRecord();
                m->recordingResolutionInitialized = true;
            });
        }
    }

    // After the first frame, behind the restore above.
    QTimer::singleShot(0, this, [this] {
        const CameraSession *current = session();
        const DevicesManager *m = devicesManager();
        if (!current || !m)
            return;
        appLog(QStringLiteral("[onInit postFrame] nativeWidth=%1 nativeHeight=%2 currentRecord=%3")
                   .arg(current->nativeWidth())
                   .arg(current->nativeHeight())
                   .arg(textForm(m->currentRecord())));
        // Runs after each of the branches above, so a record restored from the device's saved
        // value is checked against the frame's aspect as well.
        validate();
    });
}

bool SettingController::rowsEnabled() const
{
    if (!hasCamera_ || !cameraConnected_)
        return false;
    const DeviceController *controller = controllerOf(currentDevice());
    // A device without a controller does not disable the rows; a tap on the camera row then ends
    // early in switchResolutionTask.
    return !controller || !controller->isSwitching();
}

QString SettingController::cameraText() const
{
    if (!rowsEnabled())
        return QStringLiteral("--");
    // With no resolution the size passed on is 0 by 0, leaving it to formatResolution to word that
    // case.
    const QSize size = currentResolution_ ? cameraResolutionSize(*currentResolution_) : QSize(0, 0);
    return formatResolution(size.width(), size.height());
}

QString SettingController::recordText() const
{
    if (!rowsEnabled())
        return QStringLiteral("--");
    const DevicesManager *manager = devicesManager();
    return manager ? recordResolutionLabel(manager->currentRecord()) : QString::fromLatin1(kDefaultRecordText);
}

void SettingController::switchResolution(QQuickItem *anchor)
{
    if (!rowsEnabled())
        return;
    startDetached(switchResolutionTask(anchor));
}

void SettingController::chooseRecordResolution(QQuickItem *anchor)
{
    if (!rowsEnabled())
        return;
    startDetached(chooseRecordResolutionTask(anchor));
}

QCoro::Task<> SettingController::switchResolutionTask(QPointer<QQuickItem> anchor)
{
    // The coroutine frame can outlive this object. After each co_await self has to be tested
    // before a member is touched; the controller is held by QPointer for the same reason.
    const QPointer<SettingController> self(this);
    QPointer<DeviceController> controller = controllerOf(currentDevice());
    appLog(QStringLiteral("[switchResolution] deviceController=%1, currentResolution=%2")
               .arg(controllerLogText(controller), resolutionLogText(currentResolution_)));
    OverlayService *overlay = OverlayService::instance();
    if (!controller || !currentResolution_ || !overlay)
        co_return;

    const CameraResolution shown = *currentResolution_;
    QCoro::Task<QVariant> popup = overlay->showAttachedPopup(
        anchor.data(), QUrl(QStringLiteral("qrc:/Vidora/ResolutionSelectionPop.qml")),
        QStringLiteral("ResolutionSelectionPop"),
        {{QStringLiteral("current"), int(shown)},
         {QStringLiteral("deviceController"), QVariant::fromValue<QObject *>(controller.data())}});
    const QVariant answer = co_await std::move(popup);
    // The screen (and its controller) may have closed while the pop-up was open.
    if (!self || !controller)
        co_return;
    const std::optional<CameraResolution> chosen = enumResult(answer, CameraResolution::max);
    appLog(QStringLiteral("[switchResolution] selectedResolution=%1, current=%2")
               .arg(resolutionLogText(chosen), resolutionLogText(currentResolution_)));
    // Compared with the resolution as it is now, not as it was when the pop-up opened, since a
    // signal may have changed it in between.
    if (!chosen || chosen == currentResolution_)
        co_return;

    vidora::showLoading();
    appLog(QStringLiteral("[switchResolution] calling setCurrentResolution: ") + textForm(*chosen));
    const std::optional<UsbDevice> device = currentDevice();
    DevicesManager *manager = devicesManager();
    // Remembered before the switch starts. The switch may raise cameraResolutionChanged, whose
    // handler calls restoreDeviceResolutionIfNeeded; with the old size still remembered, that
    // could send the camera straight back.
    if (device && manager)
        manager->setCameraResolutionFor(device->deviceId, *chosen);

    bool switched = false;
    QString failure;
    // A switch can fail in two ways, by returning false or by throwing. Both end up as text in
    // failure and share the rollback further down.
    try {
        QCoro::Task<bool> switching = controller->setCurrentResolution(*chosen);
        switched = co_await std::move(switching);
        if (!switched)
            failure = QStringLiteral("the switch was dropped");
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The loading display does not belong to this object, so it is taken down even when the screen
    // has gone. Nothing else may be touched then.
    if (!self) {
        vidora::dismissLoading();
        co_return;
    }
    if (switched) {
        appLog(QStringLiteral("[switchResolution] setCurrentResolution done"));
        setCurrentResolution(*chosen);
        vidora::dismissLoading();
        co_return;
    }
    // The camera keeps what it has: that is what the row shows and what the device
    // remembers, so the next opening does not try the failed size again.
    const CameraSession *s = session();
    const std::optional<CameraResolution> actual =
        s ? std::optional<CameraResolution>(s->cameraResolution()) : std::nullopt;
    appLog(QStringLiteral("[switchResolution] setCurrentResolution failed: %1 (camera keeps %2)")
               .arg(failure, resolutionLogText(actual)),
           true);
    manager = devicesManager();
    // The remembered size is rolled back only if it is still the one chosen here; a value stored
    // by someone else during the switch is kept.
    if (actual && device && manager && manager->cameraResolutionFor(device->deviceId) == chosen)
        manager->setCameraResolutionFor(device->deviceId, *actual);
    setCurrentResolution(actual);
    vidora::dismissLoading();
    showFailure(translate(LanguageIntl::fail));
}

QCoro::Task<> SettingController::chooseRecordResolutionTask(QPointer<QQuickItem> anchor)
{
    const QPointer<SettingController> self(this);
    OverlayService *overlay = OverlayService::instance();
    DevicesManager *manager = devicesManager();
    if (!overlay || !manager)
        co_return;
    QCoro::Task<QVariant> popup = overlay->showAttachedPopup(
        anchor.data(), QUrl(QStringLiteral("qrc:/Vidora/RecordSelectionPop.qml")),
        QStringLiteral("RecordSelectionPop"), {{QStringLiteral("current"), int(manager->currentRecord())}});
    const QVariant answer = co_await std::move(popup);
    if (!self)
        co_return;
    const std::optional<RecordResolution> chosen = enumResult(answer, RecordResolution::square1080);
    // Looked up again because the manager may have gone while the pop-up was open.
    manager = devicesManager();
    if (!chosen || !manager)
        co_return;
    manager->setCurrentRecord(*chosen);
    // The record in use changes even without a current device; only the per-device memory needs
    // one.
    if (const std::optional<UsbDevice> device = currentDevice())
        manager->setRecordResolutionFor(device->deviceId, *chosen);
}

void SettingController::onSelectedDeviceChanged()
{
    DevicesManager *manager = devicesManager();
    if (!manager)
        return;
    updateHasCamera();
    const std::optional<UsbDevice> &selected = manager->selectedDevice();
    if (!selected) {
        // Forgetting the id makes the same camera count as new when it is plugged in again, so its
        // resolutions are restored once more.
        lastDeviceId_.clear();
        return;
    }
    if (selected->deviceId == lastDeviceId_)
        return;
    lastDeviceId_ = selected->deviceId;
    // The camera row shows the new camera's resolution from now on, also when the
    // restore below finds nothing to switch.
    updateCurrentResolution();
    restoreDeviceResolution();
    const QString id = selected->deviceId;
    // A saved record wins over the frame's aspect here. Without one, the default is derived as
    // soon as the new camera's frame size is known, or not at all if the wait runs out.
    if (const auto saved = manager->recordResolutionFor(id)) {
        if (*saved != manager->currentRecord())
            manager->setCurrentRecord(*saved);
    } else {
        whenFrameSizeKnown([this] { deriveDefaultRecord(); });
    }
}

void SettingController::deriveDefaultRecord()
{
    DevicesManager *manager = devicesManager();
    const CameraSession *s = session();
    if (!manager || !s)
        return;
    const std::optional<RecordResolution> record = defaultRecordFor(QSize(s->nativeWidth(), s->nativeHeight()));
    // No default for this frame size, or one already in use, ends here, so neither the current
    // record nor the device's memory is written.
    if (!record || *record == manager->currentRecord())
        return;
    manager->setCurrentRecord(*record);
    if (const auto device = currentDevice())
        manager->setRecordResolutionFor(device->deviceId, *record);
}

void SettingController::validate()
{
    DevicesManager *manager = devicesManager();
    CameraSession *s = session();
    if (!manager || !s)
        return;
    const int nw = s->nativeWidth();
    const int nh = s->nativeHeight();
    appLog(QStringLiteral("[validate] nw=%1 nh=%2 currentRecord=%3").arg(nw).arg(nh).arg(textForm(manager->currentRecord())));
    if (nw < 1 || nh < 1) {
        appLog(QStringLiteral("[validate] nativeWidth/Height not ready, waiting..."));
        if (validateWatch_)
            return; // already watching
        // Shared because the lambda updates it from one call to the next. It lets a signal that
        // leaves the width as it was pass without a log line or a check.
        auto lastWidth = std::make_shared<int>(nw);
        validateWatch_ = connect(s, &CameraSession::nativeSizeChanged, this, [this, lastWidth] {
            const CameraSession *current = session();
            if (!current || current->nativeWidth() == *lastWidth)
                return; // a change of the width only
            *lastWidth = current->nativeWidth();
            appLog(QStringLiteral("[validate ever] nativeWidth changed to %1").arg(current->nativeWidth()));
            if (current->nativeWidth() > 0 && current->nativeHeight() > 0) {
                // The watch ends before the check is repeated; with both sizes now positive, that
                // call goes on to the comparison instead of waiting again.
                QObject::disconnect(validateWatch_);
                validateWatch_ = {};
                validate();
            }
        });
        return;
    }
    const QSize record = recordResolutionSize(manager->currentRecord());
    const AspectClass device = aspectClassOf(nw, nh);
    // Aspect classes are compared, not sizes, so a record with other dimensions but the same class
    // is left alone.
    if (aspectClassOf(record.width(), record.height()) == device) {
        appLog(QStringLiteral("[validate] ratio match, no update needed"));
        return;
    }
    appLog(QStringLiteral("[validate] mismatch: device ratio %1 (%2), record %3x%4 (%5), updating")
               .arg(double(nw) / nh, 0, 'f', 4)
               .arg(flagsText(nw, nh))
               .arg(record.width())
               .arg(record.height())
               .arg(flagsText(record.width(), record.height())));
    deriveDefaultRecord();
}

void SettingController::whenFrameSizeKnown(std::function<void()> action)
{
    CameraSession *s = session();
    if (!s)
        return;
    // The action runs inside this call when the sizes are known, so callers must be ready for its
    // effects before the function returns.
    if (s->nativeWidth() >= 1 && s->nativeHeight() >= 1) {
        action();
        return;
    }
    // One watch and one timer (a child, so a closed screen ends both); whichever comes
    // first ends the other. The watch lives on the timer, so deleting the timer ends it.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(s, &CameraSession::nativeSizeChanged, timer, [this, watch, timer, action] {
        const CameraSession *current = session();
        // One known dimension is not enough; the watch stays for the next signal.
        if (!current || current->nativeWidth() <= 0 || current->nativeHeight() <= 0)
            return;
        QObject::disconnect(*watch);
        // Stopped at once because deleteLater only takes effect back in the event loop, and a
        // timeout must not fire in between. Deleting directly would destroy the context object of
        // the slot that is running.
        timer->stop();
        timer->deleteLater();
        action();
    });
    connect(timer, &QTimer::timeout, timer, [watch, timer] {
        QObject::disconnect(*watch);
        timer->deleteLater();
    });
    timer->start(frameSizeWaitMs_);
}

void SettingController::startSwitch(DeviceController &controller, CameraResolution resolution)
{
    startDetached(switchIgnoringResult(controller.setCurrentResolution(resolution)));
}

void SettingController::switchBackTo(DeviceController &controller, CameraResolution remembered, const char *step)
{
    const CameraSession *s = session();
    // Sizes are compared rather than enum values, so two values with the same dimensions do not
    // cause the camera to be reopened.
    if (!s || cameraResolutionSize(s->cameraResolution()) == cameraResolutionSize(remembered))
        return;
    appLog(QStringLiteral("%1 restoring to %2 (current %3)")
               .arg(QLatin1String(step), sizeText(remembered), sizeText(s->cameraResolution())));
    // The row shows the target before the switch has finished, as startSwitch does not wait for
    // it.
    setCurrentResolution(remembered);
    startSwitch(controller, remembered);
}

void SettingController::restoreDeviceResolution()
{
    DevicesManager *manager = devicesManager();
    const CameraSession *s = session();
    const std::optional<UsbDevice> device = currentDevice();
    DeviceController *controller = controllerOf(device);
    if (!manager || !s || !controller)
        return;
    const std::optional<CameraResolution> remembered = manager->cameraResolutionFor(device->deviceId);
    if (!remembered) {
        // applyMaxResolution may run much later, so it takes no device from here and looks up the
        // current one itself.
        whenFrameSizeKnown([this] { applyMaxResolution(); });
        return;
    }
    switchBackTo(*controller, *remembered, "[restoreDeviceResolution]");
}

void SettingController::restoreDeviceResolutionIfNeeded()
{
    DevicesManager *manager = devicesManager();
    const CameraSession *s = session();
    const std::optional<UsbDevice> device = currentDevice();
    DeviceController *controller = controllerOf(device);
    // Unlike restoreDeviceResolution, this leaves a running switch alone: its own size changes
    // lead here and would otherwise start another switch. A device with nothing remembered is left
    // as it is.
    if (!manager || !s || !controller || controller->isSwitching())
        return;
    const std::optional<CameraResolution> remembered = manager->cameraResolutionFor(device->deviceId);
    if (remembered)
        switchBackTo(*controller, *remembered, "[restoreDeviceResolutionIfNeeded]");
}

void SettingController::applyMaxResolution()
{
    DevicesManager *manager = devicesManager();
    const CameraSession *s = session();
    const std::optional<UsbDevice> device = currentDevice();
    DeviceController *controller = controllerOf(device);
    if (!manager || !s || !controller)
        return;
    QList<CameraResolution> offered = controller->supportedResolutions();
    if (offered.isEmpty())
        return;
    // Largest area first, multiplied in 64 bits. 1920x1080 and 1440x1440 both come to 2073600
    // pixels; the stable sort keeps such ties in the order offered, so the first one offered is
    // taken.
    std::stable_sort(offered.begin(), offered.end(), [](CameraResolution a, CameraResolution b) {
        const QSize sa = cameraResolutionSize(a), sb = cameraResolutionSize(b);
        return qint64(sa.width()) * sa.height() > qint64(sb.width()) * sb.height();
    });
    const CameraResolution largest = offered.front();
    if (cameraResolutionSize(largest) == cameraResolutionSize(s->cameraResolution()))
        return;
    appLog(QStringLiteral("[applyMaxResolution] setting max: %1 (current %2)")
               .arg(sizeText(largest), sizeText(s->cameraResolution())));
    setCurrentResolution(largest);
    startSwitch(*controller, largest);
    // Once stored, this size counts as the remembered one, and later restores go through
    // switchBackTo instead of coming here. A camera already at its largest size returned above
    // with nothing stored.
    manager->setCameraResolutionFor(device->deviceId, largest);
}

} // namespace vidora
