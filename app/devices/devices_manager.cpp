#include "devices_manager.h"

#include "camera_session.h"
#include "usb_device_channel.h"
#include "usb_device_service.h"

#include "capture/post_processing.h"
#include "capture/recording_files.h"
#include "core/app_zone.h"
#include "logging/app_log.h"
#include "platform/window_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace vidora {

namespace {

} // namespace

// ---- DeviceController ----

DeviceController::DeviceController(UsbDevice device, UsbDeviceService &service, QObject *parent)
    : QObject(parent)
    , device_(std::move(device))
    , service_(service)
{
}

void DeviceController::setCameraId(const QString &id)
{
    if (cameraId_ == id)
        return;
    cameraId_ = id;
    Q_EMIT cameraIdChanged();
}

QCoro::Task<QString> DeviceController::connect()
{
    // The listing may wait for seconds, and the device can be unplugged and this
    // controller deleted meanwhile: what the rest needs is copied, and `this` is used
    // again only while `self` says it lives.
    const UsbDevice device = device_;
    CameraSession &session = service_.cameraSession();
    const QPointer<DeviceController> self(this);
    try {
        if (device.deviceType != UsbDeviceType::camera && device.deviceType != UsbDeviceType::unknown)
            co_return QString();
        const std::optional<QString> id = co_await session.convertToUvcCamera(device);
        if (!id) {
            appLog(QStringLiteral("Failed to convert to UVC camera: ") + device.deviceId);
            co_return QString();
        }
        if (self)
            self->setCameraId(*id);
        co_return *id;
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error opening device: ") + QString::fromUtf8(e.what()));
    }
    co_return QString();
}

QCoro::Task<bool> DeviceController::close()
{
    const UsbDevice device = device_;
    const QPointer<DeviceController> self(this);
    const std::optional<bool> answer = co_await service_.closeDevice(device);
    if (answer.value_or(false)) {
        if (self)
            self->setCameraId(QString());
    } else {
        appLog(QStringLiteral("Failed to close device: ") + device.deviceId);
    }
    co_return answer.value_or(false);
}

