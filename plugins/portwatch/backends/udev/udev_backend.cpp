#include "udev_backend.h"

#include "usb_location.h"

#include <libudev.h>

#include <QSocketNotifier>

namespace vidora::portwatch {

namespace {

struct EnumerateDeleter {
    void operator()(udev_enumerate *e) const { udev_enumerate_unref(e); }
};
struct DeviceDeleter {
    void operator()(udev_device *d) const { udev_device_unref(d); }
};
using DeviceHandle = std::unique_ptr<udev_device, DeviceDeleter>;

std::optional<QString> attribute(udev_device *device, const char *name)
{
    const char *value = udev_device_get_sysattr_value(device, name);
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

std::optional<std::int64_t> numberAttribute(udev_device *device, const char *name, int base)
{
    const auto text = attribute(device, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qlonglong number = text->trimmed().toLongLong(&ok, base);
    return ok ? std::optional<std::int64_t>(number) : std::nullopt;
}

// Whether the port `device` is plugged into is part of the machine. The firmware's
// word on the port (its connect_type, reached through the device's "port" link) comes
// first; without it, the device's "removable", which the kernel fills from the same
// firmware table or from the hub's descriptor.
bool onFixedPort(udev_device *device)
{
    const auto connectType = attribute(device, "port/connect_type");
    if (connectType == QStringLiteral("hardwired") || connectType == QStringLiteral("not used"))
        return true;
    if (connectType == QStringLiteral("hotplug"))
        return false;
    return attribute(device, "removable") == QStringLiteral("fixed");
}

udev_device *usbParent(udev_device *device)
{
    // Not owned: the parent lives as long as `device`.
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

} // namespace

UdevUsbBackend::UdevUsbBackend(QObject *parent) : UsbBackend(parent) {}

UdevUsbBackend::~UdevUsbBackend()
{
    delete notifier_;
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

PropertyMap UdevUsbBackend::propertiesOf(udev_device *device)
{
    PropertyMap properties;
    const struct {
        const char *attribute;
        const char *property;
    } hexNumbers[] = {{"idVendor", "idVendor"}, {"idProduct", "idProduct"}, {"bDeviceClass", "bDeviceClass"}};
    for (const auto &n : hexNumbers) {
        if (const auto number = numberAttribute(device, n.attribute, 16))
            properties.insert(QLatin1String(n.property), channel::Value(*number));
    }
    const struct {
        const char *attribute;
        const char *property;
    } strings[] = {{"serial", "kUSBSerialNumberString"},
                   {"product", "kUSBProductString"},
                   {"manufacturer", "kUSBVendorString"}};
    for (const auto &s : strings) {
        if (const auto text = attribute(device, s.attribute))
            properties.insert(QLatin1String(s.property), channel::Value(*text));
    }
    const auto bus = numberAttribute(device, "busnum", 10);
    const auto devpath = attribute(device, "devpath");
    if (bus && devpath) {
        if (const auto location = usbLocationNumber(int(*bus), devpath->trimmed()))
            properties.insert(QStringLiteral("locationID"), channel::Value(*location));
    }
    return properties;
}

EntryPtr UdevUsbBackend::entryFor(udev_device *device)
{
    const QByteArray syspath(udev_device_get_syspath(device));
    if (const auto known = devices_.find(syspath); known != devices_.end())
        return known->second;

    EntryPtr hub;
    if (udev_device *parent = usbParent(device))
        hub = entryFor(parent);
    const bool fixedPort = onFixedPort(device);
    auto port = std::make_shared<SnapshotEntry>(
        nextHandle_++, PropertyRead{0, PropertyMap{{"IOBuiltIn", channel::Value(fixedPort)}}}, hub);
    // The device's own entry carries the flag of the port it hangs off as well: for a
    // device behind a hub, the hub's entry is the grandparent the built-in test reads,
    // and the answer there is whether the hub itself is wired into the machine.
    PropertyMap properties = propertiesOf(device);
    properties.insert(QStringLiteral("IOBuiltIn"), channel::Value(fixedPort));
    auto entry = std::make_shared<SnapshotEntry>(nextHandle_++, PropertyRead{0, std::move(properties)}, port);
    devices_.emplace(syspath, entry);
    return entry;
}

bool UdevUsbBackend::start(Listener listener)
{
    listener_ = std::move(listener);
    udev_ = udev_new();
    if (!udev_)
        return false;
    // The monitor first, so that nothing attached during the enumeration is missed.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device");
        if (udev_monitor_enable_receiving(monitor_) == 0) {
            notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
            connect(notifier_, &QSocketNotifier::activated, this, &UdevUsbBackend::readMonitor);
        }
    }

    std::unique_ptr<udev_enumerate, EnumerateDeleter> enumerate(udev_enumerate_new(udev_));
    if (!enumerate)
        return notifier_ != nullptr;
    udev_enumerate_add_match_subsystem(enumerate.get(), "usb");
    udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device");
    udev_enumerate_scan_devices(enumerate.get());
    EntryList attached;
    udev_list_entry *item = nullptr;
    udev_list_entry_foreach(item, udev_enumerate_get_list_entry(enumerate.get()))
    {
        DeviceHandle device(udev_device_new_from_syspath(udev_, udev_list_entry_get_name(item)));
        if (device)
            attached.push_back(entryFor(device.get()));
    }
    if (!attached.empty() && listener_.added)
        listener_.added(attached);
    return notifier_ != nullptr;
}

void UdevUsbBackend::readMonitor()
{
    while (DeviceHandle device{udev_monitor_receive_device(monitor_)}) {
        const char *action = udev_device_get_action(device.get());
        if (!action)
            continue;
        const QByteArray syspath(udev_device_get_syspath(device.get()));
        if (qstrcmp(action, "add") == 0) {
            if (devices_.count(syspath))
                continue; // seen by the enumeration already
            EntryPtr entry = entryFor(device.get());
            if (listener_.added)
                listener_.added({entry});
        } else if (qstrcmp(action, "remove") == 0) {
            const auto known = devices_.find(syspath);
            if (known == devices_.end())
                continue; // never described: nothing to report
            EntryPtr entry = known->second;
            devices_.erase(known);
            if (listener_.removed)
                listener_.removed({entry});
        }
    }
}

} // namespace vidora::portwatch
