// The plug-in's logic over a fake backend: identifiers, classification, the built-in
// test, the device table and its events, the device commands and what crosses the
// channel.

#include "plugin_fixture.h"

#include <QThread>

using namespace vidora::portwatch;
using namespace vidora::portwatch::test;
using vidora::channel::MethodResponse;
using vidora::channel::ValueList;
using vidora::channel::ValueMap;

namespace {

// ---- identifiers ----------------------------------------------------------------------

struct IdentifierCase {
    const char *name;
    // What the backend reports for the device, under the registry's property names; the record
    // uses other names, such as vendorId for idVendor.
    PropertyMap properties;
    const char *deviceId;
    QStringList keys; // the record's keys besides the four that are always there
    friend void PrintTo(const IdentifierCase &c, std::ostream *os) { *os << c.name; }
};

class IdentifierTest : public PluginTest, public ::testing::WithParamInterface<IdentifierCase>
{
};

// Looks the record up by the expected identifier, then compares the complete set of keys, so a key
// too many fails just as a missing one does.
TEST_P(IdentifierTest, ComposesTheDeviceId)
{
    const IdentifierCase &c = GetParam();
    start({entry(c.properties)});
    ASSERT_EQ(plugin->connectedDevices().size(), 1);
    const StringMap &r = record(QString::fromUtf8(c.deviceId));
    ASSERT_FALSE(r.isEmpty()) << "no record under " << c.deviceId;
    QStringList keys;
    for (const auto &[key, value] : r)
        keys << key;
    // Both lists are sorted because only the presence of the keys matters here, not their order in
    // the record.
    keys.sort();
    QStringList expected = c.keys + QStringList{"connectedAt", "deviceId", "deviceType", "isBuiltIn"};
    expected.sort();
    EXPECT_EQ(keys, expected);
}

// With neither a serial nor a location this model's identifier is "12-34"; tests below rely on
// that.
const PropertyMap kModel{{"idVendor", Value(12)}, {"idProduct", Value(34)}};

// The base is taken by value, so kModel itself is never changed.
PropertyMap with(PropertyMap base, std::initializer_list<StringMap::Entry> extra)
{
    for (const auto &[key, value] : extra)
        base.insert(key, value);
    return base;
}

// The last part of the identifier is the serial if it is not empty, else a non-zero numeric
// location in decimal (0x14200000 becomes 337641472), else it is left out. An empty serial still
// keeps its serialNumber key, while a location of zero loses its key as well. A missing or wrongly
// typed vendor or product counts as 0 in the identifier but gets no key, so a 0 there does not
// show that the device reported one.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, IdentifierTest,
    ::testing::Values(
        IdentifierCase{"serial", with(kModel, {{"kUSBSerialNumberString", Value("A1B2")}, {"locationID", Value(56)}}),
                       "12-34-A1B2", {"vendorId", "productId", "serialNumber", "locationId"}},
        IdentifierCase{"emptySerial", with(kModel, {{"kUSBSerialNumberString", Value("")}, {"locationID", Value(56)}}),
                       "12-34-56", {"vendorId", "productId", "serialNumber", "locationId"}},
        IdentifierCase{"location", with(kModel, {{"locationID", Value(0x14200000)}}), "12-34-337641472",
                       {"vendorId", "productId", "locationId"}},
        IdentifierCase{"locationZero", with(kModel, {{"locationID", Value(0)}}), "12-34", {"vendorId", "productId"}},
        IdentifierCase{"locationNotANumber", with(kModel, {{"locationID", Value("56")}}), "12-34",
                       {"vendorId", "productId"}},
        IdentifierCase{"neither", kModel, "12-34", {"vendorId", "productId"}},
        IdentifierCase{"noVendorOrProduct", PropertyMap{{"kUSBSerialNumberString", Value("S9")}}, "0-0-S9",
                       {"serialNumber"}},
        IdentifierCase{"wrongTypes",
                       PropertyMap{{"idVendor", Value("12")}, {"idProduct", Value(34)},
                                   {"kUSBProductString", Value(5)}, {"kUSBVendorString", Value("Acme")}},
                       "0-34", {"productId", "vendorName"}}),
    [](const auto &p) { return std::string(p.param.name); });

