// The udev backend under umockdev: emulated sysfs devices and uevents, no hardware.
// Run through umockdev-wrapper (ctest does), which preloads the emulation library.

// umockdev's header first: its GLib headers must not meet Qt's keyword macros.
#include <umockdev.h>

#include "plugin_fixture.h"

#include "backends/udev/usb_location.h"

#include <initializer_list>
#include <map>

using namespace vidora::portwatch;
using namespace vidora::portwatch::test;
using vidora::channel::MethodResponse;
using vidora::test::spinUntil;

namespace {

using Pairs = std::initializer_list<const char *>;

class UdevTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        bed = umockdev_testbed_new();
        ASSERT_TRUE(umockdev_in_mock_environment()) << "run this test through umockdev-wrapper";
    }

    void TearDown() override
    {
        g_object_unref(bed);
        PluginTest::TearDown();
    }

    // Adds a USB device (DEVTYPE usb_device) and answers its sysfs path.
    QByteArray addDevice(const char *name, const QByteArray &parent, Pairs attributes)
    {
        std::vector<const gchar *> attrs(attributes);
        attrs.push_back(nullptr);
        const gchar *properties[] = {"DEVTYPE", "usb_device", nullptr};
        gchar *path = umockdev_testbed_add_devicev(bed, "usb", name, parent.isEmpty() ? nullptr : parent.constData(),
                                                   const_cast<gchar **>(attrs.data()),
                                                   const_cast<gchar **>(properties));
        const QByteArray syspath(path);
        g_free(path);
        return syspath;
    }

    void startUdev()
    {
        plugin = PortwatchPlugin::registerWith(*host.registry().registrarFor(PortwatchPlugin::kRegistrationKey),
                                               PortwatchOptions{});
    }

    // The record without its time stamp, which is checked for its type.
    static StringMap timeless(const Value &record)
    {
        const StringMap *map = record.stringMap();
        if (!map)
            return {};
        StringMap copy = *map;
        EXPECT_EQ(copy.find("connectedAt") ? copy.find("connectedAt")->kind() : Value::Kind::Null, Value::Kind::Double);
        copy.remove("connectedAt");
        return copy;
    }

    UMockdevTestbed *bed = nullptr;
};

const StringMap kHub{{"vendorId", Value(0x05e3)},      {"productId", Value(0x0610)},
                     {"productName", Value("USB2.0 Hub")}, {"vendorName", Value("GenesysLogic")},
                     {"deviceId", Value("1507-1552-17825792")}, {"locationId", Value(0x01100000)},
                     {"isBuiltIn", Value(false)},         {"deviceType", Value("hub")}};
const StringMap kCamera{{"vendorId", Value(0x046d)},          {"productId", Value(0x0825)},
                        {"serialNumber", Value("A1B2C3")},       {"productName", Value("HD Webcam C270")},
                        {"vendorName", Value("Logitech")},       {"deviceId", Value("1133-2085-A1B2C3")},
                        {"locationId", Value(0x01120000)}, // bus 1, ports 1.2
                        {"isBuiltIn", Value(false)},             {"deviceType", Value("camera")}};
const StringMap kKeyboard{{"vendorId", Value(0x04d9)},       {"productId", Value(0x1603)},
                          {"productName", Value("USB Keyboard")}, {"vendorName", Value("Holtek")},
                          {"deviceId", Value("1241-5635-19922944")}, {"locationId", Value(0x01300000)},
                          {"isBuiltIn", Value(false)},           {"deviceType", Value("keyboard")}};
// No string descriptors: typed by its video class alone.
const StringMap kLateCamera{{"vendorId", Value(0x0c45)},
                            {"productId", Value(0x6366)},
                            {"deviceId", Value("3141-25446-35782656")}, // bus 2, ports 2.2
                            {"locationId", Value(0x02220000)},
                            {"isBuiltIn", Value(false)},
                            {"deviceType", Value("camera")}};

TEST_F(UdevTest, EnumeratesThenFollowsAddAndRemove)
{
    const QByteArray hub = addDevice("1-1", {}, {"idVendor", "05e3", "idProduct", "0610", "bDeviceClass", "09",
                                                 "product", "USB2.0 Hub", "manufacturer", "GenesysLogic", "busnum",
                                                 "1", "devpath", "1", "removable", "unknown"});
    addDevice("1-1.2", hub, {"idVendor", "046d", "idProduct", "0825", "bDeviceClass", "ef", "product",
                             "HD Webcam C270", "manufacturer", "Logitech", "serial", "A1B2C3", "busnum", "1",
                             "devpath", "1.2", "removable", "removable"});
    addDevice("1-3", {}, {"idVendor", "04d9", "idProduct", "1603", "bDeviceClass", "00", "product", "USB Keyboard",
                          "manufacturer", "Holtek", "busnum", "1", "devpath", "3", "removable", "removable"});

    startUdev();
    ASSERT_EQ(plugin->connectedDevices().size(), 3);
    for (const StringMap &expected : {kHub, kCamera, kKeyboard}) {
        const QString id = *expected.find("deviceId")->string();
        EXPECT_EQ(timeless(Value(record(id))), expected) << id.toStdString();
    }
    ASSERT_TRUE(spinUntil([&] { return events.size() == 3; }));

    // What the application receives equals the table.
    const MethodResponse listed = call("getInsertedUsbDevices");
    ASSERT_TRUE(listed.result.list());
    ASSERT_EQ(listed.result.list()->size(), 3u);
    for (const Value &received : *listed.result.list())
        EXPECT_EQ(*received.stringMap(), record(*received.stringMap()->find("deviceId")->string()));

    events.clear();
    const QByteArray late = addDevice("2-2.2", {}, {"idVendor", "0c45", "idProduct", "6366", "bDeviceClass", "0e",
                                                    "busnum", "2", "devpath", "2.2"});
    ASSERT_TRUE(spinUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].method, QStringLiteral("usbDeviceAdded"));
    EXPECT_EQ(timeless(events[0].arguments), kLateCamera);
    EXPECT_EQ(plugin->connectedDevices().size(), 4);

    // sysfs goes with the device: the removal is described from what was read at "add".
    umockdev_testbed_uevent(bed, late.constData(), "remove");
    umockdev_testbed_remove_device(bed, late.constData());
    ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].method, QStringLiteral("usbDeviceRemoved"));
    EXPECT_EQ(timeless(events[1].arguments), kLateCamera);
    EXPECT_EQ(plugin->connectedDevices().size(), 3);
    EXPECT_FALSE(plugin->connectedDevices().contains("3141-25446-35782656"));
}

