#pragma once

// The device layer with one USB camera behind the channel and the fake camera
// component: for tests of the controllers that sit on the device manager.

#include "fake_camera.h"

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "devices/camera_session.h"
#include "devices/devices_manager.h"
#include "devices/usb_device_channel.h"
#include "devices/usb_device_service.h"

#include <QTemporaryDir>

namespace vidora::test {

struct OneCameraDevices
{
    OneCameraDevices()
        : native(messengers.nativeEnd(), QStringLiteral("portwatch"))
        , client(messengers.applicationEnd())
        , service(client)
        , manager(service)
    {
        native.setMethodCallHandler([this](const channel::MethodCall &call, channel::MethodResult result) {
            if (call.method == "getInsertedUsbDevices")
                result.success(inserted);
            else
                result.success(true);
        });
        backend.devices = {{QStringLiteral("vcam:1D6B:0101"), QStringLiteral("Camera 1"), {}}};
        service.cameraSession().setBackend(&backend);
        service.cameraSession().setSleeper([](int) -> QCoro::Task<> { co_return; });
        manager.setSleeper([](int) -> QCoro::Task<> { co_return; });
        manager.setCaptureFolderProvider([this] { return folder.path() + "/Vidora/"; });
    }

    CameraSession &session() { return service.cameraSession(); }

    // What the USB monitor lists; tests may add devices before the first query.
    channel::ValueList inserted{channel::StringMap{{"deviceId", "7531-257"},
                                                   {"vendorId", 7531},
                                                   {"productId", 257},
                                                   {"productName", "Camera 1"},
                                                   {"deviceType", "camera"}}};

    QTemporaryDir folder;
    channel::MessengerPair messengers;
    channel::MethodChannel native;
    UsbDeviceChannel client;
    UsbDeviceService service;
    DevicesManager manager;
    FakeCameraBackend backend;
};

} // namespace vidora::test
