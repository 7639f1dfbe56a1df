#pragma once

#include "channel/binary_messenger.h"
#include "platform/service_instance.h"

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace vidora {

class CameraControlsService;
class CameraSession;
class DevicesManager;
class UsbDeviceChannel;
class UsbDeviceService;
class WindowManager;

// The permanent device services, each created on first use and kept for the process:
// the channel client, the USB device service (with the camera session) and the device
// manager, whose creation runs its start-up (and makes the camera controls service,
// which applies a camera's remembered controls whenever it starts streaming). Owned by the composition root.
class DeviceServices
{
public:
    DeviceServices(channel::BinaryMessenger &messenger, std::function<WindowManager *()> windowManager);
    ~DeviceServices();

    static DeviceServices *instance() { return ServiceInstance<DeviceServices>::get(); }
    static void setInstance(DeviceServices *services) { ServiceInstance<DeviceServices>::set(services); }

    // How the device manager finds the newest media file (set before its first use).
    void setLatestMediaFinder(std::function<QCoro::Task<std::optional<QVariantMap>>(QString)> finder)
    {
        latestMediaFinder_ = std::move(finder);
    }

    // Where captures are saved (set before the device manager's first use).
    void setCaptureFolderProvider(std::function<QString()> provider) { captureFolder_ = std::move(provider); }

    UsbDeviceChannel &usbDeviceChannel();
    UsbDeviceService &usbDeviceService();
    CameraSession &cameraSession();
    DevicesManager &devicesManager();
    // The open camera's picture controls, remembered per camera; made with the manager.
    CameraControlsService &cameraControls();

    // The QML singletons' first use.
    static DevicesManager *createDevicesManager(QQmlEngine *, QJSEngine *);
    static CameraSession *createCameraSession(QQmlEngine *, QJSEngine *);

private:
    channel::BinaryMessenger &messenger_;
    std::function<WindowManager *()> windowManager_;
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString)> latestMediaFinder_;
    std::function<QString()> captureFolder_;
    std::unique_ptr<UsbDeviceChannel> channel_;
    std::unique_ptr<UsbDeviceService> service_;
    std::unique_ptr<DevicesManager> manager_;
    std::unique_ptr<CameraControlsService> cameraControls_;
};

} // namespace vidora
