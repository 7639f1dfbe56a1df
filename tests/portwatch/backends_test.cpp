// The backends' own logic that needs no device: udev location numbers and the virtual
// cameras with their control interface.

#include "plugin_fixture.h"

#include "backends/udev/usb_location.h"
#include "backends/virtual/virtual_backend.h"

using namespace vidora::portwatch;
using namespace vidora::portwatch::test;

namespace {

// A location of nullopt means the path is refused. The number is held in 64 bits because
// 0xffffffff, the largest one, must stay positive.
struct LocationCase {
    int bus;
    const char *devpath;
    std::optional<std::int64_t> location;
    friend void PrintTo(const LocationCase &c, std::ostream *os) { *os << c.bus << "-" << c.devpath; }
};

class LocationTest : public ::testing::TestWithParam<LocationCase>
{
};

TEST_P(LocationTest, PutsTheBusInTheTopByteAndOneDigitPerPort)
{
    EXPECT_EQ(usbLocationNumber(GetParam().bus, QString::fromLatin1(GetParam().devpath)), GetParam().location);
}

// Six hex digits follow the bus byte, filled from the left: bus 2 with "1.3" gives 02, then 1, 3
// and four zeros. A lone "0" adds no port digit, yet a zero later in a path is refused. So are a
// seventh port, a port above 15, a bus above 255 and empty or non-numeric parts, since none of
// them fits the layout.
INSTANTIATE_TEST_SUITE_P(
    Paths, LocationTest,
    ::testing::Values(LocationCase{1, "4", 0x01400000}, LocationCase{2, "1.3", 0x02130000},
                      LocationCase{3, "0", 0x03000000}, LocationCase{255, "15.15.15.15.15.15", 0xffffffff},
                      LocationCase{1, "1.2.3.4.5.6.7", std::nullopt}, LocationCase{1, "16", std::nullopt},
                      LocationCase{1, "2.0", std::nullopt}, LocationCase{256, "1", std::nullopt},
                      LocationCase{1, "", std::nullopt}, LocationCase{1, "1..2", std::nullopt},
                      LocationCase{1, "a", std::nullopt}, LocationCase{1, "-1", std::nullopt}));

class VirtualCamerasTest : public PluginTest
{
protected:
    // Stands in for start(): the inherited `backend` stays null here, so devices change only
    // through the returned pointer. The backend itself is moved into the plug-in, which keeps the
    // ownership.
    VirtualUsbBackend *startVirtual(int cameras)
    {
        std::vector<std::unique_ptr<UsbBackend>> backends;
        backends.push_back(std::make_unique<VirtualUsbBackend>(cameras));
        plugin = PortwatchPlugin::registerWith(*host.registry().registrarFor(PortwatchPlugin::kRegistrationKey),
                                               std::move(backends));
        return plugin->virtualBackend();
    }
};

TEST_F(VirtualCamerasTest, ReportsTheCamerasAskedForAsDistinctUsbCameras)
{
    VirtualUsbBackend *cameras = startVirtual(2);
    ASSERT_NE(cameras, nullptr);
    ASSERT_EQ(plugin->connectedDevices().size(), 2);
    for (const StringMap &r : plugin->connectedDevices()) {
        EXPECT_EQ(*r.find("deviceType"), Value("camera"));
        EXPECT_EQ(*r.find("isBuiltIn"), Value(false));
        EXPECT_EQ(*r.find("vendorId"), Value(VirtualUsbBackend::kVendorId));
        // The application splits identifiers at "-": vendor, product and serial only.
        EXPECT_EQ(r.find("deviceId")->string()->split(QLatin1Char('-')).size(), 3);
    }
    // The last parts are 0xFE100000 and 0xFE200000 in decimal: the two cameras differ only in the
    // first port digit.
    EXPECT_FALSE(record("4617-22083-4262461440").isEmpty());
    EXPECT_FALSE(record("4617-22083-4263510016").isEmpty());
}

TEST_F(VirtualCamerasTest, CamerasArePluggedAndUnpluggedAtRunTime)
{
    VirtualUsbBackend *cameras = startVirtual(1);
    settle();
    // Drops the announcement of the camera present at start, so that the count below starts from
    // zero.
    events.clear();

    EXPECT_EQ(cameras->plugCamera(), 2);
    EXPECT_TRUE(cameras->unplugCamera(1));
    // Unplugging a number that is no longer plugged returns false and must add no event, or the
    // two expected below would not match.
    EXPECT_FALSE(cameras->unplugCamera(1));
    EXPECT_EQ(cameras->pluggedCameras(), std::vector<int>{2});
    ASSERT_TRUE(vidora::test::spinUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[0].method, QStringLiteral("usbDeviceAdded"));
    EXPECT_EQ(*events[0].arguments.stringMap()->find("deviceId"), Value("4617-22083-4263510016"));
    EXPECT_EQ(events[1].method, QStringLiteral("usbDeviceRemoved"));
    EXPECT_EQ(*events[1].arguments.stringMap()->find("deviceId"), Value("4617-22083-4262461440"));
    EXPECT_EQ(plugin->connectedDevices().keys(), QList<QString>{"4617-22083-4263510016"});

    // The lowest free number is reused; there are at most kMaxCameras.
    for (int i = 0; i < VirtualUsbBackend::kMaxCameras - 1; ++i)
        EXPECT_NE(cameras->plugCamera(), 0);
    // Camera 2 was still plugged, so kMaxCameras - 1 more fill every number; a further plug
    // answers 0, which is no camera number.
    EXPECT_EQ(cameras->plugCamera(), 0);
}

} // namespace
