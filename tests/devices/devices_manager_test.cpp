#include "event_loop.h"
#include "fake_camera.h"

#include "devices/camera_session.h"
#include "devices/devices_manager.h"
#include "devices/usb_device_channel.h"
#include "devices/usb_device_service.h"

#include "channel/binary_messenger.h"
#include "core/app_zone.h"
#include "channel/method_channel.h"
#include "platform/camera/tiff_writer.h"
#include "platform/window_manager.h"

#include "backends/virtual/virtual_backend.h"
#include "channel/plugin_registry.h"
#include "portwatch_plugin.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <memory>

#include <gtest/gtest.h>

using namespace vidora;
using channel::StringMap;
using channel::Value;
using channel::ValueList;
using vidora::test::spinUntil;

namespace {

// Cameras 1, 2 and 3 of vendor 0x1D6B, each with a capture device named after it.
StringMap record(int n)
{
    return StringMap{{"deviceId", QStringLiteral("7531-%1").arg(256 + n)}, {"vendorId", 7531}, {"productId", 256 + n},
                     {"productName", QStringLiteral("Camera %1").arg(n)}, {"deviceType", "camera"}};
}

camera::CaptureDeviceInfo capture(int n)
{
    return {QStringLiteral("vcam:1D6B:%1").arg(256 + n, 4, 16, QLatin1Char('0')).toUpper(), QStringLiteral("Camera %1").arg(n), {}};
}

// Holds every wait handed to it until the test lets that wait go, one at a time, so a
// test decides in which order suspended operations resume.
class HeldWaits
{
public:
    std::function<QCoro::Task<>(int)> sleeper()
    {
        return [this](int) -> QCoro::Task<> {
            auto wait = std::make_shared<test::Gate>();
            waits_.push_back(wait);
            co_await qCoro(wait.get(), &test::Gate::opened);
        };
    }
    int pending() const { return int(waits_.size()); }
    // Lets the wait at `index` (in the order they began) resume.
    void release(int index)
    {
        const std::shared_ptr<test::Gate> wait = waits_.at(size_t(index));
        waits_.erase(waits_.begin() + index);
        wait->open();
    }

private:
    std::vector<std::shared_ptr<test::Gate>> waits_;
};

void deleteForgottenObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DevicesManagerTest : public ::testing::Test
{
protected:
    DevicesManagerTest()
        : native(messengers.nativeEnd(), QStringLiteral("portwatch"))
        , client(messengers.applicationEnd())
        , service(client)
        , manager(service)
    {
        native.setMethodCallHandler([this](const channel::MethodCall &call, channel::MethodResult result) {
            if (call.method == "getInsertedUsbDevices") {
                ValueList list;
                for (int n : attached)
                    list.push_back(record(n));
                for (const StringMap &r : extraRecords)
                    list.push_back(r);
                result.success(list);
            } else {
                nativeCalls.push_back(call.method);
                result.success(true);
            }
        });
        service.cameraSession().setBackend(&backend);
        service.cameraSession().setSleeper([](int) -> QCoro::Task<> { co_return; });
        manager.setSleeper([this](int ms) -> QCoro::Task<> {
            gaps += ms;
            co_return;
        });
        manager.setCaptureFolderProvider([this] { return folder.path() + "/Vidora/"; });
    }

    // Queries and closes still under way end here, while the manager exists, instead of
    // staying suspended past the test.
    void TearDown() override { spinUntil([] { return false; }, 100); }

    void plug(std::vector<int> cameras)
    {
        attached = std::move(cameras);
        backend.devices.clear();
        for (int n : attached)
            backend.devices << capture(n);
    }
    void unplug(int n)
    {
        attached.erase(std::remove(attached.begin(), attached.end(), n), attached.end());
        backend.devices.removeIf([&](const camera::CaptureDeviceInfo &c) { return c.displayName.endsWith(QString::number(n)); });
        native.invokeMethod("usbDeviceRemoved", record(n));
    }
    bool settledOn(const QString &deviceId)
    {
        return spinUntil([&] { return manager.selectedDeviceId() == deviceId && !manager.currentCameraId().isEmpty(); });
    }
    void run(QCoro::Task<> task)
    {
        bool done = false;
        auto wrapper = [](QCoro::Task<> t, bool &finished) -> QCoro::Task<> {
            co_await std::move(t);
            finished = true;
        }(std::move(task), done);
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    QTemporaryDir folder;
    channel::MessengerPair messengers;
    channel::MethodChannel native;
    UsbDeviceChannel client;
    UsbDeviceService service;
    DevicesManager manager;
    test::FakeCameraBackend backend;
    std::vector<int> attached;
    std::vector<StringMap> extraRecords; // listed after the numbered cameras
    std::vector<QString> nativeCalls;    // the plug-in calls other than the listing
    int gaps = 0;
};

TEST_F(DevicesManagerTest, OneCameraAtStartIsSelectedAndOpened)
{
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    EXPECT_EQ(manager.currentCameraId(), capture(1).identifier);
    EXPECT_TRUE(spinUntil([&] { return !manager.saveDirectory().isEmpty(); }));
    EXPECT_EQ(manager.saveDirectory(), folder.path() + "/Vidora/");
    EXPECT_TRUE(QDir(manager.saveDirectory()).exists());
}

TEST_F(DevicesManagerTest, UnpluggingMovesTheSelectionAndForgetsTheDevice)
{
    plug({1, 2, 3});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    manager.setCameraResolutionFor("7531-257", CameraResolution::fullHD);
    manager.setCameraResolutionFor("7531-259", CameraResolution::low);

    // An unselected camera goes: its controller and resolutions stay.
    unplug(3);
    ASSERT_TRUE(spinUntil([&] { return manager.devices().size() == 2; }));
    EXPECT_TRUE(manager.hasController("7531-259"));
    EXPECT_EQ(manager.cameraResolutionFor("7531-259"), CameraResolution::low);
    EXPECT_EQ(manager.selectedDeviceId(), "7531-257");

    // The selected camera goes: the next one is selected, the first is forgotten.
    unplug(1);
    ASSERT_TRUE(settledOn("7531-258"));
    EXPECT_FALSE(manager.hasController("7531-257"));
    EXPECT_EQ(manager.cameraResolutionFor("7531-257"), std::nullopt);

    // The last camera goes: nothing is selected.
    unplug(2);
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty() && manager.selectedDeviceId().isEmpty(); }));
    EXPECT_TRUE(manager.currentCameraId().isEmpty());
    EXPECT_EQ(manager.currentRecord(), RecordResolution::p720);
}