// Without a serial or a usable location two units of one model cannot be told apart: both become
// "12-34", and the second overwrites the first.
TEST_F(PluginTest, SameModelAtLocationZeroSharesOneIdentifierAndTheLaterRecordWins)
{
    start();
    backend->attach({entry(with(kModel, {{"locationID", Value(0)}, {"kUSBProductString", Value("First")}})),
                     entry(with(kModel, {{"locationID", Value(0)}, {"kUSBProductString", Value("Second")}}))});
    ASSERT_EQ(plugin->connectedDevices().size(), 1);
    EXPECT_EQ(*record("12-34").find("productName"), Value("Second"));

    // Distinct locations separate the units again: 12-34-17825792 and 12-34-18874368 join the
    // existing "12-34", which makes three.
    backend->attach({entry(with(kModel, {{"locationID", Value(0x01100000)}})),
                     entry(with(kModel, {{"locationID", Value(0x01200000)}}))});
    EXPECT_EQ(plugin->connectedDevices().size(), 3);
}

// ---- classification -------------------------------------------------------------------

struct ClassCase {
    const char *name;
    std::optional<QString> productName;
    // nullopt leaves the property out of the entry, which is a different input from a reported
    // class 0, although both end as "unknown".
    std::optional<int> deviceClass;
    const char *type;
    QString line; // the diagnostic line of the deciding rule
    friend void PrintTo(const ClassCase &c, std::ostream *os) { *os << c.name; }
};

class ClassificationTest : public PluginTest, public ::testing::WithParamInterface<ClassCase>
{
};

// Checks the resulting type and also which rule produced it. The type alone would not tell:
// "other" comes from the built-in name filter as well as from class 3.
TEST_P(ClassificationTest, TypesTheDevice)
{
    const ClassCase &c = GetParam();
    PropertyMap properties = kModel;
    if (c.productName)
        properties.insert(QStringLiteral("kUSBProductString"), Value(*c.productName));
    if (c.deviceClass)
        properties.insert(QStringLiteral("bDeviceClass"), Value(*c.deviceClass));
    // The parent says plainly that it is not built in, so the physical location cannot decide and
    // only the name and class rules are tested.
    start({entry(properties, port(Value(false)))});
    const StringMap &r = record("12-34");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(*r.find("deviceType"), Value(c.type));
    EXPECT_TRUE(logged(c.line)) << c.line.toStdString();
    // This line carries the name as the device reported it, whereas the lines of the name rules
    // carry it in lower case.
    EXPECT_TRUE(logged(QStringLiteral("Determining device type for productName: ")
                       + c.productName.value_or(QStringLiteral("unknown"))));
}

