#pragma once

#include "capture/camera_resolution.h"
#include "usb_device.h"

#include "channel/value.h"
#include "platform/window_manager.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vidora {

class CameraSession;
class UsbDeviceService;


// The per-device half of the device manager: the capture device its USB device was
// mapped to, and opening and closing it.
class DeviceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cameraId READ cameraId NOTIFY cameraIdChanged)
public:
    DeviceController(UsbDevice device, UsbDeviceService &service, QObject *parent = nullptr);

    const UsbDevice &device() const { return device_; }
    QString cameraId() const { return cameraId_; }

    // The capture-device identifier the device was mapped to, "" when it cannot be opened
    // as a camera. When the controller is deleted while the mapping runs, the task still
    // answers the identifier it mapped (without touching the controller), so that the
    // caller can release it.
    QCoro::Task<QString> connect();
    QCoro::Task<bool> close();
    // Gives up the capture device mapped for this device: the session's mapping (unless
    // another device holds it) and the camera identifier.
    void dropCamera();
    // Takes a still photo into `path` (or the next free name beside it), fitted to the
    // camera resolution chosen for the device when one with a size is chosen, else to
    // the session's; true when a file was written. Never throws.
    QCoro::Task<bool> takePicture(QString path);
    // The camera resolutions this camera can be switched to (supportedResolutionsFor with
    // the session's frame size and the capture device's modes).
    QList<CameraResolution> supportedResolutions() const;
    // Switches the camera resolution: one switch at a time per device; a switch that
    // finds another running polls 20 times every 100 ms and is dropped if it still runs.
    // Waits 150 ms before and 500 ms after the session's switch, so the camera settles.
    // False when dropped, and when the device went away (this controller deleted) during
    // a wait: then nothing more is switched. A failure is passed on, the switching flag
    // cleared.
    QCoro::Task<bool> setCurrentResolution(CameraResolution resolution);
    bool isSwitching() const { return switching_; }
    using Sleeper = std::function<QCoro::Task<>(int milliseconds)>;
    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }

    // Recording into `path` (the next free name beside it when taken at the stop): a
    // stale staging file is kept as a recovered video (or deleted when empty), the
    // camera resolution remembered, the session's recording started. True when it runs.
    QCoro::Task<bool> startRecording(QString path);
    // Stops the recording and finishes its file: saved from the staging file when the
    // stop gave none, restarted as a last resort, post-processed to the record
    // resolution, the camera resolution put back. True when the user's recording exists
    // at the end. `progress` receives the finishing's fractions.
    QCoro::Task<bool> stopRecording(std::function<void(double)> progress);
    // Puts back the camera resolution remembered at the start of the recording.
    QCoro::Task<> restoreResolution();
    // Brings a saved recording to the record resolution (the capture post-processing).
    using PostProcessor = std::function<QCoro::Task<>(QString file, std::function<void(double)> progress)>;
    void setPostProcessor(PostProcessor postProcessor) { postProcessor_ = std::move(postProcessor); }
    // Where the record resolution in force is read (the manager's).
    void setRecordReader(std::function<std::optional<RecordResolution>()> reader) { recordReader_ = std::move(reader); }

    // Where the camera resolution chosen for this device is read (the manager's map).
    void setChosenResolution(std::function<std::optional<CameraResolution>()> chosen)
    {
        chosenResolution_ = std::move(chosen);
    }

Q_SIGNALS:
    void cameraIdChanged();
    // A switch of the camera resolution began or ended (isSwitching).
    void switchingChanged();
    // A video was added to the media folder outside a user's stop (a recovered one).
    void mediaAdded(const QString &path);