TEST_F(DevicesManagerTest, ReselectingReusesTheStoredCameraAfterAGap)
{
    plug({1, 2});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    const UsbDevice first = manager.devices()[0];
    const UsbDevice second = manager.devices()[1];

    const int listingsBefore = backend.listings;
    run(manager.selectDevice(first)); // already selected: nothing happens
    EXPECT_EQ(backend.listings, listingsBefore);
    EXPECT_EQ(gaps, 0);

    run(manager.selectDevice(second));
    ASSERT_TRUE(settledOn("7531-258"));
    const int listingsAfterSecond = backend.listings;

    // The first device's controller kept its camera: no new mapping, a 50 ms gap instead.
    run(manager.selectDevice(first));
    EXPECT_EQ(manager.selectedDeviceId(), "7531-257");
    EXPECT_EQ(manager.currentCameraId(), capture(1).identifier);
    EXPECT_EQ(backend.listings, listingsAfterSecond);
    EXPECT_EQ(gaps, DevicesManager::kReopenGapMs);
}

TEST_F(DevicesManagerTest, ReleaseAllClosesOnlyTheSelectedDevice)
{
    plug({1, 2, 3});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    run(manager.releaseAllDevices());
    EXPECT_TRUE(manager.selectedDeviceId().isEmpty());
    EXPECT_EQ(service.cameraSession().state().status, DeviceStatus::disconnected);
    for (const char *id : {"7531-257", "7531-258", "7531-259"})
        EXPECT_TRUE(manager.hasController(id)) << id; // settings kept
}