// The rules form a chain in which the first match wins, so their order matters. Built-in names
// come first: "FaceTime HD Keyboard" is "other" although it contains keyboard and has class 3.
// Camera names beat hub names and the class, as "USB Camera Hub" with class 9 shows. The class is
// consulted only when no name rule matches: "UVC Device" becomes a camera through class 14. Class
// 239 has no type of its own and ends as "unknown", with the number logged.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClassificationTest,
    ::testing::Values(
        ClassCase{"faceTimeKeyboard", QStringLiteral("FaceTime HD Keyboard"), 3, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): facetime hd keyboard")},
        ClassCase{"integrated", QStringLiteral("Integrated Webcam"), 14, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): integrated webcam")},
        ClassCase{"builtInHyphen", QStringLiteral("Built-in iSight"), {}, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): built-in isight")},
        ClassCase{"builtInSpace", QStringLiteral("Built In Camera"), {}, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): built in camera")},
        ClassCase{"macbook", QStringLiteral("MacBook Air Camera"), {}, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): macbook air camera")},
        ClassCase{"japanese", QStringLiteral("\u5185\u8535\u30ab\u30e1\u30e9"), {}, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): \u5185\u8535\u30ab\u30e1\u30e9")},
        ClassCase{"chinese", QStringLiteral("\u5185\u7f6e\u6444\u50cf\u5934"), {}, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): \u5185\u7f6e\u6444\u50cf\u5934")},
        ClassCase{"korean", QStringLiteral("\ub0b4\uc7a5 \uce74\uba54\ub77c"), {}, "other",
                  QStringLiteral("Device identified as built-in camera (filtered): \ub0b4\uc7a5 \uce74\uba54\ub77c")},
        ClassCase{"cameraBeforeHub", QStringLiteral("USB Camera Hub"), 9, "camera",
                  QStringLiteral("Device identified as camera by name: usb camera hub")},
        ClassCase{"webcam", QStringLiteral("HD WebCam C270"), 239, "camera",
                  QStringLiteral("Device identified as camera by name: hd webcam c270")},
        ClassCase{"mouse", QStringLiteral("Gaming Mouse"), 0, "mouse",
                  QStringLiteral("Device identified as mouse by name: gaming mouse")},
        ClassCase{"keyboard", QStringLiteral("USB Keyboard"), 3, "keyboard",
                  QStringLiteral("Device identified as keyboard by name: usb keyboard")},
        ClassCase{"hubByName", QStringLiteral("USB2.0 Hub"), 9, "hub",
                  QStringLiteral("Device identified as hub by name: usb2.0 hub")},
        ClassCase{"otg", QStringLiteral("OTG Adapter"), {}, "otg",
                  QStringLiteral("Device identified as otg by name: otg adapter")},
        ClassCase{"nameFallsToClass", QStringLiteral("UVC Device"), 14, "camera",
                  QStringLiteral("Device identified as camera by class")},
        ClassCase{"class0", {}, 0, "unknown", QStringLiteral("Device identified as unknown")},
        ClassCase{"class3", {}, 3, "other", QStringLiteral("Device identified as HID device by class")},
        ClassCase{"class9", {}, 9, "hub", QStringLiteral("Device identified as hub by class")},
        ClassCase{"class14", {}, 14, "camera", QStringLiteral("Device identified as camera by class")},
        ClassCase{"class239", {}, 239, "unknown", QStringLiteral("Device class: 239")},
        ClassCase{"noNameNoClass", {}, {}, "unknown", QStringLiteral("Device identified as unknown")}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- built-in test ------------------------------------------------------------------

struct BuiltInCase {
    const char *name;
    // A function and not a finished entry, so that each chain of parents is built while its test
    // runs; it may also return null for a device without a parent.
    std::function<EntryPtr()> parent;
    bool builtIn;
    friend void PrintTo(const BuiltInCase &c, std::ostream *os) { *os << c.name; }
};

class BuiltInTest : public PluginTest, public ::testing::WithParamInterface<BuiltInCase>
{
};

// The flag is read from two levels above the device, and either level is enough to make it built
// in.
TEST_P(BuiltInTest, ReadsTheParentAndTheGrandparentOnly)
{
    // The name alone would make this a camera, so a result of "other" can come only from the
    // parents' flags.
    PropertyMap camera = with(kModel, {{"kUSBProductString", Value("USB Camera")}});
    start({entry(camera, GetParam().parent())});
    const StringMap &r = record("12-34");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(*r.find("isBuiltIn"), Value(GetParam().builtIn));
    // Being built in overrides the name: the application is then not offered the device as a
    // camera.
    EXPECT_EQ(*r.find("deviceType"), Value(GetParam().builtIn ? "other" : "camera"));
    EXPECT_TRUE(logged(QStringLiteral("isBuiltIn: ") + (GetParam().builtIn ? "true" : "false")));
    if (GetParam().builtIn) {
        EXPECT_TRUE(logged("Device identified as built-in (physical location)"));
    }
}

// A missing or false flag on the parent passes the question on to the grandparent, but an
// unreadable parent ends the search: the built-in grandparent behind it is not seen. The flag must
// be a real boolean, so the number 1 does not count. In the great-grandparent case the true flag
// sits on the third level and has no effect.
INSTANTIATE_TEST_SUITE_P(
    Parents, BuiltInTest,
    ::testing::Values(BuiltInCase{"parentOnly", [] { return port(Value(true), port(std::nullopt)); }, true},
                      BuiltInCase{"grandparentOnly", [] { return port(Value(false), port(Value(true))); }, true},
                      BuiltInCase{"grandparentWithoutParentFlag", [] { return port(std::nullopt, port(Value(true))); },
                                  true},
                      BuiltInCase{"neither", [] { return port(Value(false), port(Value(false))); }, false},
                      BuiltInCase{"greatGrandparentIgnored",
                                  [] { return port(Value(false), port(Value(false), port(Value(true)))); }, false},
                      BuiltInCase{"unreadableParent", [] { return unreadable(-536870208, port(Value(true))); }, false},
                      BuiltInCase{"unreadableGrandparent", [] { return port(Value(false), unreadable()); }, false},
                      BuiltInCase{"flagNotABoolean", [] { return port(Value(1)); }, false},
                      BuiltInCase{"noParent", [] { return EntryPtr(); }, false}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- the table and its events ---------------------------------------------------------

TEST_F(PluginTest, ReportsAttachedDevicesAtStartAndLaterChanges)
{
    // The same entry object is detached further down; its serial gives it the identifier
    // "12-34-S1".
    const EntryPtr camera = entry(with(kModel, {{"kUSBProductString", Value("USB Camera")},
                                                {"kUSBSerialNumberString", Value("S1")}}));
    start({camera});
    settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].method, QStringLiteral("usbDeviceAdded"));
    // The event carries the stored record itself, including its connection time, so the two must
    // be equal in full.
    EXPECT_EQ(events[0].arguments, Value(record("12-34-S1")));

    const EntryPtr keyboard = entry(PropertyMap{{"idVendor", Value(1)}, {"idProduct", Value(2)},
                                                {"kUSBProductString", Value("Keyboard")}});
    backend->attach({keyboard});
    settle();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].arguments, Value(record("1-2")));

    // Set only after both devices were added, so the fixed time can appear only in what is built
    // from here on.
    plugin->setClock([] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'250)); });
    backend->detach({camera});
    settle();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].method, QStringLiteral("usbDeviceRemoved"));
    const StringMap *removed = events[2].arguments.stringMap();
    ASSERT_TRUE(removed);
    // Built anew at removal: the same description with the time of removal.
    EXPECT_EQ(*removed->find("deviceId"), Value("12-34-S1"));
    EXPECT_EQ(*removed->find("productName"), Value("USB Camera"));
    // Times in records are seconds as a double: 1,700,000,000,250 ms become 1700000000.25. The
    // quarter second is exact in binary, so comparing for equality works.
    EXPECT_EQ(*removed->find("connectedAt"), Value(1'700'000'000.25));
    EXPECT_EQ(plugin->connectedDevices().keys(), QList<QString>{"1-2"});
}

// Identifiers chosen so that a hash table would hand them back in another order; the
// table and the listing keep the order of the reports, a re-report keeps its place.
TEST_F(PluginTest, TheTableAndTheListingKeepTheReportOrder)
{
    QList<QString> reported;
    EntryList initial;
    // The numbers become the last part of the identifiers, from "12-34-9" to "12-34-7", in neither
    // rising nor falling order, so a sorted table would fail too.
    for (int n : {9, 3, 14, 1, 7}) {
        initial.push_back(entry(with(kModel, {{"locationID", Value(n)}})));
        reported << QStringLiteral("12-34-%1").arg(n);
    }
    start(initial);
    backend->attach({entry(with(kModel, {{"locationID", Value(12)}})), entry(with(kModel, {{"locationID", Value(5)}}))});
    reported << "12-34-12" << "12-34-5";
    // This entry has a new handle, yet it replaces the record at location 3: devices are matched
    // by identifier. The record takes the new name and stays in second place.
    backend->attach({entry(with(kModel, {{"locationID", Value(3)}, {"kUSBProductString", Value("Again")}}))});
    // Removal goes by identifier as well; this entry was never attached itself. What remains is 9,
    // 3, 1, 7, 12, 5.
    backend->detach({entry(with(kModel, {{"locationID", Value(14)}}))});
    reported.removeOne("12-34-14");

    EXPECT_EQ(plugin->connectedDevices().keys(), reported);
    EXPECT_EQ(*record("12-34-3").find("productName"), Value("Again"));
    // Asks over the channel too, since the order must also survive encoding and decoding.
    const MethodResponse listed = call("getInsertedUsbDevices");
    ASSERT_TRUE(listed.result.list());
    QList<QString> listedOrder;
    for (const Value &r : *listed.result.list())
        listedOrder << *r.stringMap()->find("deviceId")->string();
    EXPECT_EQ(listedOrder, reported);
}

// The removal event is built from the detached entry and not from the table, so it does not depend
// on an earlier attach.
TEST_F(PluginTest, RemovalOfAnUnknownDeviceIsStillAnnounced)
{
    start();
    backend->detach({entry(kModel)});
    settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].method, QStringLiteral("usbDeviceRemoved"));
}

