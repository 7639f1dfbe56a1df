// The settings screen's controller over the device manager: the record resolution
// checked against the camera's aspect, and the largest camera resolution applied and
// remembered for a device without a choice; the two setting rows of the screen: their
// texts and their pop-ups, the switch with its loading overlay and its failure.
#include "event_loop.h"
#include "one_camera_devices.h"

#include "core/app_zone.h"
#include "core/overlay_service.h"
#include "settings/setting_controller.h"

#include <QSignalSpy>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

class SettingControllerTest : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    SettingControllerTest() { settings.setDevicesManager(&manager); }
    ~SettingControllerTest() override { spinUntil([] { return false; }, 100); }

    void selectCamera()
    {
        manager.onInit();
        ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
    }

    SettingController settings;
};

// The screen opened on a streaming 1920 x 1080 camera (switched to 3840 x 2160, the
// largest offered), with the overlay layer that shows its pop-ups.
class SettingRowsTest : public SettingControllerTest
{
protected:
    SettingRowsTest() { OverlayService::setInstance(&overlay); }
    ~SettingRowsTest() override
    {
        spinUntil([] { return false; }, 100);
        OverlayService::setInstance(nullptr);
    }

    void openScreen()
    {
        selectCamera();
        preview = backend.makeCamera(manager.currentCameraId());
        session().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1920, 1080));
        settings.onInit();
        ASSERT_TRUE(spinUntil([&] {
            return settings.currentResolution() == CameraResolution::ultraHD && settings.rowsEnabled() &&
                   !device().isSwitching();
        }));
    }
    DeviceController &device() { return manager.controllerFor(QStringLiteral("7531-257")); }
    // The pop-up open with `tag`, waited for; null when none opens.
    const DialogModel::Dialog *popup(const QString &tag)
    {
        spinUntil([&] { return overlay.dialogs()->topmostWithTag(tag) != nullptr; }, 500);
        return overlay.dialogs()->topmostWithTag(tag);
    }

    OverlayService overlay;
    std::unique_ptr<test::FakeCamera> preview;
};

