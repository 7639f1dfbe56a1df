/*
 * Builds the identifier of a Linux capture device from text properties, using USB location, vendor
 * and product when all three can be read and the plain device path otherwise.
 * withSysfsUsbProperties fills in absent properties from sysfs, in the form linuxCaptureIdentifier
 * reads. That function parses the ids, takes the bus and port chain from the sysfs path, packs
 * them into a location number and formats the result. Unusable input gives an empty optional or
 * string, or leaves the properties as they were.
 */
#include "capture_identifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace vidora::camera {

std::optional<std::uint32_t> usbLocationNumber(int busNumber, const QString &devpath)
{
    if (busNumber < 0 || busNumber > 255 || devpath.isEmpty())
        return std::nullopt;
    // Bus 3 with ports "2.10" starts as 0x03000000, gains 2 << 20 and 10 << 16, and ends as
    // 0x032A0000.
    std::uint32_t location = std::uint32_t(busNumber) << 24;
    if (devpath == QLatin1String("0"))
        return location;
    const QStringList ports = devpath.split(QLatin1Char('.'));
    // The shift runs 20, 16, 12, 8, 4, 0, so a seventh port would make it negative.
    if (ports.size() > 6)
        return std::nullopt;
    int shift = 20;
    for (const QString &text : ports) {
        // With at most two characters, testing the first and last covers the whole text. This
        // rejects a sign or space that toInt would accept, as in "+4".
        if (text.isEmpty() || text.size() > 2 || !text.front().isDigit() || !text.back().isDigit())
            return std::nullopt;
        bool ok = false;
        const int port = text.toInt(&ok, 10);
        if (!ok || port < 1 || port > 15)
            return std::nullopt;
        location |= std::uint32_t(port) << shift;
        shift -= 4;
    }
    return location;
}

std::optional<UsbPortPath> usbPortFromSysfsPath(const QString &sysfsPath)
{
    static const QRegularExpression usbDevice(QStringLiteral("^([0-9]+)-([0-9]+(?:\\.[0-9]+)*)$"));
    const QStringList parts = sysfsPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Searching from the end finds the device itself and not a hub above it: with 1-4 and 1-4.2
    // both in the path, 1-4.2 is taken. An interface element such as 1-4:1.0 fails the pattern
    // because of its colon.
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        const QRegularExpressionMatch m = usbDevice.match(*it);
        if (m.hasMatch()) {
            bool ok = false;
            const int bus = m.captured(1).toInt(&ok);
            if (!ok)
                return std::nullopt;
            return UsbPortPath{bus, m.captured(2)};
        }
    }
    return std::nullopt;
}

QString usbCaptureIdentifier(std::uint32_t location, std::uint16_t vendorId, std::uint16_t productId,
                             const QString &node)
{
    // Zero padding keeps each field at a fixed width, so the digits can be split by position. Only
    // they are upper-cased; the prefix and the node keep their case.
    const QString digits = QStringLiteral("%1%2%3")
                               .arg(location, 8, 16, QLatin1Char('0'))
                               .arg(vendorId, 4, 16, QLatin1Char('0'))
                               .arg(productId, 4, 16, QLatin1Char('0'))
                               .toUpper();
    return QStringLiteral("0x") + digits + QLatin1Char('/') + node;
}

namespace {
std::optional<std::uint16_t> hex16(const QString &text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::uint16_t(value);
}
} // namespace

QString linuxCaptureIdentifier(const QMap<QString, QString> &properties)
{
    QString devicePath = properties.value(QStringLiteral("api.v4l2.path"));
    if (devicePath.isEmpty())
        devicePath = properties.value(QStringLiteral("device.path"));

    const auto vendor = hex16(properties.value(QStringLiteral("device.vendor.id")));
    const auto product = hex16(properties.value(QStringLiteral("device.product.id")));
    const auto port = usbPortFromSysfsPath(properties.value(QStringLiteral("sysfs.path")));
    std::optional<std::uint32_t> location;
    if (port)
        location = usbLocationNumber(port->busNumber, port->devpath);

    if (vendor && product && location) {
        QString node = devicePath.section(QLatin1Char('/'), -1);
        if (node.isEmpty())
            node = properties.value(QStringLiteral("sysfs.path")).section(QLatin1Char('/'), -1);
        return usbCaptureIdentifier(*location, *vendor, *product, node);
    }
    if (devicePath.isEmpty())
        return {};
    return QStringLiteral("v4l2:") + devicePath;
}

namespace {
QString sysfsAttribute(const QString &dir, const QString &name)
{
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Sysfs ends an attribute with a newline, which hex16 would count as a fifth character if it
    // were not trimmed.
    return QString::fromLatin1(file.read(64)).trimmed();
}
} // namespace

QMap<QString, QString> withSysfsUsbProperties(QMap<QString, QString> properties, const QString &sysRoot)
{
    const QLatin1String sysfsKey("sysfs.path"), vendorKey("device.vendor.id"), productKey("device.product.id");
    if (properties.contains(sysfsKey) && properties.contains(vendorKey) && properties.contains(productKey))
        return properties;
    QString devicePath = properties.value(QStringLiteral("api.v4l2.path"));
    if (devicePath.isEmpty())
        devicePath = properties.value(QStringLiteral("device.path"));
    const QString node = devicePath.section(QLatin1Char('/'), -1);
    if (node.isEmpty())
        return properties;
    // /sys/class/video4linux/<node> links to the node's device; the USB device is the
    // nearest directory above it with idVendor and idProduct.
    const QString device = QFileInfo(sysRoot + QStringLiteral("/class/video4linux/") + node).canonicalFilePath();
    if (device.isEmpty())
        return properties;
    // Each step drops the last path element: from 1-4/1-4:1.0/video4linux/video0, three steps
    // reach 1-4, where the ids are. The device path has its links resolved, so sysRoot must be a
    // resolved path too, or the prefix test fails at once and nothing is added.
    for (QString dir = device; dir.size() > sysRoot.size() && dir.startsWith(sysRoot);
         dir = dir.section(QLatin1Char('/'), 0, -2)) {
        const QString vendor = sysfsAttribute(dir, QStringLiteral("idVendor"));
        const QString product = sysfsAttribute(dir, QStringLiteral("idProduct"));
        if (vendor.isEmpty() || product.isEmpty())
            continue;
        if (!properties.contains(sysfsKey))
            properties.insert(sysfsKey, device);
        if (!properties.contains(vendorKey))
            properties.insert(vendorKey, vendor);
        if (!properties.contains(productKey))
            properties.insert(productKey, product);
        break;
    }
    return properties;
}

} // namespace vidora::camera
