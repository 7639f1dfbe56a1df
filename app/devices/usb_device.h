#pragma once

#include "channel/value.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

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
bool hasPhoneWord(const QString &lowerCaseName);
bool hasCameraWord(const QString &lowerCaseName);

} // namespace vidora

Q_DECLARE_METATYPE(vidora::UsbDevice)