TEST_F(PluginTest, UnreadableDevicesAreNeitherStoredNorAnnounced)
{
    start();
    // Two ways to fail: a read that returns an error status, and one that returns status 0 but no
    // map. Each has its own diagnostic.
    backend->attach({unreadable(-536870208), unreadable(0)});
    EXPECT_TRUE(logged("IORegistryEntryCreateCFProperties returned: -536870208"));
    EXPECT_TRUE(logged("Failed to get device properties, result: -536870208"));
    EXPECT_TRUE(logged("Failed to convert properties to [String: Any]"));

    const EntryPtr camera = entry(kModel);
    backend->attach({camera});
    // With no properties there is no identifier, so this removal can neither touch the table nor
    // be announced; the camera's arrival stays the only event.
    backend->detach({unreadable()});
    settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].method, QStringLiteral("usbDeviceAdded"));
    EXPECT_EQ(plugin->connectedDevices().size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("Getting device info for device: %1").arg(camera->handle())));
}

// ---- what crosses the channel -----------------------------------------------------------

TEST_F(PluginTest, RecordsDecodedOnTheApplicationEndEqualThoseOfThePlugin)
{
    // The two devices cover opposite cases. The first has all the strings, one of them outside
    // ASCII, and a parent that is not built in; the second has only numbers and a built-in parent.
    start({entry(with(kModel, {{"kUSBProductString", Value("USB Camera")}, {"kUSBVendorString", Value("Acme")},
                               {"kUSBSerialNumberString", Value("\u00e9-1")}, {"bDeviceClass", Value(239)}}),
                 port(Value(false))),
           entry(PropertyMap{{"idVendor", Value(0x05ac)}, {"idProduct", Value(0x8600)}, {"locationID", Value(7)}},
                 port(Value(true)))});
    const MethodResponse response = call("getInsertedUsbDevices");
    ASSERT_EQ(response.kind, MethodResponse::Kind::Success);
    const ValueList *records = response.result.list();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    for (const Value &received : *records) {
        const StringMap *map = received.stringMap();
        ASSERT_TRUE(map);
        // Each received map is compared with the plug-in's record of the same identifier, so a
        // value that changed its type or content on the way shows up.
        EXPECT_EQ(*map, record(*map->find("deviceId")->string()));
    }
    // A device without string descriptors has none of their keys.
    const StringMap &bare = record("1452-34304-7");
    // The keys are missing altogether rather than present with a null. The identifier is 0x05ac,
    // 0x8600 and the location in decimal.
    EXPECT_FALSE(bare.contains("productName") || bare.contains("vendorName") || bare.contains("serialNumber"));
    EXPECT_EQ(*bare.find("deviceType"), Value("other"));
}