private:
    void setCameraId(const QString &id);
    void setSwitching(bool switching);
    QCoro::Task<> sleep(int milliseconds);
    static QCoro::Task<> defaultSleep(int milliseconds);
    // The restarts of a recording whose stop gave no file: the retry, then a session
    // reset and a last attempt.
    QCoro::Task<std::optional<QString>> restartAndStop(QString target);
    QCoro::Task<std::optional<QString>> startAndStopOnce(QString target, int settleMs);

    const UsbDevice device_;
    UsbDeviceService &service_;
    QString cameraId_;
    std::function<std::optional<CameraResolution>()> chosenResolution_;
    bool switching_ = false;
    Sleeper sleeper_;
    std::optional<CameraResolution> resolutionBeforeRecording_;
    PostProcessor postProcessor_;
    std::function<std::optional<RecordResolution>()> recordReader_;
};

// The application's device service: the list of USB cameras, the selection, one
// controller per device, the per-device resolutions and the capture folder. Reacts to
// plug and unplug events and releases the devices when the window closes.
class DevicesManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList devices READ deviceList NOTIFY devicesChanged)
    Q_PROPERTY(QString currentCameraId READ currentCameraId NOTIFY currentCameraIdChanged)
    Q_PROPERTY(QString selectedDeviceId READ selectedDeviceId NOTIFY selectedDeviceChanged)
    Q_PROPERTY(QString selectedDeviceName READ selectedDeviceName NOTIFY selectedDeviceChanged)
    // The port the selected camera is told apart by when another listed camera has its
    // name (usbPortLabels); empty otherwise.
    Q_PROPERTY(QString selectedDevicePort READ selectedDevicePort NOTIFY selectedDevicePortChanged)
    Q_PROPERTY(QVariantMap latestMedia READ latestMediaMap NOTIFY latestMediaChanged)
    Q_PROPERTY(QString saveDirectory READ saveDirectory NOTIFY saveDirectoryChanged)
public:
    using Sleeper = std::function<QCoro::Task<>(int milliseconds)>;
    // The newest media file of a folder in its map form, or none.
    using LatestMediaFinder = std::function<QCoro::Task<std::optional<QVariantMap>>(QString folder)>;

    static constexpr int kReopenGapMs = 50;
    static constexpr int kReleaseLimitMs = 2000;

    explicit DevicesManager(UsbDeviceService &service, QObject *parent = nullptr);
    ~DevicesManager() override;

    void setWindowManager(WindowManager *windowManager) { windowManager_ = windowManager; }
    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
    void setLatestMediaFinder(LatestMediaFinder finder) { latestMediaFinder_ = std::move(finder); }
    // The capture folder (the media store's folder, ending in "/"); empty when unknown.
    void setCaptureFolderProvider(std::function<QString()> provider) { captureFolder_ = std::move(provider); }
    void setReleaseLimitMs(int ms) { releaseLimitMs_ = ms; }
    // How saved recordings are brought to the record resolution (given to every device's
    // controller); by default the capture post-processing with the record resolution in
    // force.
    void setPostProcessor(DeviceController::PostProcessor postProcessor) { postProcessor_ = std::move(postProcessor); }

    // Window listener and prevent-close, required devices, the USB event listener, then
    // the first query and the folder preparation side by side.
    void onInit();

    QCoro::Task<> queryDevices();
    // Makes `device` the selected one (nothing when it is already). A device not listed
    // yet is looked up by a query first; one the query does not list changes nothing.
    QCoro::Task<> selectDevice(UsbDevice device);
    QCoro::Task<> openDevice(UsbDevice device);
    QCoro::Task<> closeDevice(UsbDevice device, bool forget);
    QCoro::Task<> releaseAllDevices();
    // The controller of a listed device, created when missing; throws std::runtime_error
    // when no listed device has that identifier.
    DeviceController &controllerFor(const QString &deviceId);
    QCoro::Task<> prepareSaveDirectory();
    QCoro::Task<> refreshLatestMedia();
    void onUsbEvent(const channel::Value &event);
    // The window's close request: release the devices (at most 2 s), then close.
    void handleCloseRequest();

    std::optional<CameraResolution> cameraResolutionFor(const QString &deviceId) const;
    void setCameraResolutionFor(const QString &deviceId, CameraResolution resolution);
    std::optional<RecordResolution> recordResolutionFor(const QString &deviceId) const;
    void setRecordResolutionFor(const QString &deviceId, RecordResolution resolution);

    const std::vector<UsbDevice> &devices() const { return devices_; }
    const std::optional<UsbDevice> &selectedDevice() const { return selectedDevice_; }
    QString currentCameraId() const { return currentCameraId_; }
    QString selectedDeviceId() const { return selectedDevice_ ? selectedDevice_->deviceId : QString(); }
    QString selectedDeviceName() const { return selectedDevice_ ? selectedDevice_->productName.value_or(QString()) : QString(); }
    QString selectedDevicePort() const;
    QString saveDirectory() const { return saveDirectory_; }
    const std::optional<QVariantMap> &latestMedia() const { return latestMedia_; }
    QVariantMap latestMediaMap() const { return latestMedia_.value_or(QVariantMap()); }
    bool isClosing() const { return isClosing_; }
    RecordResolution currentRecord() const { return currentRecord_; }
    void setCurrentRecord(RecordResolution record);
    bool recordingResolutionInitialized = false;
    bool hasController(const QString &deviceId) const { return controllers_.count(deviceId) != 0; }
    UsbDeviceService &usbService() { return service_; }
    CameraSession &cameraSession();

    QVariantList deviceList() const;

