#pragma once

// Capture-device identifiers. A USB camera's identifier carries the facts a macOS
// capture-device identifier carries (USB location, vendor and product numbers, in
// upper-case hexadecimal), so that one matching rule serves both platforms:
//
//   0x<location: 8 digits><vendor: 4 digits><product: 4 digits>/<node>
//   e.g. 0x01400000046D0825/video0  (bus 1, port 4, vendor 0x046D, product 0x0825)
//
// <node> names the capture node (the v4l2 device name; "vcam<n>" for a virtual
// camera). A capture device without USB facts is "v4l2:<device path>".

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace vidora::camera {

// The USB location number from a bus number and a port chain ("4", "1.3"; "0" for a
// root hub): the bus number in the top byte, then one 4-bit digit per port from the
// root hub down. 1-4 -> 0x01400000, 2-1.3 -> 0x02130000. None for a bus above 255, a
// port of 0 or above 15, a chain deeper than 6, or text that is not such a chain.
std::optional<std::uint32_t> usbLocationNumber(int busNumber, const QString &devpath);

struct UsbPortPath
{
    int busNumber = 0;
    QString devpath;
};

// The USB device a sysfs path lies under: the last path element of the kernel's USB
// device form "<bus>-<port>[.<port>...]" ("/sys/devices/.../usb1/1-4/1-4:1.0/video4linux/
// video0" -> bus 1, "4"). None when the path holds no such element.
std::optional<UsbPortPath> usbPortFromSysfsPath(const QString &sysfsPath);

// "0x" + location (8 hex digits) + vendor (4) + product (4) + "/" + node, upper case.
QString usbCaptureIdentifier(std::uint32_t location, std::uint16_t vendorId, std::uint16_t productId,
                             const QString &node);

// The identifier of a v4l2 capture device from the properties the device monitor
// reports for it ("sysfs.path", "device.vendor.id", "device.product.id" as hex text,
// "device.path" or "api.v4l2.path"). Without complete USB facts: "v4l2:<device path>";
// without a device path either: empty.
QString linuxCaptureIdentifier(const QMap<QString, QString> &properties);

// The properties above as sysfs gives them for a v4l2 node: "sysfs.path" (the node's
// device, links resolved) and, from the USB device it hangs off, "device.vendor.id" and
// "device.product.id". A device monitor that only probed the node (GStreamer's, when not
// started) reports nothing but the node's path. Those already present are kept; nothing
// is added for a node that is not in sysfs or has no USB device above it. `sysRoot` is
// "/sys" but in tests.
QMap<QString, QString> withSysfsUsbProperties(QMap<QString, QString> properties,
                                              const QString &sysRoot = QStringLiteral("/sys"));

} // namespace vidora::camera