TEST_F(DevicesManagerTest, OverlappingQueriesLeaveOneSelection)
{
    plug({1, 2});
    auto a = manager.queryDevices();
    auto b = manager.queryDevices();
    ASSERT_TRUE(settledOn("7531-257"));
    run(manager.queryDevices());
    EXPECT_EQ(manager.selectedDeviceId(), "7531-257");
    EXPECT_EQ(service.cameraSession().usedCameraIds().size(), 1);
}

// A camera is plugged while its capture device is not listed yet, and unplugged while
// its mapping waits between listings: its controller is forgotten (deleted). Another
// camera's capture device shows up before the wait ends. The mapping that resumes must
// neither touch the deleted controller nor select the vanished device, and gives back
// the capture device it took.
TEST_F(DevicesManagerTest, AMappingThatOutlivesItsUnpluggedDeviceChangesNothing)
{
    HeldWaits listingWaits;
    service.cameraSession().setSleeper(listingWaits.sleeper());
    attached = {1}; // the USB device only
    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return listingWaits.pending() == 1; }));
    const QPointer<DeviceController> first = &manager.controllerFor("7531-257");

    unplug(1);
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty(); }));
    deleteForgottenObjects();
    ASSERT_TRUE(first.isNull());

    backend.devices = {capture(2)};
    listingWaits.release(0);
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(manager.selectedDeviceId().isEmpty());
    EXPECT_TRUE(manager.currentCameraId().isEmpty());
    EXPECT_TRUE(service.cameraSession().cameraIdByUsbDevice().isEmpty());
    EXPECT_TRUE(service.cameraSession().usedCameraIds().isEmpty());

    // Camera 2's USB device arrives: it gets its own capture device.
    attached = {2};
    native.invokeMethod("usbDeviceAdded", record(2));
    ASSERT_TRUE(settledOn("7531-258"));
    EXPECT_EQ(manager.currentCameraId(), capture(2).identifier);
    EXPECT_EQ(service.cameraSession().cameraIdByUsbDevice(),
              (QHash<QString, QString>{{"7531-258", capture(2).identifier}}));
}

// The selected camera is being released (its camera's destroy takes a while) when it is
// unplugged: the second close forgets the controller, then the first close resumes.
TEST_F(DevicesManagerTest, ACloseThatOutlivesItsForgottenControllerChangesNothing)
{
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    const auto preview = backend.makeCamera(manager.currentCameraId());
    service.cameraSession().previewInitialised(manager.currentCameraId(), preview.get(), QSize(640, 480));
    backend.hang = true;
    const QPointer<DeviceController> controller = &manager.controllerFor("7531-257");

    auto release = manager.releaseAllDevices();
    unplug(1);
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty(); }));
    deleteForgottenObjects();
    ASSERT_TRUE(controller.isNull());

    preview->destroyGate.open(); // the destroy ends
    EXPECT_TRUE(spinUntil([&] { return backend.destroyed == 1; }));
    run(std::move(release));
    EXPECT_TRUE(manager.selectedDeviceId().isEmpty());
    EXPECT_FALSE(manager.hasController("7531-257"));
}

// Camera 1's first mapping waits for its capture device; the user picks camera 2
// meanwhile. When camera 1's mapping ends late it leaves the user's choice alone and
// gives its capture device back.
TEST_F(DevicesManagerTest, AFirstMappingThatEndsLateKeepsTheNewerChoice)
{
    HeldWaits listingWaits;
    service.cameraSession().setSleeper(listingWaits.sleeper());
    attached = {1, 2}; // no capture devices listed yet
    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return listingWaits.pending() == 1 && manager.devices().size() == 2; }));

    backend.devices = {capture(1), capture(2)};
    run(manager.selectDevice(manager.devices()[1]));
    ASSERT_TRUE(settledOn("7531-258"));

    listingWaits.release(0); // camera 1's mapping resumes and maps capture(1)
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(manager.selectedDeviceId(), "7531-258");
    EXPECT_EQ(manager.currentCameraId(), capture(2).identifier);
    EXPECT_EQ(service.cameraSession().usedCameraIds(), QSet<QString>{capture(2).identifier});
    EXPECT_EQ(service.cameraSession().cameraIdByUsbDevice(),
              (QHash<QString, QString>{{"7531-258", capture(2).identifier}}));
    EXPECT_TRUE(manager.controllerFor("7531-257").cameraId().isEmpty());
}