// A device counts as built in when its own port is fixed, or when the hub it hangs off
// is wired into the machine (the hub's own upstream port is fixed). The firmware's
// connect_type of a port, where there is one, outranks "removable".
TEST_F(UdevTest, BuiltInFollowsTheDevicePortAndTheHubsUpstreamPort)
{
    struct Case {
        const char *name;
        const char *parent; // "" on a root-hub port
        Pairs port;         // the sysfs attributes describing the port the device is plugged into
        bool builtIn;
    };
    // Bus 4, hub numbers 1-3 on the root hub, cameras behind them (no serial: identified
    // by location).
    const Case cases[] = {
        {"4-1", "", {"removable", "fixed"}, true},                         // hub soldered to the board
        {"4-1.1", "4-1", {"removable", "unknown"}, true},                  // its port knows nothing: the hub answers
        {"4-2", "", {"removable", "unknown", "port/connect_type", "hardwired"}, true},
        {"4-2.3", "4-2", {}, true},
        {"4-3", "", {"removable", "removable"}, false},                    // an external hub
        {"4-3.1", "4-3", {"removable", "unknown"}, false},
        {"4-4", "", {"removable", "fixed", "port/connect_type", "hotplug"}, false},
        {"4-5", "", {"removable", "unknown"}, false},
        {"4-5.2", "4-5", {"removable", "fixed"}, true},                    // fixed port of an external hub
    };
    std::map<QString, QByteArray> paths;
    std::map<QString, QString> ids;
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString devpath = name.mid(2);
        const QByteArray devpathText = devpath.toLatin1();
        std::vector<const char *> attributes{"idVendor", "0c45", "idProduct", "6366", "bDeviceClass", "0e",
                                             "busnum", "4", "devpath", devpathText.constData()};
        attributes.insert(attributes.end(), c.port.begin(), c.port.end());
        std::vector<const gchar *> attrs(attributes.begin(), attributes.end());
        attrs.push_back(nullptr);
        const gchar *properties[] = {"DEVTYPE", "usb_device", nullptr};
        const QByteArray parent = *c.parent ? paths.at(QString::fromLatin1(c.parent)) : QByteArray();
        gchar *path = umockdev_testbed_add_devicev(bed, "usb", c.name, parent.isEmpty() ? nullptr : parent.constData(),
                                                   const_cast<gchar **>(attrs.data()), const_cast<gchar **>(properties));
        paths[name] = QByteArray(path);
        g_free(path);
        ids[name] = QStringLiteral("3141-25446-%1").arg(*usbLocationNumber(4, devpath));
    }

    startUdev();
    ASSERT_EQ(plugin->connectedDevices().size(), qsizetype(std::size(cases)));
    for (const Case &c : cases) {
        const StringMap &r = record(ids[QString::fromLatin1(c.name)]);
        ASSERT_FALSE(r.isEmpty()) << c.name;
        EXPECT_EQ(*r.find("isBuiltIn"), Value(c.builtIn)) << c.name;
        EXPECT_EQ(*r.find("deviceType"), Value(c.builtIn ? "other" : "camera")) << c.name;
    }
}

TEST_F(UdevTest, OnlyTheFirstRemoveOfADeviceIsReported)
{
    startUdev();
    EXPECT_TRUE(plugin->connectedDevices().isEmpty());
    const QByteArray device = addDevice("3-1", {}, {"idVendor", "1234", "idProduct", "5678", "busnum", "3",
                                                    "devpath", "1"});
    ASSERT_TRUE(spinUntil([&] { return events.size() == 1; }));
    umockdev_testbed_uevent(bed, device.constData(), "change");
    umockdev_testbed_uevent(bed, device.constData(), "remove");
    umockdev_testbed_uevent(bed, device.constData(), "remove");
    ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }));
    settle();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].method, QStringLiteral("usbDeviceRemoved"));
    EXPECT_EQ(*events[1].arguments.stringMap()->find("deviceId"), Value("4660-22136-51380224"));
}

} // namespace
