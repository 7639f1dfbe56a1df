/*
 * Turns loosely typed channel values into USB device and event records, and works out from device
 * names and port locations how a device is classed and told apart. Both fromValue readers go
 * through the same optional-field helpers, where a missing or null entry is accepted and a wrong
 * type throws UsbTypeError. The name checks are plain substring searches over word lists.
 * usbPortLabels builds on usbPortPath to give same-named devices short distinguishing labels.
 * Nothing mutable is shared between calls, so the functions can be called in any order.
 */
#include "usb_device.h"

#include <QStringList>

#include <algorithm>

namespace vidora {

using channel::StringMap;
using channel::Value;

namespace {

// Indexed by the numeric value of UsbDeviceType in both directions, so the order here must stay
// that of the enum.
const char *const kTypeNames[] = {"camera", "mouse", "keyboard", "hub", "otg", "other", "unknown"};

// Being noreturn lets the optional readers end in a call to it without a return value.
[[noreturn]] void typeError(const QString &key, const char *expected, const Value &value)
{
    throw UsbTypeError(QStringLiteral("type error: \"%1\" should be %2, got %3")
                           .arg(key, QLatin1String(expected), toDebugText(value))
                           .toStdString());
}

std::optional<QString> optionalString(const StringMap &map, const QString &key)
{
    const Value *v = map.find(key);
    if (!v || v->isNull())
        return std::nullopt;
    if (const QString *s = v->string())
        return *s;
    typeError(key, "a string", *v);
}

std::optional<int64_t> optionalInteger(const StringMap &map, const QString &key)
{
    const Value *v = map.find(key);
    if (!v || v->isNull())
        return std::nullopt;
    if (const int64_t *i = v->integer())
        return *i;
    typeError(key, "an integer", *v);
}

// Checks the type only; the number itself is dropped, so a malformed field still fails the whole
// record.
void checkOptionalDouble(const StringMap &map, const QString &key)
{
    const Value *v = map.find(key);
    if (!v || v->isNull() || v->as<double>())
        return;
    typeError(key, "a double", *v);
}

bool containsAny(const QString &text, const QStringList &words)
{
    for (const QString &w : words) {
        if (text.contains(w))
            return true;
    }
    return false;
}

} // namespace

QString textForm(UsbDeviceType type)
{
    return QStringLiteral("UsbDeviceType.") + QLatin1String(kTypeNames[static_cast<int>(type)]);
}

QString textForm(UsbEventType type)
{
    return type == UsbEventType::deviceAdded ? QStringLiteral("UsbEventType.deviceAdded")
                                             : QStringLiteral("UsbEventType.deviceRemoved");
}

UsbDeviceType usbDeviceTypeFromValue(const Value *value)
{
    const QString *s = value ? value->string() : nullptr;
    if (!s)
        return UsbDeviceType::unknown;
    // Stops before the last name, "unknown", because the fallback below gives the same result for
    // it and for unrecognised text.
    for (int i = 0; i < 6; ++i) {
        if (*s == QLatin1String(kTypeNames[i]))
            return static_cast<UsbDeviceType>(i);
    }
    return UsbDeviceType::unknown;
}

UsbDevice UsbDevice::fromValue(const Value &value)
{
    // Stands in for a value that is not a map, so every field then takes its absent form instead
    // of failing.
    static const StringMap empty;
    const StringMap *map = value.stringMap();
    if (!map)
        map = &empty;
    UsbDevice d;
    if (std::optional<QString> id = optionalString(*map, QStringLiteral("deviceId")))
        d.deviceId = *id;
    d.vendorId = optionalInteger(*map, QStringLiteral("vendorId"));
    d.productId = optionalInteger(*map, QStringLiteral("productId"));
    d.serialNumber = optionalString(*map, QStringLiteral("serialNumber"));
    d.productName = optionalString(*map, QStringLiteral("productName"));
    (void)optionalString(*map, QStringLiteral("vendorName"));
    checkOptionalDouble(*map, QStringLiteral("connectedAt"));
    // Unlike the fields read through the optional helpers, deviceType and isBuiltIn never throw on
    // a wrong type: they fall back to unknown and false.
    d.deviceType = usbDeviceTypeFromValue(map->find(QStringLiteral("deviceType")));
    const Value *builtIn = map->find(QStringLiteral("isBuiltIn"));
    d.isBuiltIn = builtIn && builtIn->boolean() && *builtIn->boolean();
    d.locationId = optionalInteger(*map, QStringLiteral("locationId"));
    return d;
}

UsbEvent UsbEvent::fromValue(const Value &value)
{
    UsbEvent e;
    const StringMap *map = value.stringMap();
    if (!map)
        return e;
    const std::optional<QString> type = optionalString(*map, QStringLiteral("type"));
    // An absent or unrecognised type counts as a removal, since only the exact text "deviceAdded"
    // gives the other case.
    e.type = type == QStringLiteral("deviceAdded") ? UsbEventType::deviceAdded : UsbEventType::deviceRemoved;
    if (std::optional<QString> id = optionalString(*map, QStringLiteral("deviceId")))
        e.deviceId = *id;
    checkOptionalDouble(*map, QStringLiteral("timestamp"));
    return e;
}

bool isBuiltInDeviceName(const std::optional<QString> &name)
{
    static const QStringList words{
        QStringLiteral("facetime"), QStringLiteral("integrated camera"), QStringLiteral("built-in"),
        QStringLiteral("built in"), QStringLiteral("macbook"), QStringLiteral("内蔵"), QStringLiteral("内置"),
        QStringLiteral("内接"), QStringLiteral("내장"), QStringLiteral("intégré"), QStringLiteral("integrata"),
        QStringLiteral("integrada"),
    };
    // The name is lower-cased first, so entries in the list must be lower case to match; "FaceTime
    // HD" is found through "facetime". No name gives false.
    return name && containsAny(name->toLower(), words);
}

// The caller must pass a lower-cased name, as the search is case-sensitive.
bool hasPhoneWord(const QString &lowerCaseName)
{
    static const QStringList words{QStringLiteral("iphone"), QStringLiteral("ipad"), QStringLiteral("continuity"),
                                   QStringLiteral("android"), QStringLiteral("phone")};
    return containsAny(lowerCaseName, words);
}

bool hasCameraWord(const QString &lowerCaseName)
{
    static const QStringList words{QStringLiteral("camera"), QStringLiteral("webcam"), QStringLiteral("uvc"),
                                   QStringLiteral("cam"), QStringLiteral("video"), QStringLiteral("kestrel")};
    return containsAny(lowerCaseName, words);
}

// Reads a 32-bit location as a bus number in the top byte followed by six 4-bit port numbers, one
// per step down the hub chain. For example 0x14320000 gives bus 20 and ports 3 and 2, so "20-3.2".
QString usbPortPath(int64_t location)
{
    // Zero is also what usbPortLabels passes for a device without a location, so it has to give an
    // empty path.
    if (location <= 0 || location > 0xFFFFFFFF)
        return {};
    QStringList ports;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const int port = int((location >> shift) & 0xF);
        // The first zero digit ends the chain; a location with no port at all, such as 0x14000000,
        // yields an empty path.
        if (port == 0)
            break;
        ports << QString::number(port);
    }
    if (ports.isEmpty())
        return {};
    return QString::number(location >> 24) + QLatin1Char('-') + ports.join(QLatin1Char('.'));
}

