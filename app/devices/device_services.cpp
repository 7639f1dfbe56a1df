#include "device_services.h"

#include "camera_controls_service.h"
#include "camera_session.h"
#include "devices_manager.h"
#include "usb_device_channel.h"
#include "usb_device_service.h"

#include "logging/app_log.h"

#include <QJSEngine>

namespace vidora {

DeviceServices::DeviceServices(channel::BinaryMessenger &messenger, std::function<WindowManager *()> windowManager)
    : messenger_(messenger)
    , windowManager_(std::move(windowManager))
{
}

DeviceServices::~DeviceServices()
{
    ServiceInstance<DeviceServices>::clearIf(this);
}

UsbDeviceChannel &DeviceServices::usbDeviceChannel()
{
    if (!channel_)
        channel_ = std::make_unique<UsbDeviceChannel>(messenger_);
    return *channel_;
}

UsbDeviceService &DeviceServices::usbDeviceService()
{
    if (!service_)
        service_ = std::make_unique<UsbDeviceService>(usbDeviceChannel());
    return *service_;
}

CameraSession &DeviceServices::cameraSession()
{
    return usbDeviceService().cameraSession();
}

DevicesManager &DeviceServices::devicesManager()
{
    if (!manager_) {
        manager_ = std::make_unique<DevicesManager>(usbDeviceService());
        manager_->setWindowManager(windowManager_ ? windowManager_() : nullptr);
        manager_->setLatestMediaFinder(latestMediaFinder_);
        manager_->setCaptureFolderProvider(captureFolder_);
        cameraControls_ = std::make_unique<CameraControlsService>(*manager_);
        manager_->onInit();
    }
    return *manager_;
}

CameraControlsService &DeviceServices::cameraControls()
{
    devicesManager();
    return *cameraControls_;
}

DevicesManager *DeviceServices::createDevicesManager(QQmlEngine *, QJSEngine *)
{
    DeviceServices *services = instance();
    if (!services) {
        appLog(QStringLiteral("[DeviceServices] no device services in this process"), true);
        return nullptr;
    }
    DevicesManager *manager = &services->devicesManager();
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

CameraSession *DeviceServices::createCameraSession(QQmlEngine *, QJSEngine *)
{
    DeviceServices *services = instance();
    if (!services) {
        appLog(QStringLiteral("[DeviceServices] no device services in this process"), true);
        return nullptr;
    }
    CameraSession *session = &services->cameraSession();
    QJSEngine::setObjectOwnership(session, QJSEngine::CppOwnership);
    return session;
}

} // namespace vidora
