/*
 * Turns the plug-in's device records into UsbDevice values, picks out the cameras and closes
 * devices. Listing goes through the channel client, then through isCameraDevice once a required
 * device is set. Closing is split by device type between the camera session and the plug-in. The
 * channel is held by reference and must outlive the service.
 */
#include "usb_device_service.h"

#include "usb_device_channel.h"

#include "logging/app_log.h"

namespace vidora {

namespace {

// The overloads let unset fields show as "null" in the log lines below.
QString orNull(const std::optional<QString> &s)
{
    return s ? *s : QStringLiteral("null");
}

QString orNull(const std::optional<int64_t> &n)
{
    return n ? QString::number(*n) : QStringLiteral("null");
}

} // namespace

UsbDeviceService::UsbDeviceService(UsbDeviceChannel &channel)
    : channel_(channel)
{
}

QCoro::Task<std::optional<std::vector<UsbDevice>>> UsbDeviceService::getCameraDevices()
{
    const std::optional<channel::ValueList> records = co_await channel_.getInsertedUsbDevices();
    if (!records)
        co_return std::nullopt;
    std::vector<UsbDevice> devices;
    devices.reserve(records->size());
    // A record with a wrongly typed value throws here and ends the whole listing, not just that
    // entry.
    for (const channel::Value &record : *records)
        devices.push_back(UsbDevice::fromValue(record));

    // Read after the wait, so a list set meanwhile already counts. One entry switches on the whole
    // filter, which also accepts cameras by type or name.
    if (!requiredDevices_.empty()) {
        std::vector<UsbDevice> cameras;
        for (const UsbDevice &d : devices) {
            if (isCameraDevice(d))
                cameras.push_back(d);
        }
        co_return cameras;
    }
    appLog(QStringLiteral("No required devices set, returning all devices: %1").arg(devices.size()));
    for (const UsbDevice &d : devices) {
        appLog(QStringLiteral("Device: %1, PID: %2, VID: %3, Type: %4, Name: %5")
                   .arg(d.deviceId, orNull(d.productId), orNull(d.vendorId), textForm(d.deviceType),
                        orNull(d.productName)));
    }
    co_return devices;
}

bool UsbDeviceService::isCameraDevice(const UsbDevice &d) const
{
    // The numbers are checked first, so a required device is accepted even when it is built in or
    // of another type.
    for (const RequiredDevice &required : requiredDevices_) {
        appLog(QStringLiteral("Checking device %1 productName %2 deviceType %3 against required PID: %4, VID: %5")
                   .arg(d.deviceId, orNull(d.productName), textForm(d.deviceType))
                   .arg(required.pid)
                   .arg(required.vid));
        // An unset number equals no value, not even 0, so a device without numbers can't match
        // here.
        if (d.productId == required.pid && d.vendorId == required.vid)
            return true;
    }
    if (d.deviceType == UsbDeviceType::camera) {
        if (!d.isBuiltIn && !isBuiltInDeviceName(d.productName))
            return true;
        appLog(QStringLiteral("Device %1 filtered as built-in camera: %2").arg(d.deviceId, orNull(d.productName)));
        return false;
    }
    // Without a usable type the name decides, and the order matters: a name with both a phone word
    // and a camera word is refused.
    if (d.deviceType == UsbDeviceType::unknown && d.productName) {
        const QString name = d.productName->toLower();
        if (isBuiltInDeviceName(name)) {
            appLog(QStringLiteral("Device %1 filtered as built-in camera: %2").arg(d.deviceId, *d.productName));
            return false;
        }
        if (hasPhoneWord(name))
            return false;
        if (hasCameraWord(name)) {
            appLog(QStringLiteral("Device %1 identified as camera by name: %2").arg(d.deviceId, *d.productName));
            return true;
        }
        return false;
    }
    // Left here are known types other than camera, and unknown ones without a name.
    return false;
}

// The device is taken by value so that its id is still there after the coroutine has been
// suspended.
QCoro::Task<std::optional<bool>> UsbDeviceService::closeDevice(UsbDevice device)
{
    if (device.deviceType == UsbDeviceType::camera)
        co_return co_await cameraSession_.releaseCamera(device.deviceId);
    // A device of unknown type may have been opened as a camera too (accepted by its
    // name): its capture device is given back before the plug-in closes it, or the next
    // unit of the same model on that port would find the capture device taken.
    if (device.deviceType == UsbDeviceType::unknown)
        co_await cameraSession_.releaseCamera(device.deviceId);
    co_return co_await channel_.closeUsbDevice(device.deviceId);
}

} // namespace vidora
