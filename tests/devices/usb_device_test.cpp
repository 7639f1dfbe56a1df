/*
 * Checks how loosely typed values from the native side become USB device and event records, and
 * what is then decided from those records. Parsing has three outcomes: a good field is kept, a
 * missing field gets a default, and a field of the wrong type throws UsbTypeError. The later tests
 * skip parsing and build UsbDevice values directly, to try the camera filter, the built-in name
 * words, and the port paths and labels. Most cases sit in tables whose name or input is printed on
 * failure, so a new rule usually means a new row.
 */
#include "devices/usb_device.h"
#include "devices/usb_device_channel.h"
#include "devices/usb_device_service.h"

#include "channel/binary_messenger.h"

#include <gtest/gtest.h>

using namespace vidora;
using channel::StringMap;
using channel::Value;

namespace {

// Missing fields are no error: an empty map gives the default device, and a null value in place of
// the map gives the "unknown" id.
TEST(UsbDeviceParsing, DefaultsAndKeptFields)
{
    EXPECT_EQ(UsbDevice::fromValue(StringMap{}), UsbDevice{});
    EXPECT_EQ(UsbDevice::fromValue(Value()).deviceId, "unknown");

    // vendorName and connectedAt are given here but have no counterpart in the expected value
    // below, so they are accepted without being compared.
    const UsbDevice d = UsbDevice::fromValue(StringMap{
        {"deviceId", "1133-2085-ABC"}, {"vendorId", 1133}, {"productId", 2085}, {"serialNumber", "ABC"},
        {"productName", "HD Webcam C615"}, {"vendorName", "Logitech"}, {"deviceType", "camera"},
        {"isBuiltIn", false}, {"connectedAt", 1734270000.5}, {"locationId", 0x01400000}});
    EXPECT_EQ(d, (UsbDevice{"1133-2085-ABC", 1133, 2085, QStringLiteral("HD Webcam C615"), UsbDeviceType::camera, false,
                            QStringLiteral("ABC"), 0x01400000}));
}

TEST(UsbDeviceParsing, TypeWordsAndTheBuiltInFlag)
{
    // deviceType is lenient where the other fields are strict: a word outside the list, a number
    // and a null each give unknown instead of throwing.
    const std::pair<Value, UsbDeviceType> types[] = {
        {"camera", UsbDeviceType::camera}, {"mouse", UsbDeviceType::mouse}, {"keyboard", UsbDeviceType::keyboard},
        {"hub", UsbDeviceType::hub}, {"otg", UsbDeviceType::otg}, {"other", UsbDeviceType::other},
        {"printer", UsbDeviceType::unknown}, {7, UsbDeviceType::unknown}, {Value(), UsbDeviceType::unknown},
    };
    for (const auto &[word, type] : types)
        EXPECT_EQ(UsbDevice::fromValue(StringMap{{"deviceType", word}}).deviceType, type) << toDebugText(word).toStdString();
    EXPECT_EQ(textForm(UsbDeviceType::camera), "UsbDeviceType.camera");

    // Only a real boolean true sets the flag. The text "true" and the number 1 are not converted
    // and, like null, count as false.
    const std::pair<Value, bool> builtIn[] = {{true, true}, {false, false}, {"true", false}, {1, false}, {Value(), false}};
    for (const auto &[flag, expected] : builtIn)
        EXPECT_EQ(UsbDevice::fromValue(StringMap{{"isBuiltIn", flag}}).isBuiltIn, expected) << toDebugText(flag).toStdString();
}

TEST(UsbDeviceParsing, WrongTypesAreTypeErrors)
{
    // Each record holds one wrong field, so a throw can only come from that field. connectedAt
    // must be a floating-point value: 1734270000 throws, while 1734270000.5 is accepted in the
    // first test. It and vendorName are type-checked even though the parsed device is not compared
    // on them.
    const StringMap wrong[] = {
        {{"deviceId", 12}}, {{"vendorId", "1133"}}, {{"productId", 1.5}}, {{"serialNumber", 5}},
        {{"productName", true}}, {{"vendorName", 3}}, {{"connectedAt", 1734270000}}, {{"locationId", "1-4"}},
    };
    for (const StringMap &record : wrong)
        EXPECT_THROW(UsbDevice::fromValue(record), UsbTypeError) << toDebugText(record).toStdString();
}

TEST(UsbEventParsing, TypeAndIdentifier)
{
    EXPECT_EQ(UsbEvent::fromValue(StringMap{{"type", "deviceAdded"}, {"deviceId", "1-2-3"}, {"timestamp", 1.5}}),
              (UsbEvent{UsbEventType::deviceAdded, "1-2-3"}));
    // An unrecognised type word falls back to deviceRemoved and a missing id to "unknown". A list
    // in place of the map, as in the next check, is read like an empty map.
    EXPECT_EQ(UsbEvent::fromValue(StringMap{{"type", "somethingElse"}}), (UsbEvent{UsbEventType::deviceRemoved, "unknown"}));
    EXPECT_EQ(UsbEvent::fromValue(channel::ValueList{}), (UsbEvent{UsbEventType::deviceRemoved, "unknown"}));
    // Leniency ends at the type of the value: an unknown word is accepted, but a number where the
    // word belongs throws.
    EXPECT_THROW(UsbEvent::fromValue(StringMap{{"type", 1}}), UsbTypeError);
    EXPECT_THROW(UsbEvent::fromValue(StringMap{{"deviceId", 1}}), UsbTypeError);
    EXPECT_THROW(UsbEvent::fromValue(StringMap{{"timestamp", "now"}}), UsbTypeError);
}

struct FilterCase {
    const char *name;
    UsbDevice device;
    bool required; // with {pid 0, vid 0} as the required device
    bool camera;
};

TEST(CameraFilter, Rules)
{
    using T = UsbDeviceType;
    // Some rows fix the order of the rules. "Camo" shows that "cam" in a name is enough for an
    // unknown device, so "Android Phone Cam" is refused only if the phone words are tested first.
    // The FaceTime row is typed camera and not flagged, so the name must be checked even then. The
    // hub with numbers 0 and 0 passes by matching the required pair, while the hub without numbers
    // does not: an absent number is not equal to 0.
    const FilterCase cases[] = {
        {"external webcam", {"a", 1133, 2085, QStringLiteral("HD Webcam C615"), T::camera, false, {}, {}}, true, true},
        {"FaceTime even when not flagged", {"b", 1452, 34068, QStringLiteral("FaceTime HD Camera"), T::camera, false, {}, {}}, true, false},
        {"flagged built in", {"c", 1, 2, QStringLiteral("USB Camera"), T::camera, true, {}, {}}, true, false},
        {"unknown named UVC", {"d", 3, 4, QStringLiteral("USB2.0 UVC PC Camera"), T::unknown, false, {}, {}}, true, true},
        {"phone words first", {"e", 5, 6, QStringLiteral("Android Phone Cam"), T::unknown, false, {}, {}}, true, false},
        {"integrated by name", {"f", 7, 8, QStringLiteral("Integrated Camera"), T::unknown, false, {}, {}}, true, false},
        {"cam alone admits", {"g", 9, 10, QStringLiteral("Camo"), T::unknown, false, {}, {}}, true, true},
        {"unknown without name", {"h", 9, 10, std::nullopt, T::unknown, false, {}, {}}, true, false},
        {"zero hub by numbers", {"i", 0, 0, QStringLiteral("Root Hub"), T::hub, false, {}, {}}, true, true},
        {"zero hub without the rule", {"i", 0, 0, QStringLiteral("Root Hub"), T::hub, false, {}, {}}, false, false},
        {"hub without numbers", {"j", std::nullopt, std::nullopt, QStringLiteral("Hub"), T::hub, false, {}, {}}, true, false},
        {"keyboard", {"k", 1, 1, QStringLiteral("Keyboard"), T::keyboard, false, {}, {}}, true, false},
        {"german built-in word", {"l", 1, 1, QStringLiteral("Kamera (intégrée)"), T::unknown, false, {}, {}}, true, false},
    };
    // The service refers to the client and the client to the messenger, so they are declared in
    // this order and destroyed in reverse.
    channel::MessengerPair messengers;
    UsbDeviceChannel client(messengers.applicationEnd());
    UsbDeviceService service(client);
    for (const FilterCase &c : cases) {
        // The list is set again for each row. The row "zero hub without the rule" follows one that
        // had the rule, so setting an empty list has to remove the earlier pair.
        service.setRequiredDevices(c.required ? std::vector<RequiredDevice>{{0, 0}} : std::vector<RequiredDevice>{});
        EXPECT_EQ(service.isCameraDevice(c.device), c.camera) << c.name;
    }
}

TEST(CameraFilter, BuiltInWords)
{
    EXPECT_FALSE(isBuiltInDeviceName(std::nullopt));
    // The names hold Chinese and Korean text, so they are decoded as UTF-8; Latin-1 would break
    // them into other characters and no word would match.
    for (const char *name : {"FaceTime HD Camera", "MacBook Air Camera", "Built-in iSight", "内置摄像头",
                             "내장 카메라", "Webcam integrata"})
        EXPECT_TRUE(isBuiltInDeviceName(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(isBuiltInDeviceName(QStringLiteral("Logitech BRIO")));
}

TEST(UsbPorts, PathsOfLocationNumbers)
{
    // The top byte is the first number, written in decimal, and each following hex digit is one
    // port: 0x02130000 is 02, 1, 3 and gives "2-1.3", and 0xFE200000 gives "254-2". With no port
    // digit, or a zero or negative location, the path is empty.
    const std::pair<int64_t, const char *> paths[] = {
        {0x01400000, "1-4"}, {0x02130000, "2-1.3"}, {0xFE200000, "254-2"}, {0x03F12345, "3-15.1.2.3.4.5"},
        {0x01000000, ""},    {0, ""},               {-5, ""},
    };
    for (const auto &[location, path] : paths)
        EXPECT_EQ(usbPortPath(location), QString::fromLatin1(path)) << std::hex << location;
}

// Each row: the devices listed (product name, location; 0: unknown), and the label each
// gets ("": none).
struct PortLabelCase {
    const char *name;
    std::vector<std::pair<const char *, int64_t>> devices;
    // One label for each device, in the same order; the test reads both lists by the same index,
    // so they must be equally long.
    std::vector<const char *> labels;
};

TEST(UsbPorts, SameNamedDevicesAreToldApartByTheirPort)
{
    // The short label is the last port number. In the second case 0x01230000 is 1-2.3 and
    // 0x01300000 is 1-3: both end in 3, so these two get the whole path, while 0x02100000 ends in
    // 1 and keeps the short "1". A device whose name is not shared gets no label.
    const PortLabelCase cases[] = {
        {"two units, one other camera",
         {{"Cam", 0xFE100000}, {"Cam", 0xFE200000}, {"Other", 0xFE300000}},
         {"1", "2", ""}},
        {"same last number: the whole chain for those",
         {{"Cam", 0x01230000}, {"Cam", 0x01300000}, {"Cam", 0x02100000}},
         {"1-2.3", "1-3", "1"}},
        {"unknown location gets none", {{"Cam", 0}, {"Cam", 0x01400000}}, {"", "4"}},
        {"names of their own", {{"Cam A", 0x01100000}, {"Cam B", 0x01200000}}, {"", ""}},
    };
    for (const PortLabelCase &c : cases) {
        std::vector<UsbDevice> devices;
        for (const auto &[name, location] : c.devices) {
            UsbDevice d;
            // The labels are keyed by device id, so devices of the same name still need different
            // ids: "id0", "id1" and so on.
            d.deviceId = QStringLiteral("id%1").arg(devices.size());
            d.productName = QString::fromLatin1(name);
            // Zero in the table leaves locationId unset, which is how a device without a known
            // location looks.
            if (location)
                d.locationId = location;
            devices.push_back(d);
        }
        const QHash<QString, QString> labels = usbPortLabels(devices);
        // value() gives an empty string for an id that is not in the hash, so "" in the table
        // matches a device that got no entry.
        for (size_t i = 0; i < devices.size(); ++i)
            EXPECT_EQ(labels.value(devices[i].deviceId), QString::fromLatin1(c.labels[i])) << c.name << ", device " << i;
    }
}

} // namespace