QCoro::Task<bool> DeviceController::takePicture(QString path)
{
    // The session outlives its controllers: nothing of `this` is needed after the wait.
    CameraSession &session = service_.cameraSession();
    const std::optional<CameraResolution> chosen = chosenResolution_ ? chosenResolution_() : std::nullopt;
    QSize target = chosen ? cameraResolutionSize(*chosen) : QSize();
    if (target.width() < 1 || target.height() < 1)
        target = cameraResolutionSize(session.cameraResolution());
    try {
        const std::optional<QString> file = co_await session.takePicture(std::move(path), target.width(), target.height());
        appLog(QStringLiteral("Picture taken: %1 (%2x%3)")
                   .arg(file.value_or(QStringLiteral("Failed to take picture")))
                   .arg(target.width())
                   .arg(target.height()));
        co_return file.has_value();
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error taking picture: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QList<CameraResolution> DeviceController::supportedResolutions() const
{
    const CameraSession &session = service_.cameraSession();
    return supportedResolutionsFor(QSize(session.nativeWidth(), session.nativeHeight()),
                                   session.modeSizes(cameraId_));
}

QCoro::Task<> DeviceController::defaultSleep(int milliseconds)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
}

QCoro::Task<> DeviceController::sleep(int milliseconds)
{
    if (sleeper_)
        return sleeper_(milliseconds);
    return defaultSleep(milliseconds);
}

void DeviceController::setSwitching(bool switching)
{
    if (switching_ == switching)
        return;
    switching_ = switching;
    Q_EMIT switchingChanged();
}

QCoro::Task<bool> DeviceController::setCurrentResolution(CameraResolution resolution)
{
    // The device can be unplugged during any of the waits below, and this controller
    // deleted with it: the waits use a copy of the sleeper, and after each one `this` is
    // used again only while `self` says it lives. A switch whose device went away pushes
    // nothing into the session (which now serves another camera, or none).
    const QPointer<DeviceController> self(this);
    const Sleeper sleeper = sleeper_ ? sleeper_ : Sleeper(defaultSleep);
    if (switching_) {
        appLog(QStringLiteral("[setCurrentResolution] already switching, waiting..."));
        for (int poll = 0; poll < 20 && self && self->switching_; ++poll) {
            QCoro::Task<> waiting = sleeper(100);
            co_await std::move(waiting);
        }
        if (!self)
            co_return false;
        if (switching_) {
            appLog(QStringLiteral("[setCurrentResolution] timeout waiting, skipping"));
            co_return false;
        }
    }
    setSwitching(true);
    CameraSession &session = service_.cameraSession();
    const QString deviceId = device_.deviceId;
    const auto sizeText = [](CameraResolution r) {
        const QSize size = cameraResolutionSize(r);
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };
    const auto gone = [&] {
        appLog(QStringLiteral("[setCurrentResolution] %1 went away during the switch").arg(deviceId));
        return false;
    };
    try {
        appLog(QStringLiteral("[setCurrentResolution] setting resolution: ") + sizeText(resolution));
        QCoro::Task<> before = sleeper(150);
        co_await std::move(before);
        if (!self)
            co_return gone();
        session.setCameraResolution(resolution);
        appLog(QStringLiteral("[setCurrentResolution] done, current: ") + sizeText(session.cameraResolution()));
        QCoro::Task<> after = sleeper(500);
        co_await std::move(after);
        if (!self)
            co_return gone();
    } catch (...) {
        if (self)
            self->setSwitching(false);
        throw;
    }
    setSwitching(false);
    co_return true;
}

namespace {

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Whether the camera may write the staging file after the clean-up.
enum class BeforeRecording { no, yes };

// What was left of interrupted recordings (the staging file and the files set aside from
// it) goes to the media folder; an empty staging file is deleted. Before a recording, a
// staging file that still holds video is set aside, so the camera never writes over it.
// Runs on the thread pool (a move across disks copies); each outcome is logged: a
// recovery always, a deletion with `deletedLine` (when given), a failure after
// `failedPrefix`. Answers the outcomes, the last one the staging file's set-aside (when
// it was tried).
QCoro::Task<QList<capture::StagingOutcome>> cleanUpStaging(QString staging, QString folder, QString deletedLine,
                                                           QString failedPrefix,
                                                           BeforeRecording before = BeforeRecording::no)
{
    QFuture<QList<capture::StagingOutcome>> cleaning = QtConcurrent::run([staging, folder, before] {
        QList<capture::StagingOutcome> outcomes = capture::recoverStagedRecordings(staging, folder);
        if (before == BeforeRecording::yes && QFileInfo(staging).size() > 0) {
            capture::StagingOutcome aside;
            try {
                aside.path = capture::setAsideStagingFile(staging);
                aside.kind = capture::StagingOutcome::setAside;
            } catch (const std::exception &e) {
                aside.kind = capture::StagingOutcome::failed;
                aside.error = QString::fromUtf8(e.what());
            }
            outcomes << aside;
        }
        return outcomes;
    });
    const QList<capture::StagingOutcome> outcomes = co_await cleaning;
    for (const capture::StagingOutcome &outcome : outcomes) {
        if (outcome.kind == capture::StagingOutcome::recovered)
            appLog(QStringLiteral("Recovered an interrupted recording from output.mp4: ") + outcome.path);
        else if (outcome.kind == capture::StagingOutcome::deleted && !deletedLine.isEmpty())
            appLog(deletedLine);
        else if (outcome.kind == capture::StagingOutcome::setAside)
            appLog(QStringLiteral("output.mp4 holds a recording that cannot be recovered now; set aside for the next "
                                  "recovery as ") +
                   outcome.path);
        else if (outcome.kind == capture::StagingOutcome::failed)
            appLog(failedPrefix + outcome.error);
    }
    co_return outcomes;
}

} // namespace

QCoro::Task<bool> DeviceController::startRecording(QString path)
{
    CameraSession &session = service_.cameraSession();
    const QPointer<DeviceController> self(this);
    try {
        const QString staging = session.stagingPath();
        appLog(QStringLiteral("Checking for stale output.mp4 at: ") + staging);
        QCoro::Task<QList<capture::StagingOutcome>> cleaning =
            cleanUpStaging(staging, QFileInfo(path).absolutePath() + QLatin1Char('/'),
                           QStringLiteral("Cleaned up stale output.mp4 before recording"),
                           QStringLiteral("Warning: could not clean up output.mp4: "), BeforeRecording::yes);
        const QList<capture::StagingOutcome> stale = co_await std::move(cleaning);
        for (const capture::StagingOutcome &outcome : stale) {
            if (outcome.kind == capture::StagingOutcome::recovered && self)
                Q_EMIT self->mediaAdded(outcome.path);
        }
        if (!self)
            co_return false;
        // The camera would write over it: a recording that can be neither recovered nor
        // set aside keeps the staging file, and no new recording starts.
        if (QFileInfo(staging).size() > 0) {
            appLog(QStringLiteral("[startRecording] output.mp4 holds an earlier recording that can be neither recovered "
                                  "nor set aside; the recording does not start"));
            co_return false;
        }
        resolutionBeforeRecording_ = session.cameraResolution();
        appLog(QStringLiteral("[startRecording] macOS: skipping resolution switch (handled by post-processing: compress + crop)"));
        const QSize size = cameraResolutionSize(session.cameraResolution());
        QCoro::Task<bool> starting = session.startRecording(
            path, size.width(), size.height(),
            [](const QString &error) { appLog(QStringLiteral("Recording error: ") + error); }, [](const QString &) {},
            recordReader_ ? recordReader_() : std::nullopt);
        const bool started = co_await std::move(starting);
        appLog(QStringLiteral("Recording started: ") + (started ? QStringLiteral("true") : QStringLiteral("false")));
        if (!started && self) {
            appLog(QStringLiteral("[startRecording] recording failed to start, restoring original resolution"));
            co_await self->restoreResolution();
        }
        co_return started;
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error starting recording: ") + QString::fromUtf8(e.what()));
    }
    if (self)
        co_await self->restoreResolution();
    co_return false;
}

QCoro::Task<> DeviceController::restoreResolution()
{
    if (!resolutionBeforeRecording_)
        co_return;
    const CameraResolution remembered = *resolutionBeforeRecording_;
    resolutionBeforeRecording_.reset();
    CameraSession &session = service_.cameraSession();
    try {
        const QSize current = cameraResolutionSize(session.cameraResolution());
        const QSize wanted = cameraResolutionSize(remembered);
        if (current != wanted) {
            appLog(QStringLiteral("[restoreResolution] restoring camera resolution from ") + sizeText(current) +
                   QStringLiteral(" to ") + sizeText(wanted));
            session.setCameraResolution(remembered);
            QCoro::Task<> settling = sleep(500);
            co_await std::move(settling);
        }
    } catch (const std::exception &e) {
        appLog(QStringLiteral("[restoreResolution] failed to restore camera resolution: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<QString>> DeviceController::startAndStopOnce(QString target, int settleMs)
{
    CameraSession &session = service_.cameraSession();
    const QPointer<DeviceController> self(this);
    // Read now: the controller may be gone after the wait.
    const std::optional<RecordResolution> record = recordReader_ ? recordReader_() : std::nullopt;
    QCoro::Task<> settling = sleep(settleMs);
    co_await std::move(settling);
    const QSize size = cameraResolutionSize(session.cameraResolution());
    QCoro::Task<bool> starting = session.startRecording(
        target, size.width(), size.height(),
        [](const QString &error) { appLog(QStringLiteral("Recording error: ") + error); }, [](const QString &) {},
        record);
    if (!co_await std::move(starting) || !self)
        co_return std::nullopt;
    QCoro::Task<> recording = self->sleep(2000);
    co_await std::move(recording);
    QCoro::Task<std::optional<QString>> stopping = session.stopRecording();
    co_return co_await std::move(stopping);
}

QCoro::Task<std::optional<QString>> DeviceController::restartAndStop(QString target)
{
    CameraSession &session = service_.cameraSession();
    const QPointer<DeviceController> self(this);
    appLog(QStringLiteral("[stopRecording] AVAssetWriter failed, retrying once..."));
    QFile::remove(session.stagingPath());
    QCoro::Task<std::optional<QString>> retry = startAndStopOnce(target, 300);
    std::optional<QString> file = co_await std::move(retry);
    if (file || !self)
        co_return file;
    appLog(QStringLiteral("[stopRecording] both attempts failed, resetting camera session and retrying..."));
    session.raiseViewGeneration();
    QCoro::Task<std::optional<QString>> last = self->startAndStopOnce(target, 1500);
    file = co_await std::move(last);
    if (file)
        appLog(QStringLiteral("[stopRecording] third attempt succeeded after session reset"));
    co_return file;
}

QCoro::Task<bool> DeviceController::stopRecording(std::function<void(double)> progress)
{
    // The device can be unplugged while the file is finished, and this controller deleted
    // with it: what the saving needs is taken now, so the recording is still brought to
    // the record resolution. Only the restarts and the resolution need the controller.
    CameraSession &session = service_.cameraSession();
    const QPointer<DeviceController> self(this);
    const PostProcessor postProcessor = postProcessor_;
    const std::function<std::optional<RecordResolution>()> recordReader = recordReader_;
    const std::optional<QString> target = session.recordingPath;
    const QString staging = session.stagingPath();
    const QString folder = target ? QFileInfo(*target).absolutePath() + QLatin1Char('/') : QString();
    bool result = false;
    try {
        QCoro::Task<std::optional<QString>> stopping = session.stopRecording();
        std::optional<QString> file = co_await std::move(stopping);
        bool usersRecording = true;
        if (!file && target) {
            // The camera's file holds the recording up to the failed stop: that is the
            // user's video.
            QCoro::Task<std::optional<QString>> keeping = session.keepStagedRecording();
            file = co_await std::move(keeping);
        }
        if (!file && target && QFileInfo(staging).size() > 0) {
            // Restarting would overwrite it: the recording stays there and is recovered
            // at the next start.
            appLog(QStringLiteral("[stopRecording] output.mp4 cannot be moved; it is kept for recovery"));
        } else if (!file && target && self) {
            QCoro::Task<std::optional<QString>> restarting = self->restartAndStop(*target);
            file = co_await std::move(restarting);
            if (file) {
                // A clip recorded after the loss is not the user's recording.
                appLog(QStringLiteral("[stopRecording] the recording was lost; the clip of the restart is not kept: ") + *file);
                QFile::remove(*file);
                file.reset();
                usersRecording = false;
            }
            // The restarts began with an empty staging file: what a restart whose stop
            // failed left there is its clip, not a recording for the clean-up to recover.
            if (QFileInfo(staging).size() > 0) {
                appLog(QStringLiteral("[stopRecording] the clip a restart left in output.mp4 is not kept"));
                QFile::remove(staging);
            }
        }
        const std::optional<RecordResolution> record = recordReader ? recordReader() : std::nullopt;
        appLog(QStringLiteral("Recording stopped: ") + file.value_or(QStringLiteral("Failed to stop recording")));
        appLog(QStringLiteral("Current record resolution: ") + (record ? textForm(*record) : QStringLiteral("null")));
        if (file && usersRecording) {
            if (postProcessor) {
                QCoro::Task<> processing = postProcessor(*file, progress);
                co_await std::move(processing);
            }
            result = QFileInfo::exists(*file);
        }
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error stopping recording: ") + QString::fromUtf8(e.what()));
        result = false;
    }
    if (self)
        co_await self->restoreResolution();
    // Nothing is deleted that holds video: a non-empty staging file is kept as a
    // recovered recording.
    QCoro::Task<QList<capture::StagingOutcome>> cleaning =
        cleanUpStaging(staging, folder, QStringLiteral("Cleaned up output.mp4 after recording"),
                       QStringLiteral("Warning: could not clean up output.mp4: "));
    co_await std::move(cleaning);
    co_return result;
}

void DeviceController::dropCamera()
{
    if (cameraId_.isEmpty())
        return;
    service_.cameraSession().forgetMapping(device_.deviceId, cameraId_);
    setCameraId(QString());
}

// ---- DevicesManager ----

DevicesManager::DevicesManager(UsbDeviceService &service, QObject *parent)
    : QObject(parent)
    , service_(service)
    , sleeper_([](int ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); })
{
    // The port label depends on the selection and on the other cameras listed.
    connect(this, &DevicesManager::selectedDeviceChanged, this, &DevicesManager::selectedDevicePortChanged);
    connect(this, &DevicesManager::devicesChanged, this, &DevicesManager::selectedDevicePortChanged);
}

DevicesManager::~DevicesManager() = default;

CameraSession &DevicesManager::cameraSession()
{
    return service_.cameraSession();
}

void DevicesManager::onInit()
{
    if (windowManager_) {
        QObject::connect(windowManager_, &WindowManager::closeRequested, this, &DevicesManager::handleCloseRequest);
        windowManager_->setPreventClose(true);
    }
    service_.setRequiredDevices({RequiredDevice{0, 0}});
    service_.channel().addUsbEventListener([this](const channel::Value &event) { onUsbEvent(event); });
    startDetached(queryDevices());
    startDetached(prepareSaveDirectory());
}

void DevicesManager::setSelected(std::optional<UsbDevice> device)
{
    if (device == selectedDevice_)
        return;
    selectedDevice_ = std::move(device);
    Q_EMIT selectedDeviceChanged();
}

void DevicesManager::setCurrentCameraId(const QString &id)
{
    if (id == currentCameraId_)
        return;
    currentCameraId_ = id;
    Q_EMIT currentCameraIdChanged();
}

void DevicesManager::setCurrentRecord(RecordResolution record)
{
    if (record == currentRecord_)
        return;
    currentRecord_ = record;
    Q_EMIT currentRecordChanged();
}

DeviceController &DevicesManager::ensureController(const UsbDevice &device)
{
    auto it = controllers_.find(device.deviceId);
    if (it == controllers_.end()) {
        it = controllers_.emplace(device.deviceId, std::make_unique<DeviceController>(device, service_)).first;
        // The manager owns its controllers, so it outlives this lookup.
        it->second->setChosenResolution([this, id = device.deviceId] { return cameraResolutionFor(id); });
        it->second->setSleeper([this](int ms) { return sleeper_(ms); });
        connect(it->second.get(), &DeviceController::switchingChanged, this,
                [this, id = device.deviceId] { Q_EMIT switchingChanged(id); });
        it->second->setPostProcessor([this](QString file, std::function<void(double)> progress) -> QCoro::Task<> {
            if (postProcessor_)
                return postProcessor_(std::move(file), std::move(progress));
            capture::PostProcessingEnvironment environment;
            environment.recordResolution = [this]() -> std::optional<RecordResolution> { return currentRecord_; };
            environment.ffmpegMissing = [self = QPointer<DevicesManager>(this), file] {
                if (self)
                    Q_EMIT self->keptAtCameraSize(file);
            };
            environment.recordedAt = service_.cameraSession().recordedAt();
            return capture::postProcessRecording(std::move(file), std::move(progress), std::move(environment));
        });
        it->second->setRecordReader([this]() -> std::optional<RecordResolution> { return currentRecord_; });
        connect(it->second.get(), &DeviceController::mediaAdded, this, [this] { startDetached(refreshLatestMedia()); });
    }
    return *it->second;
}

DeviceController &DevicesManager::controllerFor(const QString &deviceId)
{
    auto listed = std::find_if(devices_.begin(), devices_.end(), [&](const UsbDevice &d) { return d.deviceId == deviceId; });
    if (listed == devices_.end())
        throw std::runtime_error(("DeviceController not found for deviceId: " + deviceId).toStdString());
    return ensureController(*listed);
}

QCoro::Task<> DevicesManager::queryDevices()
{
    const QPointer<DevicesManager> self(this);
    try {
        const std::optional<std::vector<UsbDevice>> cameras = co_await service_.getCameraDevices();
        if (!self)
            co_return;
        devices_ = cameras.value_or(std::vector<UsbDevice>());
        Q_EMIT devicesChanged();
        for (const UsbDevice &d : devices_)
            ensureController(d);
        const bool stale = !selectedDevice_ ||
                           std::none_of(devices_.begin(), devices_.end(),
                                        [&](const UsbDevice &d) { return d.deviceId == selectedDevice_->deviceId; });
        if (!devices_.empty() && stale) {
            cameraSession().setNativeSize(0, 0);
            const UsbDevice first = devices_.front();
            setSelected(first);
            co_await openDevice(first);
            if (!self)
                co_return;
        }
        Q_EMIT updated();
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error querying USB devices: ") + QString::fromUtf8(e.what()));
    }
}

void DevicesManager::onUsbEvent(const channel::Value &value)
{
    try {
        const UsbEvent event = UsbEvent::fromValue(value);
        appLog(QStringLiteral("USB Event received: %1 for device %2").arg(textForm(event.type), event.deviceId));
        if (event.type == UsbEventType::deviceRemoved) {
            auto it = std::find_if(devices_.begin(), devices_.end(),
                                   [&](const UsbDevice &d) { return d.deviceId == event.deviceId; });
            if (it != devices_.end())
                startDetached(closeDevice(*it, true));
        }
        startDetached(queryDevices());
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error processing USB event: ") + QString::fromUtf8(e.what()));
    }
}

bool DevicesManager::isCurrentTarget(const QString &deviceId) const
{
    return (selectedDevice_ && selectedDevice_->deviceId == deviceId) || openingDeviceId_ == deviceId;
}

bool DevicesManager::isSuperseded(quint64 generation, const QString &deviceId) const
{
    return generation != generation_ ||
           std::none_of(devices_.begin(), devices_.end(), [&](const UsbDevice &d) { return d.deviceId == deviceId; });
}

std::optional<UsbDevice> DevicesManager::listedDevice(const QString &deviceId) const
{
    const auto listed =
        std::find_if(devices_.begin(), devices_.end(), [&](const UsbDevice &d) { return d.deviceId == deviceId; });
    return listed == devices_.end() ? std::nullopt : std::optional<UsbDevice>(*listed);
}

QCoro::Task<> DevicesManager::selectDevice(UsbDevice device)
{
    if (selectedDevice_ && selectedDevice_->deviceId == device.deviceId)
        co_return;
    const QPointer<DevicesManager> self(this);
    if (!listedDevice(device.deviceId)) {
        // Chosen from a list of its own (the device pop-up asks the USB monitor), the
        // device may have been plugged in so recently that its event has not been handled
        // yet: the list is brought up to date first. A device the monitor no longer has
        // leaves the selection (and its camera) alone.
        co_await queryDevices();
        if (!self)
            co_return;
        const std::optional<UsbDevice> listed = listedDevice(device.deviceId);
        if (!listed) {
            appLog(QStringLiteral("[DevicesManager] %1 is not connected; the selection stays").arg(device.deviceId));
            co_return;
        }
        device = *listed;
        if (selectedDevice_ && selectedDevice_->deviceId == device.deviceId)
            co_return;
    }
    const quint64 generation = ++generation_;
    if (selectedDevice_)
        co_await cameraSession().releaseCamera(selectedDevice_->deviceId);
    // A newer choice or a close came while the camera was released: it decides.
    if (!self || generation != generation_)
        co_return;
    cameraSession().raiseViewGeneration();
    setCurrentCameraId(QString());
    co_await openDevice(device);
}

QCoro::Task<> DevicesManager::openDevice(UsbDevice device)
{
    const QPointer<DevicesManager> self(this);
    const quint64 generation = ++generation_;
    openingDeviceId_ = device.deviceId;
    DeviceController &controller = ensureController(device);
    const QPointer<DeviceController> guard(&controller);
    // After each wait, this open may find its controller deleted (the device was
    // unplugged and forgotten), or a newer selection or close made meanwhile: it then
    // changes nothing, and gives back the capture device it mapped unless a newer
    // operation is about the same device.
    const auto finish = [&] {
        if (generation == generation_)
            openingDeviceId_.reset();
    };
    if (!controller.cameraId().isEmpty()) {
        const QString cameraId = controller.cameraId();
        setSelected(std::nullopt);
        setCurrentCameraId(QString());
        co_await sleeper_(kReopenGapMs);
        if (!self)
            co_return;
        if (guard && !isSuperseded(generation, device.deviceId)) {
            setSelected(device);
            setCurrentCameraId(cameraId);
        }
        finish();
        co_return;
    }
    const QString cameraId = co_await controller.connect();
    if (!self)
        co_return;
    if (!guard || isSuperseded(generation, device.deviceId)) {
        if (!cameraId.isEmpty() && !isCurrentTarget(device.deviceId)) {
            appLog(QStringLiteral("[DevicesManager] %1 was mapped to %2 after it was closed or deselected; released")
                       .arg(device.deviceId, cameraId));
            if (guard)
                guard->dropCamera();
            else
                cameraSession().forgetMapping(device.deviceId, cameraId);
        }
        finish();
        co_return;
    }
    if (!cameraId.isEmpty()) {
        setSelected(device);
        setCurrentCameraId(cameraId);
    }
    finish();
}

QCoro::Task<> DevicesManager::closeDevice(UsbDevice device, bool forget)
{
    if (!isCurrentTarget(device.deviceId)) {
        appLog(QStringLiteral("No device selected"));
        co_return;
    }
    // Whatever open is in progress for the current device must not undo this close.
    ++generation_;
    auto it = controllers_.find(device.deviceId);
    if (it == controllers_.end()) {
        appLog(QStringLiteral("DeviceController not found for %1, clearing state directly").arg(device.deviceId));
        openingDeviceId_.reset();
        setSelected(std::nullopt);
        setCurrentCameraId(QString());
        co_return;
    }
    const QPointer<DevicesManager> self(this);
    const bool closed = co_await it->second->close();
    if (!self)
        co_return;
    if (!closed) {
        appLog(QStringLiteral("Failed to close device: ") + device.deviceId);
        co_return;
    }
    if (isCurrentTarget(device.deviceId)) {
        openingDeviceId_.reset();
        setSelected(std::nullopt);
        setCurrentCameraId(QString());
    }
    if (forget) {
        cameraResolutions_.remove(device.deviceId);
        recordResolutions_.remove(device.deviceId);
        recordingResolutionInitialized = false;
        setCurrentRecord(RecordResolution::p720);
        auto gone = controllers_.find(device.deviceId);
        if (gone != controllers_.end()) {
            // Another coroutine may still hold it for this turn: delete it later.
            gone->second.release()->deleteLater();
            controllers_.erase(gone);
        }
    }
}

QCoro::Task<> DevicesManager::releaseAllDevices()
{
    appLog(QStringLiteral("[DevicesManager] Releasing all devices..."));
    const QPointer<DevicesManager> self(this);
    const std::vector<UsbDevice> listed = devices_;
    for (const UsbDevice &d : listed) {
        if (!hasController(d.deviceId))
            continue;
        appLog(QStringLiteral("[DevicesManager] Releasing device: ") + d.deviceId);
        co_await closeDevice(d, false);
        if (!self)
            co_return;
    }
    appLog(QStringLiteral("[DevicesManager] All devices released"));
}

QCoro::Task<> DevicesManager::prepareSaveDirectory()
{
    const QString folder = captureFolder_ ? captureFolder_() : QString();
    if (folder.isEmpty())
        throw std::runtime_error("no application-support directory");
    saveDirectory_ = folder;
    Q_EMIT saveDirectoryChanged();
    if (!QDir(saveDirectory_).exists() && !QDir().mkpath(saveDirectory_))
        appLog(QStringLiteral("[DevicesManager] cannot create the capture folder ") + saveDirectory_, true);
    // A recording cut off by a crash, a kill or a power cut left its video in the
    // staging file: it joins the media folder before the album is read.
    const QPointer<DevicesManager> self(this);
    QCoro::Task<QList<capture::StagingOutcome>> recovering = cleanUpStaging(
        cameraSession().stagingPath(), folder, QString(), QStringLiteral("Warning: could not recover output.mp4: "));
    co_await std::move(recovering);
    if (self)
        co_await self->refreshLatestMedia();
}

QCoro::Task<> DevicesManager::refreshLatestMedia()
{
    if (saveDirectory_.isEmpty())
        co_return;
    if (!QDir(saveDirectory_).exists() && !QDir().mkpath(saveDirectory_))
        appLog(QStringLiteral("[DevicesManager] cannot create the capture folder ") + saveDirectory_, true);
    const QPointer<DevicesManager> self(this);
    std::optional<QVariantMap> latest;
    if (latestMediaFinder_)
        latest = co_await latestMediaFinder_(saveDirectory_);
    if (!self)
        co_return;
    if (latest != latestMedia_) {
        latestMedia_ = std::move(latest);
        Q_EMIT latestMediaChanged();
    }
}

std::optional<CameraResolution> DevicesManager::cameraResolutionFor(const QString &deviceId) const
{
    auto it = cameraResolutions_.constFind(deviceId);
    return it == cameraResolutions_.constEnd() ? std::nullopt : std::optional<CameraResolution>(*it);
}

void DevicesManager::setCameraResolutionFor(const QString &deviceId, CameraResolution resolution)
{
    cameraResolutions_.insert(deviceId, resolution);
}

std::optional<RecordResolution> DevicesManager::recordResolutionFor(const QString &deviceId) const
{
    auto it = recordResolutions_.constFind(deviceId);
    return it == recordResolutions_.constEnd() ? std::nullopt : std::optional<RecordResolution>(*it);
}

void DevicesManager::setRecordResolutionFor(const QString &deviceId, RecordResolution resolution)
{
    recordResolutions_.insert(deviceId, resolution);
}

QString DevicesManager::selectedDevicePort() const
{
    return selectedDevice_ ? usbPortLabels(devices_).value(selectedDevice_->deviceId) : QString();
}

QVariantList DevicesManager::deviceList() const
{
    QVariantList out;
    for (const UsbDevice &d : devices_) {
        out << QVariantMap{{QStringLiteral("deviceId"), d.deviceId},
                           {QStringLiteral("productName"), d.productName.value_or(QString())},
                           {QStringLiteral("deviceType"), textForm(d.deviceType)}};
    }
    return out;
}

void DevicesManager::handleCloseRequest()
{
    if (isClosing_)
        return;
    isClosing_ = true;
    appLog(QStringLiteral("[DevicesManager] Window close requested, releasing camera..."));
    // The handler returns at once; the sequence runs from the event loop, outside the
    // close event that asked for it.
    QMetaObject::invokeMethod(this, [this] { startDetached(shutdown()); }, Qt::QueuedConnection);
}

QCoro::Task<> DevicesManager::shutdown()
{
    // The release runs on its own; the window closes when it ends or when the limit
    // passes, whichever comes first. A release still running then is not cancelled.
    releaseOutcome_.reset();
    startDetached([](QPointer<DevicesManager> self) -> QCoro::Task<> {
        QString error;
        try {
            co_await self->releaseAllDevices();
        } catch (...) {
            error = describeError(std::current_exception());
        }
        if (!self)
            co_return;
        self->releaseOutcome_ = error;
        Q_EMIT self->releaseFinished(error);
    }(QPointer<DevicesManager>(this)));

    std::optional<QString> outcome = releaseOutcome_;
    if (!outcome) {
        const auto signalled =
            co_await qCoro(this, &DevicesManager::releaseFinished, std::chrono::milliseconds(releaseLimitMs_));
        if (signalled)
            outcome = *signalled;
    }
    if (!outcome) {
        appLog(QStringLiteral("[DevicesManager] Cleanup timeout: device release did not finish within %1 ms")
                   .arg(releaseLimitMs_));
    } else if (!outcome->isEmpty()) {
        appLog(QStringLiteral("[DevicesManager] Cleanup timeout: ") + *outcome);
    }

    try {
        if (!windowManager_)
            throw std::runtime_error("no window manager");
        windowManager_->setPreventClose(false);
        windowManager_->close();
    } catch (const std::exception &e) {
        appLog(QStringLiteral("[DevicesManager] Error closing window: ") + QString::fromUtf8(e.what()));
        if (windowManager_)
            windowManager_->destroy();
    }
    Q_EMIT shutdownFinished();
}

} // namespace vidora
