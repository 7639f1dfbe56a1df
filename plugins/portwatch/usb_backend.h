#pragma once

// What the plug-in's logic needs of a platform's USB registry: entries with a property
// map and a parent, and notices of entries added and removed, delivered on the UI
// thread. Backends: udev (Linux), IOKit (macOS), virtual (simulated cameras).

#include "channel/value.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vidora::portwatch {

// The property map of a registry entry: names as IOKit spells them ("idVendor",
// "idProduct", "bDeviceClass", "kUSBSerialNumberString", "kUSBProductString",
// "kUSBVendorString", "locationID", "IOBuiltIn"), values as channel values.
using PropertyMap = channel::StringMap;

struct PropertyRead {
    int status = 0;                  // 0 on success, the platform's error code otherwise
    std::optional<PropertyMap> map;  // none when nothing came back or it was no string-keyed map
};

class RegistryEntry
{
public:
    virtual ~RegistryEntry() = default;
    // The entry's numeric handle, for diagnostics.
    virtual quint64 handle() const = 0;
    virtual PropertyRead readProperties() const = 0;
    // The parent in the service plane; nullptr when there is none or it cannot be had.
    virtual std::shared_ptr<const RegistryEntry> parent() const = 0;
};

using EntryPtr = std::shared_ptr<const RegistryEntry>;
using EntryList = std::vector<EntryPtr>;

// An entry whose answers were taken once and are kept: what udev and the virtual
// backend hand out, since a removed device can no longer be read there.
class SnapshotEntry : public RegistryEntry
{
public:
    SnapshotEntry(quint64 handle, PropertyRead properties, EntryPtr parent = nullptr)
        : handle_(handle), properties_(std::move(properties)), parent_(std::move(parent))
    {
    }

    quint64 handle() const override { return handle_; }
    PropertyRead readProperties() const override { return properties_; }
    EntryPtr parent() const override { return parent_; }

private:
    quint64 handle_;
    PropertyRead properties_;
    EntryPtr parent_;
};

class UsbBackend : public QObject
{
    Q_OBJECT
public:
    struct Listener {
        std::function<void(const EntryList &)> added;
        std::function<void(const EntryList &)> removed;
    };

    using QObject::QObject;

    virtual QString name() const = 0;
    // Starts watching. Every device attached now is reported through `added` before
    // start() returns; later changes come from the UI thread's event loop. False when
    // watching could not be set up; nothing is reported then.
    virtual bool start(Listener listener) = 0;
};

} // namespace vidora::portwatch