TEST_F(PluginTest, EmptyTableAnswersAnEmptyListAndUnknownMethodsAreNotImplemented)
{
    start();
    // No devices is still a success with a list, never null, so the application can iterate over
    // the result without a special case.
    EXPECT_EQ(call("getInsertedUsbDevices"), MethodResponse::success(Value(ValueList{})));
    // Method names are compared with case.
    EXPECT_EQ(call("getinsertedusbdevices"), MethodResponse::notImplemented());
    EXPECT_EQ(call("listDevices", Value(StringMap{{"deviceId", Value("x")}})), MethodResponse::notImplemented());
}

// ---- device commands --------------------------------------------------------------------

struct CommandCase {
    const char *name;
    const char *method;
    Value arguments;
    // For arguments that cannot be used this is a plain false or null within a successful reply,
    // not a channel error.
    Value reply;
    const char *status; // the status event that follows the reply, if any
    friend void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }
};

class CommandTest : public PluginTest, public ::testing::WithParamInterface<CommandCase>
{
};

// Runs with an empty device table: the commands take the identifier as given and do not require
// the device to be attached.
TEST_P(CommandTest, RepliesAndThenReportsTheStatus)
{
    const CommandCase &c = GetParam();
    start();
    const MethodResponse response = call(c.method, c.arguments);
    // call() returns as soon as the reply is in. The status event comes later, and where none is
    // expected this gives an unwanted one time to show up.
    settle();
    ASSERT_EQ(response.kind, MethodResponse::Kind::Success);
    EXPECT_EQ(response.result, c.reply);
    if (!c.status) {
        EXPECT_TRUE(events.empty());
        return;
    }
    ASSERT_EQ(events.size(), 1u);
    // The application must have its reply before the status change arrives; this checks the
    // sequence, not just that both came.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("reply ") + c.method, "event deviceStatusChanged"}));
    const StringMap *event = events[0].arguments.stringMap();
    ASSERT_TRUE(event);
    EXPECT_EQ(*event->find("deviceId"), *c.arguments.stringMap()->find("deviceId"));
    EXPECT_EQ(*event->find("status"), Value(c.status));
    // The key has to be there even though its value is null, and it must be checked before it is
    // dereferenced.
    ASSERT_TRUE(event->contains("errorMessage"));
    EXPECT_TRUE(event->find("errorMessage")->isNull());
    EXPECT_EQ(event->find("timestamp")->kind(), Value::Kind::Double);
    // Exactly deviceId, status, errorMessage and timestamp; a further key would fail here.
    EXPECT_EQ(event->size(), 4);
}

