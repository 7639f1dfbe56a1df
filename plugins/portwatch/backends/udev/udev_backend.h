#pragma once

// USB devices from udev: the "usb"/"usb_device" devices present at start, then the
// monitor's add and remove events, read through a QSocketNotifier on the UI thread.
// sysfs is mapped to the registry's property names; each device gets a port entry as
// its parent (built in when the port is fixed: its "connect_type" reads "hardwired" or
// "not used", or, without that, the device's "removable" reads "fixed") whose own
// parent is the hub's entry. Every device entry carries the built-in flag of its own
// upstream port too, so a hub's entry answers for the port the hub is wired to.
// A removed device's sysfs is gone when its event arrives,
// so the entries taken at "add" are kept and handed back at "remove".

#include "../../usb_backend.h"

#include <QByteArray>

#include <map>
#include <memory>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace vidora::portwatch {

class UdevUsbBackend : public UsbBackend
{
    Q_OBJECT
public:
    explicit UdevUsbBackend(QObject *parent = nullptr);
    ~UdevUsbBackend() override;

    QString name() const override { return QStringLiteral("udev"); }
    bool start(Listener listener) override;

    // The registry properties of one udev device (exposed for tests).
    static PropertyMap propertiesOf(udev_device *device);

private:
    void readMonitor();
    EntryPtr entryFor(udev_device *device);

    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    QSocketNotifier *notifier_ = nullptr;
    Listener listener_;
    std::map<QByteArray, EntryPtr> devices_; // by sysfs path
    quint64 nextHandle_ = 1;
};

} // namespace vidora::portwatch
