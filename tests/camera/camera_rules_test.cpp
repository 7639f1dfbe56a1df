// Pure rules of the camera component: mode selection, USB location numbers and
// capture-device identifiers, the virtual cameras' identities, a recording's frame counts,
// the picture controls' values.

#include "platform/camera/camera_controls.h"
#include "platform/camera/camera_types.h"
#include "platform/camera/capture_identifier.h"
#include "platform/camera/list_cameras.h"
#include "platform/camera/virtual_cameras.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vidora::camera;

namespace {

CameraMode raw(int w, int h, double fps = 30, const char *format = "YUY2")
{
    return CameraMode{w, h, QString::fromLatin1(format), fps};
}
CameraMode mjpg(int w, int h, double fps = 30)
{
    return CameraMode{w, h, QStringLiteral("MJPG"), fps};
}

struct ModeCase
{
    const char *name;
    QList<CameraMode> modes;
    PictureResolution preset;
    std::optional<CameraMode> expected;
};

class SelectModeTest : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(SelectModeTest, ChoosesSizeThenFormat)
{
    const ModeCase &c = GetParam();
    EXPECT_EQ(selectMode(c.modes, c.preset), c.expected) << c.name;
}

const QList<CameraMode> kWebcam{raw(640, 480), raw(1280, 720, 10), raw(1920, 1080, 5),
                                mjpg(640, 480),  mjpg(1280, 720),    mjpg(1920, 1080)};

INSTANTIATE_TEST_SUITE_P(
    Table, SelectModeTest,
    ::testing::Values(
        ModeCase{"exact size, raw reaches the rate", kWebcam, PictureResolution::Medium, raw(640, 480)},
        ModeCase{"exact size, raw too slow over USB 2: MJPEG", kWebcam, PictureResolution::VeryHigh,
                 mjpg(1920, 1080)},
        ModeCase{"max takes the largest size", kWebcam, PictureResolution::Max, mjpg(1920, 1080)},
        ModeCase{"no 4K: largest not larger", kWebcam, PictureResolution::UltraHigh, mjpg(1920, 1080)},
        ModeCase{"nothing small enough: the smallest", kWebcam, PictureResolution::Low, raw(640, 480)},
        ModeCase{"4:3 camera asked for 1080p gets 1024x768",
                 {raw(320, 240), raw(640, 480), raw(1024, 768)}, PictureResolution::VeryHigh, raw(1024, 768)},
        ModeCase{"not larger means in both directions",
                 {raw(1080, 1080), raw(720, 720), raw(480, 480)}, PictureResolution::High, raw(720, 720)},
        ModeCase{"square camera asked for 320x240 gets its smallest",
                 {raw(1080, 1080), raw(480, 480)}, PictureResolution::Low, raw(480, 480)},
        ModeCase{"equal rates keep raw", {mjpg(640, 480), raw(640, 480)}, PictureResolution::Medium, raw(640, 480)},
        ModeCase{"MJPEG only", {mjpg(1280, 720, 30)}, PictureResolution::High, mjpg(1280, 720, 30)},
        ModeCase{"highest raw rate of the size", {raw(640, 480, 15), raw(640, 480, 30, "NV12")},
                 PictureResolution::Medium, raw(640, 480, 30, "NV12")},
        ModeCase{"no modes", {}, PictureResolution::High, std::nullopt}));

struct LocationCase
{
    int bus;
    const char *devpath;
    std::optional<std::uint32_t> expected;
};

TEST(UsbLocationNumber, BusByteThenOneDigitPerPort)
{
    const LocationCase cases[] = {
        {1, "4", 0x01400000u},
        {2, "1.3", 0x02130000u},
        {3, "1.2.3.4.5.6", 0x03123456u},
        {1, "15", 0x01F00000u},
        {255, "2", 0xFF200000u},
        {4, "0", 0x04000000u},          // root hub
        {1, "16", std::nullopt},        // port above 15
        {1, "1.2.3.4.5.6.7", std::nullopt}, // deeper than 6
        {1, "0.1", std::nullopt},
        {256, "1", std::nullopt},
        {-1, "1", std::nullopt},
        {1, "", std::nullopt},
        {1, "1..2", std::nullopt},
        {1, "+3", std::nullopt},
        {1, "a", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(usbLocationNumber(c.bus, QString::fromLatin1(c.devpath)), c.expected) << c.bus << "-" << c.devpath;
}

TEST(UsbPortFromSysfsPath, TakesTheUsbDeviceElementNearestTheNode)
{
    const auto hub = usbPortFromSysfsPath(
        QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1.3/2-1.3:1.0/video4linux/video2"));
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->busNumber, 2);
    EXPECT_EQ(hub->devpath, QStringLiteral("1.3"));
    EXPECT_FALSE(usbPortFromSysfsPath(QStringLiteral("/sys/devices/platform/vivid.0/video4linux/video0")));
    EXPECT_FALSE(usbPortFromSysfsPath(QString()));
}

TEST(CaptureIdentifier, CarriesLocationVendorAndProductInUpperCaseHex)
{
    EXPECT_EQ(usbCaptureIdentifier(0x14100000u, 0x05ac, 0x8514, QStringLiteral("video0")),
              QStringLiteral("0x1410000005AC8514/video0"));

    using Props = QMap<QString, QString>;
    const QString sysfs =
        QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/video4linux/video0");
    const struct
    {
        const char *name;
        Props props;
        QString expected;
    } cases[] = {
        {"USB camera",
         Props{{"sysfs.path", sysfs}, {"device.vendor.id", "046d"}, {"device.product.id", "0825"},
               {"api.v4l2.path", "/dev/video0"}},
         QStringLiteral("0x01400000046D0825/video0")},
        {"device.path when api.v4l2.path is missing",
         Props{{"sysfs.path", sysfs}, {"device.vendor.id", "046d"}, {"device.product.id", "0825"},
               {"device.path", "/dev/video4"}},
         QStringLiteral("0x01400000046D0825/video4")},
        {"no vendor: not a USB identifier", Props{{"sysfs.path", sysfs}, {"device.path", "/dev/video0"}},
         QStringLiteral("v4l2:/dev/video0")},
        {"vendor id that is not hex", Props{{"sysfs.path", sysfs}, {"device.vendor.id", "zz"},
                                            {"device.product.id", "0825"}, {"device.path", "/dev/video0"}},
         QStringLiteral("v4l2:/dev/video0")},
        {"port above 15", Props{{"sysfs.path", "/sys/devices/usb1/1-16/1-16:1.0/video4linux/video0"},
                                {"device.vendor.id", "046d"}, {"device.product.id", "0825"},
                                {"device.path", "/dev/video0"}},
         QStringLiteral("v4l2:/dev/video0")},
        {"nothing to open", Props{{"device.vendor.id", "046d"}}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(linuxCaptureIdentifier(c.props), c.expected) << c.name;
}

// A device monitor that only probed the node's path (GStreamer's when it is not started)
// reports no USB facts: sysfs gives them, so the camera keeps its USB identifier.
TEST(CaptureIdentifier, TakesTheUsbFactsOfAProbedNodeFromSysfs)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString usb = sys.filePath(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2"));
    const QString node = usb + QStringLiteral("/1-2:1.0/video4linux/video0");
    const QString platform = sys.filePath(QStringLiteral("devices/platform/vivid.0/video4linux/video2"));
    ASSERT_TRUE(QDir().mkpath(node) && QDir().mkpath(platform) && QDir().mkpath(sys.filePath("class/video4linux")));
    for (const auto &[name, value] : {std::pair{"idVendor", "046d\n"}, std::pair{"idProduct", "082d\n"}}) {
        QFile f(usb + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value);
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/video4linux/video0"),
                            sys.filePath(QStringLiteral("class/video4linux/video0"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../devices/platform/vivid.0/video4linux/video2"),
                            sys.filePath(QStringLiteral("class/video4linux/video2"))));

    using Props = QMap<QString, QString>;
    const Props probed = withSysfsUsbProperties(Props{{"device.path", "/dev/video0"}}, sys.path());
    EXPECT_EQ(probed.value("device.vendor.id"), QStringLiteral("046d"));
    EXPECT_EQ(probed.value("device.product.id"), QStringLiteral("082d"));
    EXPECT_EQ(probed.value("sysfs.path"), node);
    EXPECT_EQ(linuxCaptureIdentifier(probed), QStringLiteral("0x01200000046D082D/video0"));

    // What the monitor reported wins; a node without a USB device, or without sysfs, gets nothing.
    const Props udev{{"device.path", "/dev/video0"}, {"device.vendor.id", "1234"}, {"device.product.id", "5678"},
                     {"sysfs.path", "/sys/devices/usb1/1-3/1-3:1.0/video4linux/video0"}};
    EXPECT_EQ(withSysfsUsbProperties(udev, sys.path()), udev);
    const Props vivid{{"device.path", "/dev/video2"}};
    EXPECT_EQ(linuxCaptureIdentifier(withSysfsUsbProperties(vivid, sys.path())), QStringLiteral("v4l2:/dev/video2"));
    const Props gone{{"device.path", "/dev/video9"}};
    EXPECT_EQ(withSysfsUsbProperties(gone, sys.path()), gone);
}

TEST(VirtualCameras, IdentityMatchesTheSimulatedUsbCamera)
{
    const VirtualCameraIdentity two = VirtualCameras::identity(2);
    EXPECT_EQ(two.vendorId, 0x1209);
    EXPECT_EQ(two.productId, 0x5643);
    EXPECT_EQ(two.productName, QStringLiteral("Vidora Virtual Camera 2"));
    EXPECT_EQ(two.location, 0xFE200000u);
    EXPECT_EQ(two.identifier, QStringLiteral("0xFE20000012095643/vcam2"));
    // What the session's matching looks for: the location, vendor and product texts.
    EXPECT_TRUE(two.identifier.toUpper().contains(QStringLiteral("FE200000")));
    EXPECT_TRUE(two.identifier.toUpper().contains(QStringLiteral("1209")));
    EXPECT_TRUE(two.identifier.toUpper().contains(QStringLiteral("5643")));
}

TEST(VirtualCameras, ShapesRepeatEveryThreeCameras)
{
    const auto largest = [](int number) { return selectMode(VirtualCameras::modes(number), PictureResolution::Max)->size(); };
    EXPECT_EQ(largest(1), QSize(1920, 1080));
    EXPECT_EQ(largest(2), QSize(1024, 768));
    EXPECT_EQ(largest(3), QSize(1080, 1080));
    EXPECT_EQ(largest(4), QSize(1920, 1080));
    for (const CameraMode &m : VirtualCameras::modes(5))
        EXPECT_EQ(m.frameRate, 30.0);
    EXPECT_NE(VirtualCameras::testPattern(1), VirtualCameras::testPattern(2));
}

TEST(VirtualCameras, PlugAndUnplugAtRunTime)
{
    VirtualCameras::setCount(2);
    EXPECT_EQ(VirtualCameras::plugged(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(VirtualCameras::unplug(1));
    EXPECT_FALSE(VirtualCameras::unplug(1));
    EXPECT_FALSE(VirtualCameras::numberOf(VirtualCameras::identity(1).identifier));
    EXPECT_EQ(VirtualCameras::plug(), 1); // the lowest free number
    EXPECT_FALSE(VirtualCameras::plug(2)); // already attached
    EXPECT_FALSE(VirtualCameras::plug(16));
    EXPECT_EQ(VirtualCameras::devices().size(), 2);
    VirtualCameras::setCount(99);
    EXPECT_EQ(VirtualCameras::plugged().size(), size_t(VirtualCameras::kMaxCameras));
    EXPECT_EQ(VirtualCameras::plug(), 0);
    VirtualCameras::setCount(0);
    EXPECT_TRUE(VirtualCameras::devices().isEmpty());
}

TEST(ListCameras, OneLinePerDeviceWithModes)
{
    const QList<CaptureDeviceInfo> devices{
        {QStringLiteral("0x01400000046D0825/video0"), QStringLiteral("HD Webcam"),
         {raw(640, 480), mjpg(1920, 1080, 29.97)}},
        {QStringLiteral("v4l2:/dev/video3"), QString(), {}}};
    EXPECT_EQ(captureDeviceLines(devices),
              (QStringList{QStringLiteral("0x01400000046D0825/video0\tHD Webcam\t640x480 YUY2 30fps, 1920x1080 MJPG 29.97fps"),
                           QStringLiteral("v4l2:/dev/video3\t\t")}));
}

struct StatsCase
{
    const char *name;
    qint64 in;
    qint64 encoded;
    qint64 dropped;
    const char *text;
};

class RecordingStatsTest : public ::testing::TestWithParam<StatsCase>
{
};

TEST_P(RecordingStatsTest, EndedRecordingCountsWhatTheFileLacks)
{
    const StatsCase &c = GetParam();
    const RecordingStats stats = endedRecordingStats(c.in, c.encoded);
    EXPECT_EQ(stats, (RecordingStats{c.in, c.encoded, c.dropped}));
    EXPECT_EQ(recordingStatsText(stats), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RecordingStatsTest,
    ::testing::Values(StatsCase{"encoder_fell_behind", 90, 60, 30, "90 frames in, 60 encoded, 30 dropped"},
                      StatsCase{"every_frame_encoded", 90, 90, 0, "90 frames in, 90 encoded, 0 dropped"},
                      StatsCase{"nothing_arrived", 0, 0, 0, "0 frames in, 0 encoded, 0 dropped"}),
    [](const ::testing::TestParamInfo<StatsCase> &row) { return std::string(row.param.name); });

} // namespace

// A value is brought into the control's range and onto its steps before it is sent.
TEST(ControlValues, FittedToRangeStepsAndChoices)
{
    ControlInfo focus{ControlId::focus, ControlKind::range, 0, 250, 5, 0, 0, {}};
    ControlInfo odd{ControlId::exposure, ControlKind::range, 3, 2047, 7, 250, 250, {}};
    ControlInfo coarse{ControlId::gain, ControlKind::range, 0, 10, 4, 0, 0, {}};
    ControlInfo toggle{ControlId::autoFocus, ControlKind::toggle, 0, 1, 1, 1, 1, {}};
    ControlInfo power{ControlId::powerLineFrequency, ControlKind::choice, 0, 2, 1, 2, 2, {0, 1, 2}};
    const struct
    {
        const ControlInfo *control;
        int in;
        int out;
    } cases[] = {
        {&focus, 12, 10},   {&focus, 13, 15},     {&focus, -4, 0},    {&focus, 999, 250},
        {&odd, 2046, 2047}, {&odd, 0, 3},         {&odd, 12, 10},     {&toggle, 7, 1},
        {&toggle, 0, 0},    {&power, 1, 1},       {&power, 3, 2},     {&power, -1, 2},
        {&coarse, 10, 8},   {&coarse, 5, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fittedValue(*c.control, c.in), c.out) << controlName(c.control->id).toStdString() << " " << c.in;
}

TEST(ControlValues, NamesAndAutomaticPairs)
{
    for (int i = 0; i < kControlIdCount; ++i)
        EXPECT_EQ(controlFromName(controlName(ControlId(i))), ControlId(i));
    EXPECT_EQ(controlFromName(QStringLiteral("zoom")), std::nullopt);
    EXPECT_EQ(automaticOf(ControlId::exposure), ControlId::autoExposure);
    EXPECT_EQ(manualOf(ControlId::autoWhiteBalance), ControlId::whiteBalanceTemperature);
    EXPECT_EQ(automaticOf(ControlId::brightness), std::nullopt);
    EXPECT_EQ(manualOf(ControlId::gain), std::nullopt);
}