// Camera 1 is chosen again (its capture device is known: a 50 ms gap, then reopen) and
// unplugged inside the gap. It is closed and forgotten like a selected camera, and the
// gap's end does not bring it back.
TEST_F(DevicesManagerTest, ACameraUnpluggedInTheReopenGapIsNotSelectedAgain)
{
    plug({1, 2});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    const UsbDevice first = manager.devices()[0];
    run(manager.selectDevice(manager.devices()[1]));
    ASSERT_TRUE(settledOn("7531-258"));
    manager.setCameraResolutionFor("7531-257", CameraResolution::fullHD);

    HeldWaits reopenGaps;
    manager.setSleeper(reopenGaps.sleeper());
    auto reselect = manager.selectDevice(first);
    ASSERT_EQ(reopenGaps.pending(), 1);
    unplug(1);
    // The query reopens camera 2, which knows its capture device too: a second gap.
    ASSERT_TRUE(spinUntil([&] { return manager.devices().size() == 1 && reopenGaps.pending() == 2; }));
    reopenGaps.release(1);
    reopenGaps.release(0); // camera 1's gap ends last
    run(std::move(reselect));
    EXPECT_EQ(manager.selectedDeviceId(), "7531-258");
    EXPECT_EQ(manager.currentCameraId(), capture(2).identifier);
    EXPECT_FALSE(manager.hasController("7531-257"));
    EXPECT_EQ(manager.cameraResolutionFor("7531-257"), std::nullopt);
}

// Two units of one model whose type the plug-in could not tell (accepted by name), one
// after the other on the same port: the capture device is the same. Closing the first
// gives it back, so the second gets it.
TEST_F(DevicesManagerTest, AnUnknownTypedCameraGivesItsCaptureDeviceBackWhenClosed)
{
    const auto unit = [](const char *serial) {
        return StringMap{{"deviceId", QStringLiteral("7531-257-%1").arg(QLatin1String(serial))},
                         {"vendorId", 7531},
                         {"productId", 257},
                         {"productName", "USB Camera"},
                         {"deviceType", "unknown"}};
    };
    backend.devices = {capture(1)};
    extraRecords = {unit("A")};
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257-A"));
    EXPECT_EQ(manager.currentCameraId(), capture(1).identifier);

    extraRecords = {};
    native.invokeMethod("usbDeviceRemoved", unit("A"));
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty() && manager.selectedDeviceId().isEmpty(); }));
    EXPECT_EQ(nativeCalls, std::vector<QString>{"closeUsbDevice"}); // the plug-in still closes it
    EXPECT_TRUE(service.cameraSession().usedCameraIds().isEmpty());

    extraRecords = {unit("B")};
    native.invokeMethod("usbDeviceAdded", unit("B"));
    ASSERT_TRUE(settledOn("7531-257-B"));
    EXPECT_EQ(manager.currentCameraId(), capture(1).identifier);
}

TEST_F(DevicesManagerTest, ControllerForAnUnlistedDeviceThrows)
{
    try {
        manager.controllerFor("nope");
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "DeviceController not found for deviceId: nope");
    }
}