TEST_F(SettingRowsTest, ChoosingTheCurrentCameraResolutionChangesNothing)
{
    openScreen();
    EXPECT_EQ(settings.cameraText(), "8.3MP 16:9 (3840*2160)");
    QSignalSpy loading(&overlay, &OverlayService::loadingChanged);
    settings.switchResolution(nullptr);
    const DialogModel::Dialog *pop = popup("ResolutionSelectionPop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->properties.value("current"), int(CameraResolution::ultraHD));
    EXPECT_EQ(pop->properties.value("deviceController").value<QObject *>(), &device());
    EXPECT_EQ(pop->properties.value("view").toUrl(), QUrl("qrc:/Vidora/ResolutionSelectionPop.qml"));
    overlay.finishDialog(pop->id, int(CameraResolution::ultraHD));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_EQ(settings.currentResolution(), CameraResolution::ultraHD);
    EXPECT_EQ(manager.cameraResolutionFor("7531-257"), CameraResolution::ultraHD);
    EXPECT_FALSE(device().isSwitching());

    // A dismissed pop-up changes nothing either.
    settings.switchResolution(nullptr);
    pop = popup("ResolutionSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QVariant());
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_EQ(settings.currentResolution(), CameraResolution::ultraHD);
}

TEST_F(SettingRowsTest, ADifferentCameraResolutionIsAppliedUnderTheLoadingOverlayAndLogged)
{
    openScreen();
    QSignalSpy loading(&overlay, &OverlayService::loadingChanged);
    // Log lines go to standard output while the framework log is not routed.
    ::testing::internal::CaptureStdout();
    settings.switchResolution(nullptr);
    const DialogModel::Dialog *pop = popup("ResolutionSelectionPop");
    if (pop)
        overlay.finishDialog(pop->id, int(CameraResolution::fullHD));
    const bool switched = spinUntil([&] { return settings.currentResolution() == CameraResolution::fullHD; });
    spinUntil([&] { return !overlay.loadingVisible(); }, 500);
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(switched);

    EXPECT_EQ(session().cameraResolution(), CameraResolution::fullHD);
    EXPECT_EQ(manager.cameraResolutionFor("7531-257"), CameraResolution::fullHD);
    EXPECT_EQ(settings.cameraText(), "2.1MP 16:9 (1920*1080)");
    // Shown once, dismissed once.
    ASSERT_EQ(loading.count(), 2);
    EXPECT_FALSE(overlay.loadingVisible());
    EXPECT_TRUE(overlay.notifications()->texts().isEmpty());
    for (const char *line : {"[switchResolution] deviceController=DeviceController(7531-257), "
                             "currentResolution=CameraResolution.ultraHD",
                             "[switchResolution] selectedResolution=CameraResolution.fullHD, "
                             "current=CameraResolution.ultraHD",
                             "[switchResolution] calling setCurrentResolution: CameraResolution.fullHD",
                             "[switchResolution] setCurrentResolution done"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
}

TEST_F(SettingRowsTest, AFailedSwitchClosesTheLoadingOverlayAndKeepsWhatTheCameraHas)
{
    openScreen();
    // While the pop-up is open another switch starts and holds the device past the wait
    // of the screen's switch, which is therefore dropped.
    settings.switchResolution(nullptr);
    const DialogModel::Dialog *pop = popup("ResolutionSelectionPop");
    ASSERT_NE(pop, nullptr);
    bool release = false;
    device().setSleeper([&release](int ms) -> QCoro::Task<> {
        if (ms != 500)
            co_return;
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    });
    startDetached([](DeviceController &controller) -> QCoro::Task<> {
        (void)co_await controller.setCurrentResolution(CameraResolution::high);
    }(device()));
    ASSERT_TRUE(spinUntil([&] { return session().cameraResolution() == CameraResolution::high; }));

    overlay.finishDialog(pop->id, int(CameraResolution::fullHD));
    const bool failed = spinUntil([&] { return !overlay.notifications()->texts().isEmpty(); });
    release = true;
    ASSERT_TRUE(failed);
    EXPECT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.fail"});
    EXPECT_FALSE(overlay.loadingVisible());
    EXPECT_EQ(settings.currentResolution(), CameraResolution::high);
    EXPECT_EQ(manager.cameraResolutionFor("7531-257"), CameraResolution::high);
    ASSERT_TRUE(spinUntil([&] { return !device().isSwitching(); }));
}

TEST_F(SettingRowsTest, TheRecordChoiceIsStoredForTheDeviceEvenWhenUnchanged)
{
    openScreen();
    ASSERT_EQ(manager.recordResolutionFor("7531-257"), std::nullopt);
    EXPECT_EQ(settings.recordText(), "1280P 16:9 30fps");

    struct Choice {
        QVariant answer;
        RecordResolution record;
        std::optional<RecordResolution> stored;
    };
    // The current one again, dismissed, another one.
    for (const Choice &c : {Choice{int(RecordResolution::p720), RecordResolution::p720, RecordResolution::p720},
                            Choice{QVariant(), RecordResolution::p720, RecordResolution::p720},
                            Choice{int(RecordResolution::p960), RecordResolution::p960, RecordResolution::p960}}) {
        const RecordResolution before = manager.currentRecord();
        settings.chooseRecordResolution(nullptr);
        const DialogModel::Dialog *pop = popup("RecordSelectionPop");
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->properties.value("current"), int(before));
        EXPECT_EQ(pop->properties.value("view").toUrl(), QUrl("qrc:/Vidora/RecordSelectionPop.qml"));
        overlay.finishDialog(pop->id, c.answer);
        spinUntil([] { return false; }, 20);
        EXPECT_EQ(manager.currentRecord(), c.record);
        EXPECT_EQ(manager.recordResolutionFor("7531-257"), c.stored);
        EXPECT_EQ(settings.recordText(), recordResolutionLabel(c.record));
    }
}

TEST_F(SettingRowsTest, WithoutACameraTheRowsShowDashesAndDoNothing)
{
    settings.onInit();
    EXPECT_FALSE(settings.hasCamera());
    EXPECT_FALSE(settings.rowsEnabled());
    EXPECT_EQ(settings.cameraText(), "--");
    EXPECT_EQ(settings.recordText(), "--");
    ::testing::internal::CaptureStdout();
    settings.switchResolution(nullptr);
    settings.chooseRecordResolution(nullptr);
    spinUntil([] { return false; }, 20);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(overlay.dialogs()->rowCount(), 0);
    EXPECT_EQ(log.find("[switchResolution]"), std::string::npos);
}

TEST_F(SettingRowsTest, TheRowsTurnToDashesWhenTheCameraGoesAway)
{
    openScreen();
    QSignalSpy rows(&settings, &SettingController::rowsChanged);
    EXPECT_NE(settings.cameraText(), "--");
    manager.onUsbEvent(channel::StringMap{{"type", "deviceRemoved"}, {"deviceId", "7531-257"}});
    ASSERT_TRUE(spinUntil([&] { return !settings.hasCamera(); }));
    EXPECT_GE(rows.count(), 1);
    EXPECT_EQ(settings.cameraText(), "--");
    EXPECT_EQ(settings.recordText(), "--");
}

// While the preview reopens the camera the device is still there but not connected:
// the rows wait with dashes and come back with the camera.
TEST_F(SettingRowsTest, TheRowsWaitWhileTheCameraReconnects)
{
    openScreen();
    session().previewLoading(manager.currentCameraId());
    ASSERT_TRUE(spinUntil([&] { return !settings.cameraConnected(); }));
    EXPECT_TRUE(settings.hasCamera());
    EXPECT_EQ(settings.cameraText(), "--");
    EXPECT_EQ(settings.recordText(), "--");
    session().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1920, 1080));
    ASSERT_TRUE(spinUntil([&] { return settings.rowsEnabled(); }));
    EXPECT_NE(settings.cameraText(), "--");
}

// A switch reopens the camera at another size, and the boxes take no taps until it ends
// (whoever started it): they say so with dashes meanwhile, and come back with the size.
TEST_F(SettingRowsTest, TheRowsWaitWhileTheCameraSwitchesSize)
{
    openScreen();
    auto gate = std::make_shared<test::Gate>();
    bool held = false;
    bool released = false;
    manager.setSleeper([gate, &held, &released](int) -> QCoro::Task<> {
        if (released)
            co_return;
        held = true;
        const std::shared_ptr<test::Gate> wait = gate;
        co_await qCoro(wait.get(), &test::Gate::opened);
    });
    QSignalSpy rows(&settings, &SettingController::rowsChanged);
    QCoro::Task<bool> switching = device().setCurrentResolution(CameraResolution::fullHD);
    ASSERT_TRUE(spinUntil([&] { return held; }));
    EXPECT_FALSE(settings.rowsEnabled());
    EXPECT_GE(rows.count(), 1);
    EXPECT_EQ(settings.cameraText(), "--");
    EXPECT_EQ(settings.recordText(), "--");
    settings.switchResolution(nullptr);
    settings.chooseRecordResolution(nullptr);
    spinUntil([] { return false; }, 20);
    EXPECT_EQ(overlay.dialogs()->rowCount(), 0);

    released = true;
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return settings.rowsEnabled(); }));
    EXPECT_FALSE(device().isSwitching());
    EXPECT_EQ(settings.cameraText(), "2.1MP 16:9 (1920*1080)");
}

