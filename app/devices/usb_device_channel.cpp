/*
 * Carries requests and events between the application and the USB plug-in over one method channel.
 * Outgoing requests are coroutines that wait for the reply and check its type before handing it
 * on. Incoming calls enter through the handler set in the constructor: handleCall picks the
 * listener list by method name, adds a type and a time to plug and unplug events, and passes the
 * value to deliver. The call is answered only after the listeners have run, so a slow listener
 * delays the reply.
 */
#include "usb_device_channel.h"

#include "logging/app_log.h"

#include <QDateTime>

#include <exception>

namespace vidora {

using channel::StringMap;
using channel::Value;

// An empty clock is replaced by the system time, so handleCall can call clock_ without a check;
// passing one in makes the event timestamps predictable.
UsbDeviceChannel::UsbDeviceChannel(channel::BinaryMessenger &messenger, Clock clock)
    : channel_(messenger, kChannelName)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    appLog("Setting up method call handler");
    // The handler captures this, which is why the object can't be copied and the destructor has to
    // take the handler back.
    channel_.setMethodCallHandler(
        [this](const channel::MethodCall &call, channel::MethodResult result) { handleCall(call, std::move(result)); });
}

UsbDeviceChannel::~UsbDeviceChannel()
{
    channel_.setMethodCallHandler({});
}

QCoro::Task<std::optional<channel::ValueList>> UsbDeviceChannel::getInsertedUsbDevices()
{
    const Value reply = co_await channel_.invoke(QStringLiteral("getInsertedUsbDevices"));
    if (reply.isNull())
        co_return std::nullopt;
    // The pointer leads into reply, which ends with the coroutine, so the list is copied out.
    if (const channel::ValueList *list = reply.list())
        co_return *list;
    // Null means no answer, but any other type breaks the contract and is thrown, with the reply's
    // text in the message.
    throw std::runtime_error("getInsertedUsbDevices: the reply is not a list: " + toDebugText(reply).toStdString());
}

QCoro::Task<std::optional<bool>> UsbDeviceChannel::closeUsbDevice(const QString &deviceId)
{
    StringMap arguments;
    // deviceId is a reference: it is read before the coroutine first suspends and not touched
    // after that.
    arguments.insert(QStringLiteral("deviceId"), deviceId);
    const Value reply = co_await channel_.invoke(QStringLiteral("closeUsbDevice"), Value(std::move(arguments)));
    // Unlike the device list, a reply of another type isn't an error here: null or a string gives
    // none.
    if (const bool *b = reply.boolean())
        co_return *b;
    co_return std::nullopt;
}

void UsbDeviceChannel::addUsbEventListener(Listener listener)
{
    // Listeners stay until this object is destroyed, so whatever they capture must live that long.
    usbEventListeners_.push_back(std::move(listener));
    appLog(QStringLiteral("USB event listener added, total listeners: %1").arg(usbEventListeners_.size()));
}

void UsbDeviceChannel::addDeviceStatusListener(Listener listener)
{
    deviceStatusListeners_.push_back(std::move(listener));
}

void UsbDeviceChannel::deliver(const std::vector<Listener> &listeners, const Value &value, const char *callingTrace,
                               const char *errorTrace)
{
    // A snapshot: a listener that registers another one during delivery cannot
    // invalidate the iteration; the new listener hears from the next event on.
    const std::vector<Listener> snapshot = listeners;
    for (const Listener &listener : snapshot) {
        appLog(callingTrace);
        // Each listener has its own try: one that throws is logged, the next ones still run, and
        // handleCall still gets to answer the plug-in.
        try {
            listener(value);
        } catch (const std::exception &e) {
            appLog(QLatin1String(errorTrace) + QString::fromUtf8(e.what()));
        } catch (...) {
            appLog(QLatin1String(errorTrace) + QStringLiteral("unknown error"));
        }
    }
}

void UsbDeviceChannel::handleCall(const channel::MethodCall &call, channel::MethodResult result)
{
    const QString &m = call.method;
    appLog(QStringLiteral("Method call received: %1 with arguments: %2").arg(m, toDebugText(call.arguments)));
    const bool added = m == QLatin1String("usbDeviceAdded");
    if (added || m == QLatin1String("usbDeviceRemoved")) {
        appLog(QStringLiteral("USB event received: ") + m);
        appLog(QStringLiteral("Number of USB event listeners: %1").arg(usbEventListeners_.size()));
        // Arguments that are no map, null for example, go to the listeners as they came, without
        // type or timestamp.
        Value event = call.arguments;
        if (const StringMap *record = call.arguments.stringMap()) {
            StringMap enriched = *record;
            enriched.insert(QStringLiteral("type"), added ? QStringLiteral("deviceAdded") : QStringLiteral("deviceRemoved"));
            // Milliseconds become seconds with the fraction kept: 1500 gives 1.5.
            enriched.insert(QStringLiteral("timestamp"), double(clock_()) / 1000.0);
            event = std::move(enriched);
        } else if (const channel::ValueMap *mixed = call.arguments.as<channel::ValueMap>()) {
            // A map with keys of other kinds: only its string-keyed entries are kept.
            StringMap enriched;
            for (const auto &[key, value] : *mixed) {
                if (const QString *k = key.string())
                    enriched.insert(*k, value);
            }
            enriched.insert(QStringLiteral("type"), added ? QStringLiteral("deviceAdded") : QStringLiteral("deviceRemoved"));
            enriched.insert(QStringLiteral("timestamp"), double(clock_()) / 1000.0);
            event = std::move(enriched);
        }
        appLog(QStringLiteral("Modified event data: ") + toDebugText(event));
        deliver(usbEventListeners_, event, "Calling USB event listener", "Error in USB event listener: ");
        result.success();
        return;
    }
    if (m == QLatin1String("deviceStatusChanged")) {
        appLog("Device status event received");
        appLog(QStringLiteral("Number of device status listeners: %1").arg(deviceStatusListeners_.size()));
        // Status events are passed on unchanged; type and timestamp are added only to plug and
        // unplug events.
        deliver(deviceStatusListeners_, call.arguments, "Calling device status listener",
                "Error in device status listener: ");
        result.success();
        return;
    }
    appLog(QStringLiteral("Unknown method call: ") + m);
    // An unknown method is only logged, and the plug-in gets the same empty success as for a
    // handled call.
    result.success();
}

} // namespace vidora