// The real plug-in with simulated cameras: the listing and the camera chosen at start
// follow the order in which the cameras were reported, on every run.
TEST_F(DevicesManagerTest, APhotoIsFittedToTheCameraResolutionAndNeverReplacesAFile)
{
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    const auto preview = backend.makeCamera(manager.currentCameraId());
    QImage frame(1920, 1080, QImage::Format_RGB888);
    frame.fill(QColor(40, 120, 200));
    preview->picture = {camera::encodeRgbTiff(frame.constBits(), 1920, 1080, int(frame.bytesPerLine())), frame.size(), {}};
    service.cameraSession().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1920, 1080));
    DeviceController &controller = manager.controllerFor("7531-257");
    const QString path = folder.path() + "/Photo_20260307-090503.png";

    const auto take = [&]() {
        std::optional<bool> taken;
        run([](DeviceController &c, QString p, std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await c.takePicture(p);
        }(controller, path, taken));
        return taken.value_or(false);
    };
    // The session's camera resolution (1280 x 720 unless chosen otherwise) is the target.
    ASSERT_EQ(service.cameraSession().cameraResolution(), CameraResolution::high);
    EXPECT_TRUE(take());
    EXPECT_EQ(QImageReader(path).size(), QSize(1280, 720));
    EXPECT_TRUE(take());
    EXPECT_EQ(QImageReader(folder.path() + "/Photo_20260307-090503-2.png").size(), QSize(1280, 720));

    // A resolution chosen for the device wins over the session's; `max` (no size) does not.
    manager.setCameraResolutionFor("7531-257", CameraResolution::square640);
    EXPECT_TRUE(take());
    EXPECT_EQ(QImageReader(folder.path() + "/Photo_20260307-090503-3.png").size(), QSize(640, 360));
    manager.setCameraResolutionFor("7531-257", CameraResolution::max);
    EXPECT_TRUE(take());
    EXPECT_EQ(QImageReader(folder.path() + "/Photo_20260307-090503-4.png").size(), QSize(1280, 720));

    // The camera's error: no file.
    preview->picture = {};
    EXPECT_FALSE(take());
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/Photo_20260307-090503-5.png"));
}

// Sleeps of a switch: polls and settling waits run on real timers at a tenth of their
// length, and the settling wait after the session's switch can be held open.
struct SwitchWaits {
    std::vector<int> asked;
    std::shared_ptr<test::Gate> holdAfter;
    DeviceController::Sleeper sleeper()
    {
        return [this](int ms) -> QCoro::Task<> {
            asked.push_back(ms);
            if (ms == 500 && holdAfter) {
                const std::shared_ptr<test::Gate> gate = holdAfter;
                co_await qCoro(gate.get(), &test::Gate::opened);
            } else {
                co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(1, ms / 10)));
            }
        };
    }
    int polls() const { return int(std::count(asked.begin(), asked.end(), 100)); }
};

TEST_F(DevicesManagerTest, SwitchesOfOneDeviceRunInTurnAndAStuckOneDropsTheNext)
{
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    DeviceController &controller = manager.controllerFor("7531-257");
    SwitchWaits waits;
    controller.setSleeper(waits.sleeper());
    const auto start = [&](CameraResolution r, std::optional<bool> &done) {
        [](DeviceController &c, CameraResolution res, std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await c.setCurrentResolution(res);
        }(controller, r, done);
    };

    // Two switches one after the other: the second waits for the first, then runs.
    std::optional<bool> first, second;
    start(CameraResolution::fullHD, first);
    ASSERT_TRUE(controller.isSwitching());
    spinUntil([] { return false; }, 5); // 50 ms, scaled
    ASSERT_TRUE(controller.isSwitching());
    start(CameraResolution::square1080, second);
    ASSERT_TRUE(spinUntil([&] { return first && second; }));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    EXPECT_GE(waits.polls(), 1);
    EXPECT_EQ(service.cameraSession().cameraResolution(), CameraResolution::square1080);
    EXPECT_EQ(service.cameraSession().nativeWidth(), 1080);
    EXPECT_FALSE(controller.isSwitching());

    // A switch that never settles: the next one polls 20 times and is dropped.
    waits.asked.clear();
    waits.holdAfter = std::make_shared<test::Gate>();
    std::optional<bool> stuck, dropped;
    start(CameraResolution::high, stuck);
    ASSERT_TRUE(spinUntil([&] { return service.cameraSession().cameraResolution() == CameraResolution::high; }));
    start(CameraResolution::ultraHD, dropped);
    ASSERT_TRUE(spinUntil([&] { return dropped.has_value(); }));
    EXPECT_FALSE(*dropped);
    EXPECT_EQ(waits.polls(), 20);
    EXPECT_EQ(service.cameraSession().cameraResolution(), CameraResolution::high);
    waits.holdAfter->open();
    ASSERT_TRUE(spinUntil([&] { return stuck.has_value(); }));
    EXPECT_TRUE(*stuck);
    EXPECT_FALSE(controller.isSwitching());
}