// Opening the screen starts a switch to the largest resolution; the camera is unplugged
// while the switch waits and its controller deleted. The switch ends without it (the
// sanitizer build reports any use of it) and leaves the session as it was.
TEST_F(SettingRowsTest, ACameraUnpluggedDuringTheOpeningSwitchIsLeftAlone)
{
    selectCamera();
    preview = backend.makeCamera(manager.currentCameraId());
    session().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1920, 1080));
    const QPointer<DeviceController> alive(&device());
    auto gate = std::make_shared<test::Gate>();
    bool held = false;
    manager.setSleeper([gate, &held](int) -> QCoro::Task<> {
        const std::shared_ptr<test::Gate> wait = gate;
        held = true;
        co_await qCoro(wait.get(), &test::Gate::opened);
    });
    settings.onInit();
    ASSERT_TRUE(spinUntil([&] { return held; }));
    ASSERT_TRUE(device().isSwitching());

    inserted.clear();
    manager.onUsbEvent(channel::StringMap{{"type", "deviceRemoved"}, {"deviceId", "7531-257"}});
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive.isNull());
    gate->open();
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(session().cameraResolution(), CameraResolution::high);
    EXPECT_FALSE(settings.hasCamera());
    EXPECT_EQ(settings.cameraText(), "--");
}

// The screen was opened with a camera before; now it opens without one, and the camera
// is plugged in while it is open: the camera row shows its resolution and takes taps.
TEST_F(SettingRowsTest, ACameraPluggedInWhileTheScreenIsOpenFillsTheCameraRow)
{
    selectCamera();
    preview = backend.makeCamera(manager.currentCameraId());
    session().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1920, 1080));
    {
        // The first visit switches the camera to 3840 x 2160; then Back closes the screen.
        SettingController first;
        first.setDevicesManager(&manager);
        first.onInit();
        ASSERT_TRUE(spinUntil([&] {
            return first.currentResolution() == CameraResolution::ultraHD && !device().isSwitching();
        }));
    }
    const channel::ValueList attached = inserted;
    inserted.clear();
    manager.onUsbEvent(channel::StringMap{{"type", "deviceRemoved"}, {"deviceId", "7531-257"}});
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty() && !manager.hasController("7531-257"); }));

    SettingController second;
    second.setDevicesManager(&manager);
    second.onInit();
    ASSERT_EQ(second.cameraText(), "--");

    inserted = attached;
    manager.onUsbEvent(channel::StringMap{{"type", "deviceAdded"}, {"deviceId", "7531-257"}});
    ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
    const auto again = backend.makeCamera(manager.currentCameraId());
    session().previewInitialised(manager.currentCameraId(), again.get(), QSize(1920, 1080));
    ASSERT_TRUE(spinUntil([&] { return second.rowsEnabled() && !device().isSwitching(); }));
    EXPECT_EQ(second.currentResolution(), CameraResolution::ultraHD);
    EXPECT_EQ(second.cameraText(), "8.3MP 16:9 (3840*2160)");
    second.switchResolution(nullptr);
    const DialogModel::Dialog *pop = popup("ResolutionSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QVariant());
}

