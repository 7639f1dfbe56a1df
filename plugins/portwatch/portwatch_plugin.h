#pragma once

// The USB monitor plug-in. It keeps the table of attached USB devices, describes each
// as a flat record, answers the application's calls on the "portwatch" channel and
// tells it of devices attached and detached. All of it runs on the UI thread.

#include "device_table.h"
#include "usb_backend.h"

#include "channel/method_channel.h"
#include "channel/plugin_registry.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vidora::portwatch {

class VirtualUsbBackend;

struct PortwatchOptions {
    // Watch the platform's USB registry (udev on Linux, IOKit on macOS).
    bool platformBackend = true;
    // Simulated USB cameras reported next to the real devices.
    int virtualCameras = 0;
    // The product name of every simulated camera; empty: each its own numbered name.
    QString virtualCameraName;
};

class PortwatchPlugin : public QObject
{
    Q_OBJECT
public:
    static inline const QString kRegistrationKey = QStringLiteral("PortwatchPlugin");
    static inline const QString kChannelName = QStringLiteral("portwatch");

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Creates the channel and the plug-in, keeps the plug-in with the registrar and starts
    // listening. Answers the plug-in (owned by the registrar).
    static PortwatchPlugin *registerWith(channel::PluginRegistrar &registrar, const PortwatchOptions &options);
    static PortwatchPlugin *registerWith(channel::PluginRegistrar &registrar,
                                         std::vector<std::unique_ptr<UsbBackend>> backends);

    ~PortwatchPlugin() override;

    // The method-call delegate of the channel.
    void handle(const channel::MethodCall &call, channel::MethodResult result);

    // The attached devices by "deviceId", in the order they were reported.
    const DeviceTable &connectedDevices() const { return connectedDevices_; }
    // The virtual backend's control interface, when simulated cameras were asked for.
    VirtualUsbBackend *virtualBackend() const { return virtualBackend_; }

    // Replaces the wall clock (tests).
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    PortwatchPlugin(std::unique_ptr<channel::MethodChannel> channel, std::vector<std::unique_ptr<UsbBackend>> backends);

    void initializeUsbDeviceListening();
    void handleDeviceAdded(const EntryList &entries);
    void handleDeviceRemoved(const EntryList &entries);
    channel::StringMap getDeviceInfo(const RegistryEntry &entry);
    std::optional<PropertyMap> getIOProperties(const RegistryEntry &entry) const;
    bool isBuiltIn(const RegistryEntry &entry) const;
    QString classify(const channel::StringMap &record, const PropertyMap &properties);
    void getInsertedUsbDevices(channel::MethodResult result);
    void sendDeviceStatusNotification(const QString &deviceId, const QString &status,
                                      const std::optional<QString> &errorMessage);
    void deviceCommand(const channel::MethodCall &call, channel::MethodResult result);
    double nowSeconds() const;

    std::unique_ptr<channel::MethodChannel> channel_;
    std::vector<std::unique_ptr<UsbBackend>> backends_;
    VirtualUsbBackend *virtualBackend_ = nullptr;
    DeviceTable connectedDevices_;
    Clock clock_;
};

// The backends for these options: the platform's, then the virtual one.
std::vector<std::unique_ptr<UsbBackend>> createBackends(const PortwatchOptions &options);

} // namespace vidora::portwatch