const Value kId(StringMap{{"deviceId", Value("12-34-A1")}});
// The reply is fixed and does not depend on the identifier sent.
const Value kFirmware(StringMap{{"version", Value("1.0.0")}, {"buildDate", Value("2026-03-12")},
                                {"deviceModel", Value("OTG Camera")}});

// Builds the arguments of commands that need a second value besides the identifier.
Value idWith(const char *key, Value value)
{
    StringMap map{{"deviceId", Value("12-34-A1")}};
    map.insert(QString::fromLatin1(key), std::move(value));
    return Value(map);
}

// Bad arguments are answered by kind of command: opening, closing and writing say false, while
// firmware, read and frame requests say null. Only a successful open or close is followed by a
// status event. Empty write data is accepted, unlike missing data or a list in place of bytes. A
// read of 64 gives an empty byte array, which differs from the null given when the length is
// missing or is text.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"open", "openUsbDevice", kId, Value(true), "connected"},
        CommandCase{"closeNeverAttached", "closeUsbDevice", Value(StringMap{{"deviceId", Value("9-9")}}), Value(true),
                    "disconnected"},
        CommandCase{"closeNoArguments", "closeUsbDevice", Value(), Value(false), nullptr},
        CommandCase{"openIdNotString", "openUsbDevice", Value(StringMap{{"deviceId", Value(5)}}), Value(false), nullptr},
        CommandCase{"openList", "openUsbDevice", Value(ValueList{Value("12-34")}), Value(false), nullptr},
        CommandCase{"openNonStringKeys", "openUsbDevice", Value(ValueMap{{Value(1), Value("x")}}), Value(false),
                    nullptr},
        CommandCase{"closeMissingId", "closeUsbDevice", Value(StringMap{{"id", Value("x")}}), Value(false), nullptr},
        CommandCase{"firmware", "getFirmwareInfo", kId, kFirmware, nullptr},
        CommandCase{"firmwareBad", "getFirmwareInfo", Value(), Value(), nullptr},
        CommandCase{"read", "readFromDevice", idWith("length", Value(64)), Value(QByteArray()), nullptr},
        CommandCase{"readNoLength", "readFromDevice", kId, Value(), nullptr},
        CommandCase{"readLengthText", "readFromDevice", idWith("length", Value("64")), Value(), nullptr},
        CommandCase{"write", "writeToDevice", idWith("data", Value(QByteArray("\x01\x02", 2))), Value(true), nullptr},
        CommandCase{"writeEmpty", "writeToDevice", idWith("data", Value(QByteArray())), Value(true), nullptr},
        CommandCase{"writeDataList", "writeToDevice", idWith("data", Value(ValueList{Value(1)})), Value(false), nullptr},
        CommandCase{"writeNoData", "writeToDevice", kId, Value(false), nullptr},
        CommandCase{"frameBad", "getImageFrame", Value(StringMap{}), Value(), nullptr}),
    [](const auto &p) { return std::string(p.param.name); });