// The home screen hands over the device it shows; a device the manager does not hold, or
// no device at all, leaves the selected one.
TEST_F(SettingControllerTest, TheRouteArgumentNamesTheDevice)
{
    inserted.push_back(channel::StringMap{{"deviceId", "7531-258"},
                                          {"vendorId", 7531},
                                          {"productId", 258},
                                          {"productName", "Camera 2"},
                                          {"deviceType", "camera"}});
    selectCamera();
    ASSERT_TRUE(manager.hasController(QStringLiteral("7531-258")));
    const QString selected = manager.selectedDevice()->deviceId;
    const QString other = selected == "7531-257" ? QStringLiteral("7531-258") : QStringLiteral("7531-257");
    const UsbDevice shown = manager.controllerFor(other).device();
    UsbDevice gone = shown;
    gone.deviceId = QStringLiteral("1-1");
    const struct {
        const char *what;
        QVariantMap arguments;
        std::optional<QString> expected;
    } cases[] = {
        {"the device shown", {{"usbDevice", QVariant::fromValue(shown)}}, other},
        {"a device since gone", {{"usbDevice", QVariant::fromValue(gone)}}, selected},
        {"a value of another type", {{"usbDevice", other}}, selected},
        {"no argument", {}, selected},
    };
    for (const auto &c : cases) {
        SettingController screen;
        screen.setDevicesManager(&manager);
        screen.setRouteArguments(c.arguments);
        const std::optional<UsbDevice> device = screen.currentDevice();
        EXPECT_EQ(device ? std::optional(device->deviceId) : std::nullopt, c.expected) << c.what;
    }
}

TEST_F(SettingControllerTest, ValidateReplacesARecordOfAnotherAspectOnly)
{
    selectCamera();
    session().setNativeSize(1920, 1080);
    manager.setCurrentRecord(RecordResolution::square640);
    settings.validate();
    EXPECT_EQ(manager.currentRecord(), RecordResolution::p720);
    EXPECT_EQ(manager.recordResolutionFor("7531-257"), RecordResolution::p720);

    manager.setCurrentRecord(RecordResolution::p960);
    settings.validate();
    EXPECT_EQ(manager.currentRecord(), RecordResolution::p960);
}

struct OpenCase {
    const char *name;
    QSize frame;
    CameraResolution largest;
    RecordResolution record;
};

class OpeningSettings : public SettingControllerTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpeningSettings, SwitchesToTheLargestOfferedAndRemembersIt)
{
    const OpenCase &c = GetParam();
    selectCamera();
    const auto preview = backend.makeCamera(manager.currentCameraId());
    session().previewInitialised(manager.currentCameraId(), preview.get(), c.frame);
    settings.onInit();
    ASSERT_TRUE(spinUntil([&] { return session().cameraResolution() == c.largest; }));
    EXPECT_EQ(manager.cameraResolutionFor("7531-257"), c.largest);
    EXPECT_EQ(settings.currentResolution(), c.largest);
    EXPECT_EQ(manager.currentRecord(), c.record);
    EXPECT_TRUE(manager.recordingResolutionInitialized);
    EXPECT_TRUE(settings.hasCamera());
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, OpeningSettings,
    ::testing::Values(OpenCase{"Wide", {1920, 1080}, CameraResolution::ultraHD, RecordResolution::p720},
                      OpenCase{"Square", {1080, 1080}, CameraResolution::square1080, RecordResolution::square1080},
                      OpenCase{"FourThree", {1024, 768}, CameraResolution::medium, RecordResolution::p1024x768}),
    [](const ::testing::TestParamInfo<OpenCase> &param) { return std::string(param.param.name); });

TEST_F(SettingControllerTest, AFrameSizeReportedLaterDerivesTheRecordThen)
{
    selectCamera();
    ASSERT_EQ(session().nativeWidth(), 0);
    settings.onInit();
    spinUntil([] { return false; }, 20);
    EXPECT_FALSE(manager.recordingResolutionInitialized);
    EXPECT_EQ(manager.currentRecord(), RecordResolution::p720);

    session().setNativeSize(1024, 768);
    ASSERT_TRUE(spinUntil([&] { return manager.recordingResolutionInitialized; }));
    EXPECT_EQ(manager.currentRecord(), RecordResolution::p1024x768);
}

} // namespace
