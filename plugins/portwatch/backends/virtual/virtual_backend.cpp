/*
 * Simulates plugged cameras as a map from number to registry-like entry. start() fills the map
 * with the initial cameras and reports all of it directly, within the call; from then on
 * plugCamera() and unplugCamera() change the map at once and send their notice through the event
 * loop. A removal hands over the same entry that was reported on arrival, since entries stay in
 * the map until unplugged.
 */
#include "virtual_backend.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace vidora::portwatch {

VirtualUsbBackend::VirtualUsbBackend(int cameras, QString productName, QObject *parent)
    : UsbBackend(parent), initialCameras_(std::clamp(cameras, 0, kMaxCameras)), productName_(std::move(productName))
{
}

PropertyMap VirtualUsbBackend::cameraProperties(int number, const QString &productName)
{
    // Bus 0xfe, one port digit: the location form the real backends use. Like many
    // inexpensive webcams the simulated ones carry no serial number, so their identifier
    // ends in the location and each is matched to its own capture device by it.
    const std::int64_t location = (std::int64_t(0xfe) << 24) | (std::int64_t(number) << 20);
    return PropertyMap{
        {"idVendor", channel::Value(kVendorId)},
        {"idProduct", channel::Value(kProductId)},
        {"bDeviceClass", channel::Value(239)},
        {"kUSBProductString",
         channel::Value(productName.isEmpty() ? QStringLiteral("Vidora Virtual Camera %1").arg(number) : productName)},
        {"kUSBVendorString", channel::Value("Vidora")},
        {"locationID", channel::Value(location)},
    };
}

// Handles are kept apart by parity: the port takes the even number and the camera the odd one
// after it, so camera 1 has 0xfe002 and 0xfe003, and camera 2 has 0xfe004 and 0xfe005.
EntryPtr VirtualUsbBackend::makeEntry(int number) const
{
    // A removable port between the camera and the bus, as on real hardware.
    auto port = std::make_shared<SnapshotEntry>(quint64(0xfe000 + number * 2),
                                                PropertyRead{0, PropertyMap{{"IOBuiltIn", channel::Value(false)}}});
    return std::make_shared<SnapshotEntry>(quint64(0xfe001 + number * 2), PropertyRead{0, cameraProperties(number, productName_)},
                                           port);
}

bool VirtualUsbBackend::start(Listener listener)
{
    listener_ = std::move(listener);
    started_ = true;
    // emplace() leaves a camera alone that was plugged before the start, so its entry is not
    // replaced.
    for (int number = 1; number <= initialCameras_; ++number)
        cameras_.emplace(number, makeEntry(number));
    EntryList attached;
    for (const auto &[number, entry] : cameras_)
        attached.push_back(entry);
    if (!attached.empty() && listener_.added)
        listener_.added(attached);
    return true;
}

void VirtualUsbBackend::notify(bool added, EntryPtr entry)
{
    // Before start() no notice is needed, because start() reports whatever the map holds by then.
    if (!started_)
        return;
    QPointer<VirtualUsbBackend> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, added, entry = std::move(entry)] {
            if (!self)
                return;
            const auto &callback = added ? self->listener_.added : self->listener_.removed;
            if (callback)
                callback({entry});
        },
        Qt::QueuedConnection);
}

int VirtualUsbBackend::plugCamera()
{
    // A freed number is reused first: with 1, 2 and 3 attached, unplugging 2 makes the next camera
    // 2 again, at the same location.
    for (int number = 1; number <= kMaxCameras; ++number) {
        if (cameras_.count(number) == 0) {
            EntryPtr entry = makeEntry(number);
            cameras_.emplace(number, entry);
            notify(true, std::move(entry));
            return number;
        }
    }
    return 0;
}

bool VirtualUsbBackend::unplugCamera(int number)
{
    const auto it = cameras_.find(number);
    if (it == cameras_.end())
        return false;
    // Taken before the erase, which invalidates the iterator.
    EntryPtr entry = it->second;
    cameras_.erase(it);
    notify(false, std::move(entry));
    return true;
}

std::vector<int> VirtualUsbBackend::pluggedCameras() const
{
    std::vector<int> numbers;
    for (const auto &[number, entry] : cameras_)
        numbers.push_back(number);
    return numbers;
}

} // namespace vidora::portwatch
