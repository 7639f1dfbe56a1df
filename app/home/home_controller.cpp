#include "home_controller.h"

#include "capture/capture_rules.h"
#include "capture/recording_files.h"

#include "capture/camera_resolution.h"
#include "core/app_zone.h"
#include "core/navigator.h"
#include "core/overlay_service.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "localization/localization.h"
#include "devices/camera_session.h"
#include "logging/app_log.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QUrl>

#include <algorithm>
#include <array>
#include <memory>

namespace vidora {

namespace {
constexpr std::array<int, 4> kDelaySeconds{0, 2, 5, 10};
constexpr std::array<const char *, 4> kDelayIcons{
    "assets/png/common/ic_delay_close.png", "assets/png/common/ic_delay_2s.png",
    "assets/png/common/ic_delay_5s.png", "assets/png/common/ic_delay_10s.png"};

// The folder as the user knows it: without a trailing separator, in the platform's form.
QString shownFolder(const QString &folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

bool writableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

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
    onClose();
}

QDateTime HomeController::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

Navigator *HomeController::navigator() const
{
    return navigator_ ? navigator_.data() : Navigator::instance();
}

void HomeController::onInit()
{
    onClose();
    Navigator *nav = navigator();
    // The route this page lives on; a page built outside a mounted navigator is home's.
    homeRoute_ = nav && !nav->currentRoute().isEmpty() ? nav->currentRoute() : routeName(AppRouters::home);
    RouteChangeObserver *routes = routeChanges_ ? routeChanges_.data() : RouteChangeObserver::instance();
    if (routes) {
        watches_.push_back(connect(routes, &RouteChangeObserver::routeChanged, this,
                                   [this](const RouteChangeEvent &event) {
                                       Navigator *n = navigator();
                                       // On a pop the uncovered route is the current one.
                                       const QString current = n ? n->currentRoute()
                                           : event.type == RouteChangeType::pop ? event.previousRoute
                                                                                 : event.route;
                                       setPreviewVisible(current == homeRoute_);
                                   }));
    }
    DevicesManager *manager = devicesManager();
    if (manager) {
        startDetached(manager->queryDevices());
        selectedDeviceId_ = manager->selectedDeviceId();
        watches_.push_back(connect(manager, &DevicesManager::selectedDeviceChanged, this,
                                   &HomeController::onSelectedDeviceChanged));
        CameraSession &session = manager->cameraSession();
        watches_.push_back(
            connect(&session, &CameraSession::nativeSizeChanged, this, &HomeController::previewAspectChanged));
        watches_.push_back(
            connect(&session, &CameraSession::cameraResolutionChanged, this, &HomeController::previewAspectChanged));
        watches_.push_back(
            connect(&session, &CameraSession::previewCameraReady, this, &HomeController::onPreviewCameraReady));
    }
    updateHasCamera();
    Q_EMIT previewAspectChanged();
}

void HomeController::onClose()
{
    stopDelayTimer();
    stopRecordTimer();
    for (const QMetaObject::Connection &watch : watches_)
        disconnect(watch);
    watches_.clear();
}

void HomeController::setPreviewVisible(bool visible)
{
    if (previewVisible_ == visible)
        return;
    previewVisible_ = visible;
    // Leaving the screen ends a countdown: its photo would find no preview of this
    // screen (or take the next screen's). The delay option stays.
    if (!visible && delayRemaining_ > 0) {
        stopDelayTimer();
        setDelayRemaining(0);
    }
    Q_EMIT previewVisibleChanged();
}

void HomeController::onPreviewCameraReady()
{
    // A preview camera starts unzoomed: one of this screen (back from another screen, or
    // reopened at another resolution) gets the zoom the button shows. Another screen's
    // preview keeps its own.
    if (!previewVisible_ || !hasCamera_ || zoomLevel_ == 1)
        return;
    applyZoom(kZoomFactors[zoomLevel_ - 1]);
}

void HomeController::updateHasCamera()
{
    const DevicesManager *manager = devicesManager();
    const std::optional<UsbDevice> selected = manager ? manager->selectedDevice() : std::nullopt;
    setHasCamera(selected &&
                 (selected->deviceType == UsbDeviceType::camera || selected->deviceType == UsbDeviceType::unknown));
}

void HomeController::onSelectedDeviceChanged()
{
    DevicesManager *manager = devicesManager();
    // What the camera was when the device went: its recording is the one to keep.
    const QString cameraId = manager ? manager->currentCameraId() : QString();
    const QString selectedId = manager ? manager->selectedDeviceId() : QString();
    const bool anotherDevice = selectedId != selectedDeviceId_;
    selectedDeviceId_ = selectedId;
    updateHasCamera();
    if (manager && manager->selectedDevice()) {
        // Another camera starts unzoomed: the button says so (no request is sent).
        if (anotherDevice)
            setZoomLevel(1);
        return;
    }
    selectedDeviceVanished(cameraId);
    resetDelay();
    setZoomLevel(1);
}

double HomeController::previewAspect() const
{
    const DevicesManager *manager = devicesManager();
    if (!manager)
        return 4.0 / 3.0;
    const CameraSession &session = const_cast<DevicesManager *>(manager)->cameraSession();
    if (session.nativeWidth() > 0 && session.nativeHeight() > 0)
        return double(session.nativeWidth()) / session.nativeHeight();
    const QSize size = cameraResolutionSize(session.cameraResolution());
    if (size.width() > 0 && size.height() > 0)
        return double(size.width()) / size.height();
    return 4.0 / 3.0;
}

void HomeController::setZoomLevel(int level)
{
    if (zoomLevel_ == level)
        return;
    zoomLevel_ = level;
    Q_EMIT zoomLevelChanged();
}

void HomeController::cycleZoom()
{
    if (!hasCamera_)
        return;
    logDebug("Device", "zoomIn");
    setZoomLevel(zoomLevel_ % 3 + 1);
    applyZoom(kZoomFactors[zoomLevel_ - 1]);
}

void HomeController::applyZoom(double factor)
{
    if (zoomInFlight_) {
        pendingZoom_ = factor;
        return;
    }
    zoomInFlight_ = true;
    pendingZoom_.reset();
    startDetached(sendZoom(factor));
}

namespace {

QCoro::Task<bool> zoomSession(QPointer<DevicesManager> manager, double factor)
{
    co_return manager && manager->cameraSession().setZoom(factor);
}

} // namespace

QCoro::Task<> HomeController::sendZoom(double factor)
{
    const QPointer<HomeController> self(this);
    bool sent = false;
    try {
        QCoro::Task<bool> sending = zoomSender_ ? zoomSender_(factor) : zoomSession(devicesManager(), factor);
        sent = co_await std::move(sending);
    } catch (const std::exception &error) {
        appLog(QStringLiteral("[zoom] failed: ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        appLog(QStringLiteral("[zoom] failed"), true);
    }
    if (!self)
        co_return;
    zoomInFlight_ = false;
    if (!sent) {
        pendingZoom_.reset();
        co_return;
    }
    if (pendingZoom_) {
        const double next = *pendingZoom_;
        applyZoom(next);
    }
}

void HomeController::openSettings()
{
    if (isRecording_) {
        showWarning(translate(LanguageIntl::recordingInProgress));
        return;
    }
    // The home preview goes before the settings screen opens its own.
    setPreviewVisible(false);
    QVariantMap arguments;
    if (const DevicesManager *manager = devicesManager(); manager && manager->selectedDevice()) {
        arguments.insert(QStringLiteral("usbDevice"), QVariant::fromValue(*manager->selectedDevice()));
    }
    if (Navigator *nav = navigator(); nav && !nav->push(routeName(AppRouters::setting), arguments))
        setPreviewVisible(nav->currentRoute() == homeRoute_);
}

void HomeController::openAlbum()
{
    if (isRecording_) {
        showWarning(translate(LanguageIntl::recordingInProgress));
        return;
    }
    Navigator *nav = navigator();
    const QString album = routeName(AppRouters::album);
    if (nav && nav->currentRoute() != album)
        nav->push(album);
}

void HomeController::chooseDevice(QQuickItem *anchor)
{
    startDetached(chooseDeviceTask(anchor));
}

QCoro::Task<> HomeController::chooseDeviceTask(QPointer<QQuickItem> anchor)
{
    const QPointer<HomeController> self(this);
    QPointer<DevicesManager> manager = devicesManager();
    if (!manager)
        co_return;
    if (manager->devices().empty()) {
        QCoro::Task<bool> dialog = showConfirmDialog(false, translate(LanguageIntl::pleaseInsertDevice));
        co_await std::move(dialog);
        co_return;
    }
    OverlayService *overlay = OverlayService::instance();
    if (!overlay)
        co_return;
    QCoro::Task<QVariant> popup = overlay->showAttachedPopup(
        anchor.data(), QUrl(QStringLiteral("qrc:/Vidora/DeviceSelectionPop.qml")), QStringLiteral("DeviceSelectionPop"),
        {{QStringLiteral("selectedDeviceId"), manager->selectedDeviceId()}});
    const QVariant answer = co_await std::move(popup);
    // The page may have closed, or the device gone, while the pop-up was open.
    if (!self || !manager || !answer.isValid())
        co_return;
    const QString chosenId = answer.toString();
    const auto &devices = manager->devices();
    const auto chosen = std::find_if(devices.begin(), devices.end(),
                                     [&](const UsbDevice &device) { return device.deviceId == chosenId; });
    // The pop-up asks the USB monitor itself and may list a camera plugged in so recently
    // that the manager has not listed it yet: the manager lists it when it selects it.
    UsbDevice device;
    if (chosen != devices.end())
        device = *chosen;
    else
        device.deviceId = chosenId;
    // The camera shown already: it keeps its picture, and the zoom button with it.
    if (device.deviceId == manager->selectedDeviceId())
        co_return;
    if (isRecording_) {
        // The recording belongs to the camera being left: stopped and saved first.
        appLog(QStringLiteral("[chooseDevice] stopping the recording before switching to ") + device.deviceId);
        QCoro::Task<> stopping = stopRecording();
        co_await std::move(stopping);
        if (!self || !manager)
            co_return;
    }
    // The zoom goes back to 1X when the selection moves to the new camera (see
    // onSelectedDeviceChanged), not before: a choice that cannot be made leaves the
    // camera shown, zoomed as its button says.
    QCoro::Task<> selecting = manager->selectDevice(device);
    co_await std::move(selecting);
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
    if (!hasCamera_)
        return;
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
        delayTimer_.release()->deleteLater();
    }
    startDetached(takePhotoAction());
}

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
    takingPhoto_ = true;
    // The page (and this controller) may close while the photo is taken.
    const QPointer<HomeController> self(this);
    const auto clearFlag = [&self] {
        if (self)
            self->takingPhoto_ = false;
    };
    try {
        const QPointer<DevicesManager> manager = devicesManager();
        if (!manager || !manager->selectedDevice()) {
            showFailure(translate(LanguageIntl::deviceNotConnected));
            clearFlag();
            co_return;
        }
        const QString path = manager->saveDirectory() + QStringLiteral("Photo_") + capture::captureTimestamp(now()) +
                             QStringLiteral(".png");
        DeviceController &controller = manager->controllerFor(manager->selectedDevice()->deviceId);
        QCoro::Task<bool> taking = controller.takePicture(path);
        const bool taken = co_await std::move(taking);
        if (taken)
            showSuccess(translate(LanguageIntl::success));
        else if (self)
            showFailure(failureText(manager ? manager->saveDirectory() : QString()));
        else
            showFailure(translate(LanguageIntl::fail));
        // The notification first, then the album button's thumbnail.
        if (manager)
            co_await manager->refreshLatestMedia();
    } catch (...) {
        clearFlag();
        throw;
    }
    clearFlag();
}

} // namespace vidora

namespace vidora {

void HomeController::setRecordSeconds(int seconds)
{
    if (recordSeconds_ == seconds)
        return;
    recordSeconds_ = seconds;
    Q_EMIT recordSecondsChanged();
}

void HomeController::stopRecordTimer()
{
    if (recordTimer_) {
        recordTimer_->stop();
        // Deleted later: this may run inside the timer's own signal.
        recordTimer_.release()->deleteLater();
    }
}

void HomeController::onRecordTick()
{
    setRecordSeconds(recordSeconds_ + 1);
    if (recordSeconds_ < kMaxRecordSeconds)
        return;
    stopRecordTimer();
    if (auto *overlay = OverlayService::instance())
        overlay->showBanner(translate(LanguageIntl::prompt), translate(LanguageIntl::maxRecordingDurationReached), 2000);
    startDetached(stopRecording());
}

void HomeController::toggleRecording()
{
    if (isRecording_)
        startDetached(stopRecording());
    else
        startDetached(startRecording());
}

void HomeController::watchRecording(DevicesManager *manager)
{
    disconnect(interruptedWatch_);
    interruptedWatch_ = connect(&manager->cameraSession(), &CameraSession::recordingInterrupted, this,
                                &HomeController::onRecordingInterrupted);
}

QCoro::Task<> HomeController::startRecording()
{
    if (delayRemaining_ >= 1) {
        showWarning(translate(LanguageIntl::delayInProgress));
        co_return;
    }
    if (!hasCamera_) {
        showWarning(translate(LanguageIntl::deviceNotConnected));
        co_return;
    }
    if (isRecording_ || stopping_)
        co_return;
    stopRecordTimer();
    const QPointer<DevicesManager> manager = devicesManager();
    if (!manager || !manager->selectedDevice()) {
        showFailure(translate(LanguageIntl::deviceNotConnected));
        co_return;
    }
    const QString folder = manager->saveDirectory();
    if (folder.isEmpty()) {
        appLog(QStringLiteral("Recording refused: the media folder is not known yet"));
        showFailure(translate(LanguageIntl::fail));
        co_return;
    }
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        appLog(QStringLiteral("Recreated save directory: ") + folder);
    }
    // A recording that would fill the disk within moments is refused at once.
    const QString staging = manager->cameraSession().stagingPath();
    if (const std::optional<QString> refusal = lowSpaceText(folder, staging, QStringLiteral("Recording refused"))) {
        showFailure(*refusal);
        co_return;
    }
    setRecording(true);
    setRecordSeconds(0);
    recordTimer_ = std::make_unique<QTimer>();
    recordTimer_->setInterval(recordTickMs_);
    connect(recordTimer_.get(), &QTimer::timeout, this, &HomeController::onRecordTick);
    recordTimer_->start();
    // A name taken already (two recordings within one second) gets the next free one.
    const QString path =
        capture::unusedPath(folder + QStringLiteral("Video_") + capture::captureTimestamp(now()) + QStringLiteral(".mp4"));
    watchRecording(manager);
    const QPointer<HomeController> self(this);
    bool started = false;
    try {
        DeviceController &controller = manager->controllerFor(manager->selectedDevice()->deviceId);
        QCoro::Task<bool> starting = controller.startRecording(path);
        started = co_await std::move(starting);
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error starting recording: ") + QString::fromUtf8(e.what()));
    }
    if (started || !self)
        co_return;
    stopRecordTimer();
    setRecording(false);
    setRecordSeconds(0);
    disconnect(interruptedWatch_);
    showFailure(failureText(folder));
}

QCoro::Task<> HomeController::stopRecording()
{
    if (stopping_) {
        appLog(QStringLiteral("stopRecording already in progress, skipping"));
        co_return;
    }
    stopping_ = true;
    const QPointer<HomeController> self(this);
    const auto finish = [&self] {
        if (!self)
            return;
        self->stopping_ = false;
        disconnect(self->interruptedWatch_);
    };
    const QPointer<DevicesManager> manager = devicesManager();
    if (!manager || !manager->selectedDevice()) {
        setRecording(false);
        stopRecordTimer();
        finish();
        co_return;
    }
    setRecording(false);
    stopRecordTimer();
    // The overlay's value only rises: a step that starts again from its own zero does
    // not move the ring back.
    showSaveProgress(0.0);
    // One high-water mark for every copy the steps make of the callback.
    auto progress = [shown = std::make_shared<double>(0.0)](double value) {
        if (!(value > *shown))
            return;
        *shown = value;
        if (auto *overlay = OverlayService::instance())
            overlay->setSaveProgress(value);
    };
    // Whether the saving left the video at the camera's size (no ffmpeg for the record
    // resolution's step): the user is told so in place of the success.
    const auto atCameraSize = std::make_shared<bool>(false);
    const QMetaObject::Connection sizeWatch = connect(manager.data(), &DevicesManager::keptAtCameraSize, this,
                                                      [atCameraSize](const QString &) { *atCameraSize = true; });
    const QString folder = manager->saveDirectory();
    try {
        DeviceController &controller = manager->controllerFor(manager->selectedDevice()->deviceId);
        QCoro::Task<bool> stopping = controller.stopRecording(std::move(progress));
        const bool saved = co_await std::move(stopping);
        disconnect(sizeWatch);
        closeDialog(DialogTags::saveProgress);
        if (saved) {
            if (manager)
                co_await manager->refreshLatestMedia();
            if (*atCameraSize)
                showWarning(translate(LanguageIntl::savedAtCameraSize));
            else
                showSuccess(translate(LanguageIntl::success));
        } else {
            showFailure(self ? failureText(folder) : translate(LanguageIntl::fail));
        }
    } catch (...) {
        disconnect(sizeWatch);
        closeDialog(DialogTags::saveProgress);
        finish();
        throw;
    }
    finish();
}

void HomeController::selectedDeviceVanished(const QString &cameraId)
{
    if (cameraFailureTimer_ && cameraFailureTimer_->isActive()) {
        // The camera's failure was its removal: its recording is kept, nothing is told.
        cameraFailureTimer_->stop();
        appLog(QStringLiteral("The camera was unplugged during the recording; what it recorded is kept"));
    }
    if (!isRecording_)
        return;
    setRecording(false);
    stopRecordTimer();
    DevicesManager *manager = devicesManager();
    if (!manager || cameraId.isEmpty())
        return;
    // What was recorded is kept under the recording's name; the album button shows it.
    const QPointer<DevicesManager> guard(manager);
    startDetached([](QPointer<DevicesManager> devices) -> QCoro::Task<> {
        if (!devices)
            co_return;
        CameraSession &session = devices->cameraSession();
        QCoro::Task<std::optional<QString>> stopping = session.stopRecording();
        std::optional<QString> kept = co_await std::move(stopping);
        if (!kept) {
            QCoro::Task<std::optional<QString>> keeping = session.keepStagedRecording();
            kept = co_await std::move(keeping);
        }
        if (kept && devices)
            co_await devices->refreshLatestMedia();
    }(guard));
}

void HomeController::onRecordingInterrupted(const QString &reason, const QString &savedFile, RecordingEnd end)
{
    DevicesManager *manager = devicesManager();
    if (isRecording_ && !stopping_) {
        setRecording(false);
        stopRecordTimer();
        appLog(QStringLiteral("Recording interrupted: ") +
               (reason.isEmpty() ? QStringLiteral("the camera was closed") : reason) +
               (savedFile.isEmpty() ? QStringLiteral("; nothing could be kept") : QStringLiteral("; kept ") + savedFile));
        if (end == RecordingEnd::writeFailed) {
            // A full disk is the common cause: said so when the room is gone.
            const QString folder = manager ? manager->saveDirectory() : QString();
            const QString staging = manager ? manager->cameraSession().stagingPath() : QString();
            const std::optional<QString> noRoom = lowSpaceText(folder, staging, QStringLiteral("Recording ended"));
            showFailure(noRoom.value_or(translate(LanguageIntl::fail)));
        } else {
            // The camera went with the recording. A camera pulled out reports its failure
            // (or is closed) before its USB removal reaches the selection, and that removal
            // ends the recording quietly: the failure is told only when the device is still
            // selected a moment later.
            if (!cameraFailureTimer_) {
                cameraFailureTimer_ = std::make_unique<QTimer>();
                cameraFailureTimer_->setSingleShot(true);
                connect(cameraFailureTimer_.get(), &QTimer::timeout, this, [this] {
                    const DevicesManager *devices = devicesManager();
                    showFailure(failureText(devices ? devices->saveDirectory() : QString()));
                });
            }
            cameraFailureTimer_->start(kCameraGoneWaitMs);
        }
    }
    disconnect(interruptedWatch_);
    if (!savedFile.isEmpty() && manager)
        startDetached(manager->refreshLatestMedia());
}

std::optional<QString> HomeController::lowSpaceText(const QString &folder, const QString &staging,
                                                    const QString &logAs) const
{
    for (const QString &place : {folder, staging}) {
        if (place.isEmpty())
            continue;
        const qint64 free = freeSpace_ ? freeSpace_(place) : capture::freeBytesAt(place);
        if (free >= 0 && free < kMinFreeBytes) {
            const qint64 megabytes = free / (1024 * 1024);
            appLog(logAs + QStringLiteral(": only %1 MB free on the disk of %2").arg(megabytes).arg(place));
            // The staging file is named by its folder.
            const QString shown = place == folder ? folder : QFileInfo(place).absolutePath();
            return translate(LanguageIntl::noRoomToRecord).arg(QString::number(megabytes), shownFolder(shown));
        }
    }
    return std::nullopt;
}

QString HomeController::failureText(const QString &folder) const
{
    if (!folder.isEmpty() && !writableFolder(folder))
        return translate(LanguageIntl::mediaFolderNotWritable).arg(shownFolder(folder));
    DevicesManager *manager = devicesManager();
    if (manager) {
        const camera::CameraOwner &owner = manager->cameraSession().cameraOwner();
        const std::optional<camera::CameraError> error = owner.error();
        if (error && owner.cameraId() == manager->currentCameraId()) {
            if (error->code == camera::CameraErrorCode::busy)
                return translate(LanguageIntl::cameraInUse);
            if (error->code == camera::CameraErrorCode::gone)
                return translate(LanguageIntl::cameraGone);
        }
    }
    return translate(LanguageIntl::fail);
}

} // namespace vidora
