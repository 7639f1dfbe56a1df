#pragma once

#include "camera_session.h"
#include "usb_device.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace vidora {

class UsbDeviceChannel;

// A device accepted as a camera by its numbers alone.
struct RequiredDevice {
    int64_t pid = 0;
    int64_t vid = 0;
};

// Lists the USB cameras through the channel client, keeps the required-device list
// and closes devices.
class UsbDeviceService
{
public:
    explicit UsbDeviceService(UsbDeviceChannel &channel);

    const std::vector<RequiredDevice> &requiredDevices() const { return requiredDevices_; }
    void setRequiredDevices(std::vector<RequiredDevice> devices) { requiredDevices_ = std::move(devices); }

    // The attached devices that count as cameras (all devices when no required device
    // is set); none when the plug-in answered null. Channel and type errors propagate.
    QCoro::Task<std::optional<std::vector<UsbDevice>>> getCameraDevices();
    bool isCameraDevice(const UsbDevice &device) const;
    // A camera is released by the camera session; any other device is closed by the
    // plug-in, and one of unknown type (which may have been opened as a camera) is
    // released by the session first.
    QCoro::Task<std::optional<bool>> closeDevice(UsbDevice device);

    UsbDeviceChannel &channel() { return channel_; }
    CameraSession &cameraSession() { return cameraSession_; }
    int nativeWidth() const { return cameraSession_.nativeWidth(); }
    int nativeHeight() const { return cameraSession_.nativeHeight(); }
    CameraResolution cameraResolution() const { return cameraSession_.cameraResolution(); }

private:
    UsbDeviceChannel &channel_;
    std::vector<RequiredDevice> requiredDevices_;
    CameraSession cameraSession_;
};

} // namespace vidora