Q_SIGNALS:
    void devicesChanged();
    void currentCameraIdChanged();
    void selectedDeviceChanged();
    void selectedDevicePortChanged();
    void latestMediaChanged();
    void saveDirectoryChanged();
    void currentRecordChanged();
    // A device's switch of the camera resolution began or ended.
    void switchingChanged(const QString &deviceId);
    // The manager's observers are told that something changed.
    void updated();
    // The shutdown sequence has closed (or destroyed) the window.
    void shutdownFinished();
    // The release of all devices at shutdown ended; `error` is empty when it succeeded.
    void releaseFinished(const QString &error);
    // A saved recording stays at the camera's frame size: the record resolution asks for
    // a scale or crop that needs ffmpeg, and none was found. Told while it is saved.
    void keptAtCameraSize(const QString &file);

private:
    QCoro::Task<> shutdown();
    // True when `deviceId` is what the selection is now about: the selected device, or
    // the device an open in progress is for (the selection is empty during the reopen gap).
    bool isCurrentTarget(const QString &deviceId) const;
    // True when an open begun at `generation` for `deviceId` may no longer change the
    // selection: a newer selection, open or close came since, or the device is gone.
    bool isSuperseded(quint64 generation, const QString &deviceId) const;
    void setSelected(std::optional<UsbDevice> device);
    // The listed device with that identifier, or none.
    std::optional<UsbDevice> listedDevice(const QString &deviceId) const;
    void setCurrentCameraId(const QString &id);
    DeviceController &ensureController(const UsbDevice &device);

    UsbDeviceService &service_;
    QPointer<WindowManager> windowManager_;
    Sleeper sleeper_;
    LatestMediaFinder latestMediaFinder_;
    std::function<QString()> captureFolder_;
    int releaseLimitMs_ = kReleaseLimitMs;
    DeviceController::PostProcessor postProcessor_;

    bool isClosing_ = false;
    std::optional<QString> releaseOutcome_;
    std::vector<UsbDevice> devices_;
    std::optional<UsbDevice> selectedDevice_;
    // Raised by every selection, open and close of the current device: an operation that
    // resumes to find it raised since it began leaves the selection alone.
    quint64 generation_ = 0;
    // The device the newest open is for, until that open ends or its device is closed.
    std::optional<QString> openingDeviceId_;
    QString currentCameraId_;
    QString saveDirectory_;
    std::optional<QVariantMap> latestMedia_;
    RecordResolution currentRecord_ = RecordResolution::p720;
    std::map<QString, std::unique_ptr<DeviceController>> controllers_;
    QHash<QString, CameraResolution> cameraResolutions_;
    QHash<QString, RecordResolution> recordResolutions_;
};

} // namespace vidora