// Consecutive frames may differ in their timestamp and in nothing else.
TEST_F(PluginTest, TwoFramesCarryTwoTimestamps)
{
    start();
    const MethodResponse first = call("getImageFrame", kId);
    const auto firstTaken = std::chrono::steady_clock::now();
    // The timestamps count whole milliseconds, so two requests in quick succession could carry the
    // same one; waiting more than 3 ms lets the strict comparison below hold. The steady clock is
    // not affected by changes to the system time.
    vidora::test::spinUntil([&] { return std::chrono::steady_clock::now() - firstTaken > std::chrono::milliseconds(3); });
    const MethodResponse second = call("getImageFrame", kId);
    const StringMap *a = first.result.stringMap();
    const StringMap *b = second.result.stringMap();
    ASSERT_TRUE(a && b);
    // A frame's timestamp is an integer, unlike the double in a status event.
    ASSERT_TRUE(a->find("timestamp")->integer() && b->find("timestamp")->integer());
    EXPECT_LT(*a->find("timestamp")->integer(), *b->find("timestamp")->integer());
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    // The wide margin of a minute tolerates a slow machine but still rejects a wrong unit or
    // epoch: a value in seconds would be off by far more.
    EXPECT_NEAR(double(*b->find("timestamp")->integer()), double(nowMs), 60'000.0);
    StringMap restA = *a, restB = *b;
    // Taken out of copies, so that the remaining keys can be compared as whole maps; an unexpected
    // extra key fails as well.
    restA.remove("timestamp");
    restB.remove("timestamp");
    EXPECT_EQ(restA, restB);
    EXPECT_EQ(restA, (StringMap{{"data", Value(QByteArray())}, {"width", Value(640)}, {"height", Value(480)},
                                {"format", Value(0)}}));
}

} // namespace
