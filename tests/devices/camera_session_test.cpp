#include "event_loop.h"
#include "fake_camera.h"

#include "devices/camera_session.h"
#include "devices/usb_device.h"
#include "platform/camera/virtual_cameras.h"

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

camera::CaptureDeviceInfo device(const char *id, const char *name)
{
    return camera::CaptureDeviceInfo{QString::fromLatin1(id), QString::fromUtf8(name), {}};
}

UsbDevice usb(const char *id, std::optional<QString> name = std::nullopt)
{
    UsbDevice d;
    d.deviceId = QString::fromLatin1(id);
    d.productName = std::move(name);
    d.deviceType = UsbDeviceType::camera;
    return d;
}

class CameraSessionTest : public ::testing::Test
{
protected:
    CameraSessionTest()
    {
        session.setBackend(&backend);
        session.setSleeper([this](int ms) -> QCoro::Task<> {
            sleptMs += ms;
            co_return;
        });
    }

    std::optional<QString> convert(const UsbDevice &d)
    {
        std::optional<std::optional<QString>> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await session.convertToUvcCamera(d); };
        auto task = run();
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    }

    test::FakeCameraBackend backend;
    CameraSession session;
    int sleptMs = 0;
};

// Two cameras of one model: 046D:0825 on ports 1 and 2 of bus 0x14.
const char *const kPort1 = "0x14100000046d0825";
const char *const kPort2 = "0x14200000046d0825";

TEST_F(CameraSessionTest, LocationPicksTheRightOneOfTwoIdenticalCameras)
{
    backend.devices = {device(kPort1, "HD Webcam C270"), device(kPort2, "HD Webcam C270")};
    // 1133-2085 is 046D-0825; 337641472 is location 0x14200000.
    EXPECT_EQ(convert(usb("1133-2085-337641472", QStringLiteral("HD Webcam C270"))), kPort2);
    EXPECT_EQ(session.state().status, DeviceStatus::connected);
    EXPECT_EQ(session.usedCameraIds(), QSet<QString>{kPort2});
    EXPECT_EQ(backend.listings, 1);
    EXPECT_EQ(sleptMs, 0);
}

// Two units of one model with serial numbers: their identifiers end in the serial, so
// each is found by the location the plug-in reports beside it, whichever is mapped
// first. A numeric serial is no location: 20 is 0x14, which both identifiers contain.
TEST(CameraSessionMatching, UnitsOfOneModelWithSerialsFindTheirOwnCameras)
{
    struct Unit {
        const char *id;
        const char *serial;
        int64_t location;
        const char *camera;
    };
    const std::vector<std::vector<Unit>> setups = {
        {{"1133-2085-20", "20", 0x14200000, kPort2}, {"1133-2085-10", "10", 0x14100000, kPort1}},
        {{"1133-2085-B2", "B2", 0x14200000, kPort2}, {"1133-2085-A1", "A1", 0x14100000, kPort1}},
    };
    for (const std::vector<Unit> &units : setups) {
        test::FakeCameraBackend backend;
        backend.devices = {device(kPort1, "HD Webcam C270"), device(kPort2, "HD Webcam C270")};
        CameraSession session;
        session.setBackend(&backend);
        for (const Unit &unit : units) {
            UsbDevice d = usb(unit.id, QStringLiteral("HD Webcam C270"));
            d.serialNumber = QString::fromLatin1(unit.serial);
            d.locationId = unit.location;
            std::optional<std::optional<QString>> result;
            auto run = [&]() -> QCoro::Task<> { result = co_await session.convertToUvcCamera(d); }();
            ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
            EXPECT_EQ(*result, QString::fromLatin1(unit.camera)) << unit.id;
        }
    }
}

