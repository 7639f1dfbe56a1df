#pragma once

#include "capture/camera_resolution.h"
#include "devices/devices_manager.h"
#include "devices/usb_device.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQuick/QQuickItem>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace vidora {

class CameraSession;

// The settings screen's controller (it lives and dies with the screen). It keeps the
// camera and record resolutions consistent with the device shown: it derives the
// record resolution from the frame's aspect, checks it, puts back the camera
// resolution remembered for the device or applies the largest one offered.
class SettingController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentResolution READ currentResolutionValue NOTIFY currentResolutionChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY hasCameraChanged)
    Q_PROPERTY(bool cameraConnected READ cameraConnected NOTIFY cameraConnectedChanged)
    // The two value boxes: their texts, and whether they take taps (both flags on, and no
    // switch of the camera resolution running: the camera reopens at the new size).
    Q_PROPERTY(QString cameraText READ cameraText NOTIFY rowsChanged)
    Q_PROPERTY(QString recordText READ recordText NOTIFY rowsChanged)
    Q_PROPERTY(bool rowsEnabled READ rowsEnabled NOTIFY rowsChanged)
public:
    // The video row's text while the manager holds no record resolution.
    static constexpr const char *kDefaultRecordText = "1280P 16:9 30fps";

    // How long a device without a remembered record waits for its frame size.
    static constexpr int kFrameSizeWaitMs = 10000;

    explicit SettingController(QObject *parent = nullptr);
    ~SettingController() override;

    // The device manager used; the application's by default.
    void setDevicesManager(DevicesManager *manager) { manager_ = manager; }
    // The device handed to the screen as its route argument.
    void setUsbDevice(std::optional<UsbDevice> device) { usbDevice_ = std::move(device); }
    // The same from the page's route arguments: their "usbDevice" entry, when it holds one.
    Q_INVOKABLE void setRouteArguments(const QVariantMap &arguments);
    void setFrameSizeWaitMs(int milliseconds) { frameSizeWaitMs_ = milliseconds; }

    // Runs each time the screen opens.
    Q_INVOKABLE void onInit();
    void validate();
    void deriveDefaultRecord();
    void restoreDeviceResolution();
    void restoreDeviceResolutionIfNeeded();
    void applyMaxResolution();

    // `usbDevice` when the manager holds a controller for it, else the selected device.
    std::optional<UsbDevice> currentDevice() const;
    std::optional<CameraResolution> currentResolution() const { return currentResolution_; }
    // The value of `currentResolution` for QML, -1 for none.
    int currentResolutionValue() const { return currentResolution_ ? int(*currentResolution_) : -1; }
    bool hasCamera() const { return hasCamera_; }
    bool cameraConnected() const { return cameraConnected_; }
    bool rowsEnabled() const;
    QString cameraText() const;
    QString recordText() const;

    // The camera row's tap: the resolution pop-up at `anchor`, the choice applied.
    // Nothing while a flag is off.
    Q_INVOKABLE void switchResolution(QQuickItem *anchor);
    // The video row's tap: the record pop-up at `anchor`, the choice stored for the
    // device (also when it is the current one). Nothing while a flag is off.
    Q_INVOKABLE void chooseRecordResolution(QQuickItem *anchor);
    QCoro::Task<> switchResolutionTask(QPointer<QQuickItem> anchor);
    QCoro::Task<> chooseRecordResolutionTask(QPointer<QQuickItem> anchor);

Q_SIGNALS:
    void currentResolutionChanged();
    void hasCameraChanged();
    void cameraConnectedChanged();
    void rowsChanged();

private:
    DevicesManager *devicesManager() const;
    CameraSession *session() const;
    DeviceController *controllerOf(const std::optional<UsbDevice> &device) const;
    void setCurrentResolution(std::optional<CameraResolution> resolution);
    void setHasCamera(bool hasCamera);
    void setCameraConnected(bool connected);
    void updateHasCamera();
    void updateCameraConnected();
    // `currentResolution` from the session while the current device has a controller,
    // else none.
    void updateCurrentResolution();
    void onSelectedDeviceChanged();
    // Runs `action` once both frame sizes are known: at once, or on the first change
    // that makes them so within the wait; nothing after the wait.
    void whenFrameSizeKnown(std::function<void()> action);
    // Starts a switch of `controller` without waiting for it.
    void startSwitch(DeviceController &controller, CameraResolution resolution);
    // The remembered resolution put back (logged under `step`) unless the camera has it.
    void switchBackTo(DeviceController &controller, CameraResolution remembered, const char *step);

    QPointer<DevicesManager> manager_;
    std::optional<UsbDevice> usbDevice_;
    std::optional<CameraResolution> currentResolution_;
    bool hasCamera_ = false;
    bool cameraConnected_ = false;
    QString lastDeviceId_;
    int frameSizeWaitMs_ = kFrameSizeWaitMs;
    QMetaObject::Connection validateWatch_;
    QMetaObject::Connection recordWatch_;
    QMetaObject::Connection switchWatch_;
};

} // namespace vidora
