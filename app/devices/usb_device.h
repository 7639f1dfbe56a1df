#pragma once

#include "channel/value.h"

#include <QHash>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vidora {

enum class UsbDeviceType { camera, mouse, keyboard, hub, otg, other, unknown };
enum class UsbEventType { deviceAdded, deviceRemoved };

// "UsbDeviceType.camera", "UsbEventType.deviceAdded".
QString textForm(UsbDeviceType type);
QString textForm(UsbEventType type);
// The plug-in's type word; anything else is unknown.
UsbDeviceType usbDeviceTypeFromValue(const channel::Value *value);

// A record of a value of the wrong type under a key whose type is fixed.
class UsbTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One USB device as the application sees it.
struct UsbDevice {
    QString deviceId = QStringLiteral("unknown");
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;
    std::optional<QString> productName;
    UsbDeviceType deviceType = UsbDeviceType::unknown;
    bool isBuiltIn = false;
    std::optional<QString> serialNumber;
    // Where it is plugged in, as the plug-in's location number (bus in the top byte, one
    // 4-bit digit per port); none when the plug-in could not tell.
    std::optional<int64_t> locationId;

    bool operator==(const UsbDevice &) const = default;

    // From a device record; throws UsbTypeError for a value of the wrong type.
    static UsbDevice fromValue(const channel::Value &value);
};

struct UsbEvent {
    UsbEventType type = UsbEventType::deviceRemoved;
    QString deviceId = QStringLiteral("unknown");

    bool operator==(const UsbEvent &) const = default;

    // From an event map of the channel client; throws UsbTypeError.
    static UsbEvent fromValue(const channel::Value &value);
};

// True when the lower-cased name holds a word that marks a camera built into the
// computer (FaceTime, integrated camera, ... in several languages).
bool isBuiltInDeviceName(const std::optional<QString> &name);

// The port chain of a USB location number as the kernel writes it: "<bus>-<port>[.<port>...]"
// (0x01400000 -> "1-4", 0x02130000 -> "2-1.3"). Empty for a location without a port.
QString usbPortPath(int64_t location);

// The port each device is told apart by, for the devices whose product name another
// listed device shares (two units of one model): the last port number of its chain, the
// number a user can find on the socket ("2"), or the whole chain ("1-2.3") where another
// of those names ends in the same number. Devices with a name of their own, and those
// whose location is unknown, have none.
QHash<QString, QString> usbPortLabels(const std::vector<UsbDevice> &devices);
bool hasPhoneWord(const QString &lowerCaseName);
bool hasCameraWord(const QString &lowerCaseName);

} // namespace vidora

Q_DECLARE_METATYPE(vidora::UsbDevice)
