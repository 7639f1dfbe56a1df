#pragma once

#include "channel/method_channel.h"
#include "channel/value.h"

#include <qcoro/qcorotask.h>

#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace vidora {

// The application's end of the "portwatch" channel: asks the USB plug-in for the
// attached devices, closes devices, and fans the plug-in's events out to listeners.
class UsbDeviceChannel
{
public:
    using Listener = std::function<void(const channel::Value &event)>;
    using Clock = std::function<qint64()>; // milliseconds since 1970-01-01 UTC

    static inline const QString kChannelName = QStringLiteral("portwatch");

    explicit UsbDeviceChannel(channel::BinaryMessenger &messenger, Clock clock = {});
    ~UsbDeviceChannel();
    UsbDeviceChannel(const UsbDeviceChannel &) = delete;
    UsbDeviceChannel &operator=(const UsbDeviceChannel &) = delete;

    // The attached devices' records, or none when the plug-in answered null. Channel
    // failures (no plug-in, an error reply) reach the caller as exceptions.
    QCoro::Task<std::optional<channel::ValueList>> getInsertedUsbDevices();
    QCoro::Task<std::optional<bool>> closeUsbDevice(const QString &deviceId);

    void addUsbEventListener(Listener listener);
    void addDeviceStatusListener(Listener listener);
    size_t usbEventListenerCount() const { return usbEventListeners_.size(); }

private:
    void handleCall(const channel::MethodCall &call, channel::MethodResult result);
    void deliver(const std::vector<Listener> &listeners, const channel::Value &value, const char *callingTrace,
                 const char *errorTrace);

    channel::MethodChannel channel_;
    Clock clock_;
    std::vector<Listener> usbEventListeners_;
    std::vector<Listener> deviceStatusListeners_;
};

} // namespace vidora