TEST_F(CameraSessionTest, SameLocationIsShared)
{
    backend.devices = {device(kPort1, "Cam A")};
    EXPECT_EQ(convert(usb("1133-2085-336592896")), kPort1);
    EXPECT_EQ(convert(usb("9999-1-336592896")), kPort1);
    EXPECT_EQ(session.cameraIdByUsbDevice().size(), 2);
    EXPECT_EQ(session.usedCameraIds().size(), 1);
}

TEST_F(CameraSessionTest, NumbersThenNameThenFallback)
{
    backend.devices = {device("FaceTime-05ac-8514", "FaceTime HD Camera"), device("cam-1", "Studio Cam"),
                       device("0x1410000004f2b6dd", "Other")};
    // A numeric serial is read as a location: "1" is found in "cam-1".
    EXPECT_EQ(convert(usb("4660-22136-1")), "cam-1");
    // Vendor 04F2 and product B6DD, no location part.
    EXPECT_EQ(convert(usb("1266-46813")), "0x1410000004f2b6dd");
    // Nothing by number; the built-in camera is still taken by its exact name.
    EXPECT_EQ(convert(usb("1-2-abc", QStringLiteral("facetime hd camera"))), "FaceTime-05ac-8514");
    // Nothing left: no fallback onto a used or built-in camera.
    EXPECT_EQ(convert(usb("7-8")), std::nullopt);
    EXPECT_EQ(session.state().status, DeviceStatus::disconnected);
}

TEST_F(CameraSessionTest, FallbackTakesTheFirstFreeExternalCamera)
{
    backend.devices = {device("MacBook-cam", "MacBook Air Camera"), device("abc", "Capture"), device("def", "Capture 2")};
    EXPECT_EQ(convert(usb("100-200")), "abc");
    EXPECT_EQ(convert(usb("300-400")), "def");
}

TEST_F(CameraSessionTest, OnlyBuiltInCamerasListFiveTimesAndFindNothing)
{
    backend.devices = {device("FaceTime-1", "FaceTime HD Camera")};
    EXPECT_EQ(convert(usb("1133-2085", QStringLiteral("USB Camera"))), std::nullopt);
    EXPECT_EQ(backend.listings, 5);
    EXPECT_EQ(sleptMs, 4000);
    EXPECT_EQ(session.state().status, DeviceStatus::disconnected);
    EXPECT_EQ(convert(usb("nohyphen")), std::nullopt);
}

TEST_F(CameraSessionTest, ReleaseForgetsTheMappingAndRaisesTheViewGeneration)
{
    // Releasing an unmapped device still answers true.
    bool released = false;
    auto first = [&]() -> QCoro::Task<> { released = co_await session.releaseCamera("never-mapped"); }();
    ASSERT_TRUE(spinUntil([&] { return released; }));
    EXPECT_EQ(session.state().status, DeviceStatus::disconnected);

    backend.devices = {device(kPort1, "Cam")};
    const QString id = convert(usb("1133-2085-336592896")).value();
    const QString keyBefore = session.previewKey(id);
    session.previewLoading(id);
    EXPECT_EQ(session.state().status, DeviceStatus::connecting);
    const auto camera = backend.makeCamera(id);
    session.previewInitialised(id, camera.get(), QSize(1920, 1080));
    EXPECT_EQ(session.controller(), camera.get());
    EXPECT_EQ(session.nativeWidth(), 1920);
    EXPECT_EQ(session.state().status, DeviceStatus::connected);

    released = false;
    auto second = [&]() -> QCoro::Task<> { released = co_await session.releaseCamera("1133-2085-336592896"); }();
    ASSERT_TRUE(spinUntil([&] { return released; }));
    EXPECT_EQ(backend.destroyed, 1);
    EXPECT_EQ(session.controller(), nullptr);
    EXPECT_TRUE(session.usedCameraIds().isEmpty());
    EXPECT_NE(session.previewKey(id), keyBefore);
}