// A camera whose photo waits until the test lets it go.
class HeldPictureCamera : public test::FakeCamera
{
public:
    using test::FakeCamera::FakeCamera;
    QCoro::Task<camera::PictureResult> takePicture() override
    {
        pictureAsked = true;
        co_await qCoro(&pictureGate, &test::Gate::opened);
        co_return picture;
    }
    test::Gate pictureGate;
    bool pictureAsked = false;
};

enum class DeviceStep { switchSettling, switchSettled, stopProcessing, photo };

struct UnplugDuringCase {
    const char *name;
    DeviceStep step;
    bool answer;
    // The session's camera resolution at the end (the switch asks for fullHD).
    CameraResolution resolution;
};

void PrintTo(const UnplugDuringCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnpluggedDuring : public DevicesManagerTest, public ::testing::WithParamInterface<UnplugDuringCase>
{
};

// The camera is unplugged while an operation of its controller waits, and the controller
// is deleted before the wait ends. The operation ends without touching it (the sanitizer
// build reports any use of it) and does nothing more for the device that went: a
// resolution switch pushes nothing into the session, which now serves another camera.
TEST_P(UnpluggedDuring, TheOperationEndsWithoutItsController)
{
    const UnplugDuringCase &c = GetParam();
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    ASSERT_TRUE(spinUntil([&] { return !manager.saveDirectory().isEmpty(); }));
    const QString staging = folder.path() + "/output.mp4";
    service.cameraSession().setStagingPath(staging);
    const auto preview =
        std::make_unique<HeldPictureCamera>(manager.currentCameraId(), &backend.destroyed, &backend.hang);
    preview->stagingFile = staging;
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(Qt::darkCyan);
    preview->picture = {camera::encodeRgbTiff(frame.constBits(), 64, 48, int(frame.bytesPerLine())), frame.size(), {}};
    service.cameraSession().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1280, 720));
    ASSERT_EQ(service.cameraSession().cameraResolution(), CameraResolution::high);
    DeviceController &controller = manager.controllerFor("7531-257");
    const QPointer<DeviceController> alive(&controller);

    // The wait the operation is held in.
    const auto gate = std::make_shared<test::Gate>();
    bool held = false;
    const auto holdAt = [gate, &held](int heldMs) {
        return [gate, heldMs, &held](int ms) -> QCoro::Task<> {
            const std::shared_ptr<test::Gate> wait = gate;
            if (ms != heldMs)
                co_return;
            held = true;
            co_await qCoro(wait.get(), &test::Gate::opened);
        };
    };
    std::optional<bool> answer;
    const auto keep = [&answer](QCoro::Task<bool> task) {
        startDetached([](QCoro::Task<bool> t, std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await std::move(t);
        }(std::move(task), answer));
    };
    switch (c.step) {
    case DeviceStep::switchSettling:
    case DeviceStep::switchSettled:
        controller.setSleeper(holdAt(c.step == DeviceStep::switchSettling ? 150 : 500));
        keep(controller.setCurrentResolution(CameraResolution::fullHD));
        break;
    case DeviceStep::stopProcessing: {
        std::optional<bool> started;
        run([](DeviceController &d, QString path, std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await d.startRecording(path);
        }(controller, manager.saveDirectory() + "Video_20260307-090503.mp4", started));
        ASSERT_EQ(started, true);
        manager.setPostProcessor([gate, &held](QString, std::function<void(double)>) -> QCoro::Task<> {
            const std::shared_ptr<test::Gate> wait = gate;
            held = true;
            co_await qCoro(wait.get(), &test::Gate::opened);
        });
        keep(controller.stopRecording([](double) {}));
        break;
    }
    case DeviceStep::photo:
        keep(controller.takePicture(manager.saveDirectory() + "Photo_20260307-090503.png"));
        ASSERT_TRUE(spinUntil([&] { return preview->pictureAsked; }));
        held = true;
        QObject::connect(gate.get(), &test::Gate::opened, preview.get(), [&] { preview->pictureGate.open(); });
        break;
    }
    ASSERT_TRUE(spinUntil([&] { return held; }));

    unplug(1);
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty(); }));
    deleteForgottenObjects();
    ASSERT_TRUE(alive.isNull());

    gate->open();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(service.cameraSession().cameraResolution(), c.resolution);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, UnpluggedDuring,
    ::testing::Values(
        UnplugDuringCase{"ResolutionSwitchBeforeTheSwitch", DeviceStep::switchSettling, false, CameraResolution::high},
        UnplugDuringCase{"ResolutionSwitchWhileItSettles", DeviceStep::switchSettled, false, CameraResolution::fullHD},
        UnplugDuringCase{"StopWhilePostProcessing", DeviceStep::stopProcessing, true, CameraResolution::high},
        UnplugDuringCase{"Photo", DeviceStep::photo, true, CameraResolution::high}),
    [](const ::testing::TestParamInfo<UnplugDuringCase> &param) { return std::string(param.param.name); });