// Labels only devices that share a non-empty name with another one, keyed by deviceId. Those
// without a usable location get no entry, so callers must allow for a missing key.
QHash<QString, QString> usbPortLabels(const std::vector<UsbDevice> &devices)
{
    const auto lastPort = [](const QString &path) {
        return path.mid(std::max(path.lastIndexOf(QLatin1Char('-')), path.lastIndexOf(QLatin1Char('.'))) + 1);
    };
    // Holds pointers into `devices`, valid only while that vector is left unchanged, which its
    // const reference keeps to within this call.
    QHash<QString, QList<const UsbDevice *>> byName;
    for (const UsbDevice &d : devices) {
        if (d.productName && !d.productName->isEmpty())
            byName[*d.productName].append(&d);
    }
    QHash<QString, QString> labels;
    for (const QList<const UsbDevice *> &same : std::as_const(byName)) {
        if (same.size() < 2)
            continue;
        QHash<QString, QString> paths;  // deviceId -> chain
        QHash<QString, int> lastNumbers; // last port number -> how many end in it
        for (const UsbDevice *d : same) {
            const QString path = usbPortPath(d->locationId.value_or(0));
            if (path.isEmpty())
                continue;
            paths.insert(d->deviceId, path);
            ++lastNumbers[lastPort(path)];
        }
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            const QString last = lastPort(it.value());
            // The last port number is enough when no other device of that name ends in it;
            // otherwise the whole path is used. With "20-3.2", "20-1.2" and "20-4" the labels are
            // "20-3.2", "20-1.2" and "4".
            labels.insert(it.key(), lastNumbers.value(last) > 1 ? it.value() : last);
        }
    }
    return labels;
}

} // namespace vidora