TEST(AspectClasses, BandsOfFiveHundredthsAroundSquareWideAndFourThree)
{
    const struct {
        double width, height;
        AspectClass expected;
    } cases[] = {{1.33, 1, AspectClass::fourThree}, {1.40, 1, AspectClass::other},  {1024, 768, AspectClass::fourThree},
                 {1920, 1080, AspectClass::wide},   {1.80, 1, AspectClass::wide},    {1080, 1080, AspectClass::square},
                 {1.04, 1, AspectClass::square},    {1280, 1024, AspectClass::other}, {0, 0, AspectClass::other}};
    for (const auto &c : cases)
        EXPECT_EQ(aspectClassOf(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(DefaultRecord, FollowsTheFramesAspect)
{
    EXPECT_EQ(defaultRecordFor({1920, 1080}), RecordResolution::p720);
    EXPECT_EQ(defaultRecordFor({1024, 768}), RecordResolution::p1024x768);
    EXPECT_EQ(defaultRecordFor({1080, 1080}), RecordResolution::square1080);
    EXPECT_EQ(defaultRecordFor({1280, 1024}), RecordResolution::p720); // 1.25: no class
    EXPECT_EQ(defaultRecordFor({0, 720}), std::nullopt);
}

QList<QSize> modeSizesOf(int virtualCamera)
{
    QList<QSize> sizes;
    for (const camera::CameraMode &mode : camera::VirtualCameras::modes(virtualCamera))
        sizes.append(mode.size());
    return sizes;
}

TEST(SupportedResolutions, ByTheFramesRatioAndNoLargerThanTheCamerasModes)
{
    using R = CameraResolution;
    // Frame size unknown: every value but max.
    EXPECT_EQ(supportedResolutionsFor({0, 0}, {}),
              (QList<R>{R::low, R::medium, R::high, R::fullHD, R::ultraHD, R::square640, R::square720, R::square1080}));
    // Modes unknown: by ratio alone.
    EXPECT_EQ(supportedResolutionsFor({1920, 1080}, {}), (QList<R>{R::high, R::fullHD, R::ultraHD}));
    EXPECT_EQ(supportedResolutionsFor({1024, 768}, {}), (QList<R>{R::low, R::medium}));
    EXPECT_EQ(supportedResolutionsFor({1080, 1080}, {}), (QList<R>{R::square640, R::square720, R::square1080}));
    // The simulated cameras' modes: the 16:9 one goes up to 1920 x 1080, not 3840 x 2160.
    EXPECT_EQ(supportedResolutionsFor({1920, 1080}, modeSizesOf(1)), (QList<R>{R::high, R::fullHD}));
    EXPECT_EQ(supportedResolutionsFor({1024, 768}, modeSizesOf(2)), (QList<R>{R::low, R::medium}));
    EXPECT_EQ(supportedResolutionsFor({1080, 1080}, modeSizesOf(3)),
              (QList<R>{R::square640, R::square720, R::square1080}));
    // A 720p webcam is offered nothing above 1280 x 720.
    EXPECT_EQ(supportedResolutionsFor({1280, 720}, {{640, 480}, {1280, 720}}), (QList<R>{R::high}));
}

TEST(CameraResolution, PresetsAndSizes)
{
    CameraSession session;
    session.setCameraResolution(CameraResolution::fullHD);
    EXPECT_EQ(session.pictureResolution(), camera::PictureResolution::VeryHigh);
    EXPECT_EQ(session.nativeWidth(), 1920);
    session.setCameraResolution(CameraResolution::max);
    EXPECT_EQ(session.pictureResolution(), camera::PictureResolution::Max);
    EXPECT_EQ(session.nativeWidth(), 1920); // max keeps the known size
    session.setCameraResolution(CameraResolution::square720);
    EXPECT_EQ(session.pictureResolution(), camera::PictureResolution::Max);
    EXPECT_EQ(session.nativeHeight(), 720);
    EXPECT_EQ(cameraResolutionLabel(CameraResolution::max), "Max");
    EXPECT_EQ(cameraResolutionLabel(CameraResolution::low), "320 x 240");
}

} // namespace