enum class ManagerWait { query, latestMedia };

struct ManagerWaitCase {
    const char *name;
    ManagerWait wait;
};

void PrintTo(const ManagerWaitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManagerDeletedDuring : public DevicesManagerTest, public ::testing::WithParamInterface<ManagerWaitCase>
{
};

// A manager deleted while one of its tasks waits (a query for the plug-in's answer, the
// newest capture for the media store): the task ends without touching it (the sanitizer
// build reports any use of it).
TEST_P(ManagerDeletedDuring, ItsTaskEndsWithoutIt)
{
    auto doomed = std::make_unique<DevicesManager>(service);
    doomed->setSleeper([](int) -> QCoro::Task<> { co_return; });
    doomed->setCaptureFolderProvider([this] { return folder.path() + "/Vidora/"; });
    plug({1, 2});
    std::optional<channel::MethodResult> listing; // a plug-in answer held back
    const auto gate = std::make_shared<test::Gate>();
    bool held = false;
    bool done = false;
    const auto keep = [&done](QCoro::Task<> task) {
        startDetached([](QCoro::Task<> t, bool &finished) -> QCoro::Task<> {
            co_await std::move(t);
            finished = true;
        }(std::move(task), done));
    };
    switch (GetParam().wait) {
    case ManagerWait::query:
        native.setMethodCallHandler([&](const channel::MethodCall &call, channel::MethodResult result) {
            if (call.method == "getInsertedUsbDevices") {
                listing.emplace(std::move(result));
                held = true;
            } else {
                result.success(true);
            }
        });
        keep(doomed->queryDevices());
        break;
    case ManagerWait::latestMedia:
        doomed->setLatestMediaFinder([gate, &held](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            const std::shared_ptr<test::Gate> wait = gate;
            held = true;
            co_await qCoro(wait.get(), &test::Gate::opened);
            co_return QVariantMap{{QStringLiteral("path"), QStringLiteral("Photo_1.png")}};
        });
        keep(doomed->prepareSaveDirectory());
        break;
    }
    ASSERT_TRUE(spinUntil([&] { return held; }));
    doomed.reset();
    if (listing)
        listing->success(ValueList{record(1), record(2)});
    gate->open();
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

INSTANTIATE_TEST_SUITE_P(Waits, ManagerDeletedDuring,
                         ::testing::Values(ManagerWaitCase{"Query", ManagerWait::query},
                                           ManagerWaitCase{"LatestMedia", ManagerWait::latestMedia}),
                         [](const ::testing::TestParamInfo<ManagerWaitCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(DevicesStartOrderTest, TheFirstReportedCameraIsSelectedAndTheListKeepsReportOrder)
{
    constexpr int kCameras = 8;
    channel::PluginHost host;
    std::vector<std::unique_ptr<portwatch::UsbBackend>> backends;
    backends.push_back(std::make_unique<portwatch::VirtualUsbBackend>(kCameras));
    portwatch::PortwatchPlugin::registerWith(*host.registry().registrarFor(portwatch::PortwatchPlugin::kRegistrationKey),
                                             std::move(backends));
    UsbDeviceChannel client(host.applicationMessenger());
    UsbDeviceService service(client);
    DevicesManager manager(service);
    test::FakeCameraBackend cameras;
    QStringList reported;
    for (int n = 1; n <= kCameras; ++n) {
        const qint64 location = 0xFE000000LL | (qint64(n) << 20);
        reported << QStringLiteral("4617-22083-%1").arg(location);
        cameras.devices << camera::CaptureDeviceInfo{
            QStringLiteral("0x%1/vcam%2")
                .arg(QStringLiteral("%1%2%3")
                         .arg(location, 8, 16, QLatin1Char('0'))
                         .arg(portwatch::VirtualUsbBackend::kVendorId, 4, 16, QLatin1Char('0'))
                         .arg(portwatch::VirtualUsbBackend::kProductId, 4, 16, QLatin1Char('0'))
                         .toUpper())
                .arg(n),
            QStringLiteral("Vidora Virtual Camera %1").arg(n), {}};
    }
    service.cameraSession().setBackend(&cameras);
    QTemporaryDir folder;
    manager.setCaptureFolderProvider([&] { return folder.path() + "/Vidora/"; });

    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
    QStringList listed;
    for (const UsbDevice &d : manager.devices())
        listed << d.deviceId;
    EXPECT_EQ(listed, reported);
    EXPECT_EQ(manager.selectedDeviceId(), reported.front());
    EXPECT_EQ(manager.currentCameraId(), cameras.devices.front().identifier);
    // The plug-in's added events start queries of their own: let them end while the
    // plug-in still answers.
    spinUntil([] { return false; }, 500);
}

class ShutdownTest : public DevicesManagerTest
{
protected:
    ShutdownTest()
        : windowManager(&window)
    {
        window.resize(200, 100);
        window.show();
        manager.setWindowManager(&windowManager);
    }
    QWindow window;
    WindowManager windowManager;
};

TEST_F(ShutdownTest, TwoCloseRequestsStartOneSequenceAndTheWindowCloses)
{
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    int sequences = 0;
    QObject::connect(&manager, &DevicesManager::shutdownFinished, [&] { ++sequences; });

    window.close(); // prevent-close holds the window open and reports the request
    window.close();
    EXPECT_TRUE(manager.isClosing());
    ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }));
    EXPECT_TRUE(manager.selectedDeviceId().isEmpty());
    EXPECT_EQ(sequences, 1);
}

TEST_F(ShutdownTest, AReleaseThatNeverEndsDoesNotKeepTheWindowOpen)
{
    plug({1});
    manager.onInit();
    ASSERT_TRUE(settledOn("7531-257"));
    backend.hang = true;
    const auto preview = backend.makeCamera(manager.currentCameraId());
    service.cameraSession().previewInitialised(manager.currentCameraId(), preview.get(), QSize(640, 480));
    manager.setReleaseLimitMs(100);
    window.close();
    ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }));
    EXPECT_FALSE(manager.selectedDeviceId().isEmpty()); // the release is still running

    // The release ends late after all, and leaves nothing waiting behind the test.
    preview->destroyGate.open();
    EXPECT_TRUE(spinUntil([&] { return backend.destroyed == 1; }));
}

TEST_F(ShutdownTest, WithoutDevicesTheWindowClosesAtOnce)
{
    plug({});
    manager.onInit();
    window.close();
    EXPECT_TRUE(spinUntil([&] { return !window.isVisible(); }));
}

} // namespace
