// The home controller's screen duties over the device layer with fake cameras: what
// works without a camera, the zoom steps and how zoom requests are coalesced, the
// reaction to the selected camera going away (recording, countdown, delay, zoom), the
// refusals while recording, the device choice (the "insert a device" dialog, the pop-up,
// a switch that first saves the running recording), and the preview following the routes.
#include "event_loop.h"
#include "one_camera_devices.h"

#include "home/home_controller.h"
#include "core/navigator.h"
#include "core/overlay_service.h"
#include "logging/app_logger.h"
#include "logging/log_filters.h"

#include <QDir>

#include <mutex>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

channel::StringMap cameraRecord(int n)
{
    return {{"deviceId", QStringLiteral("7531-%1").arg(256 + n)},
            {"vendorId", 7531},
            {"productId", 256 + n},
            {"productName", QStringLiteral("Camera %1").arg(n)},
            {"deviceType", "camera"}};
}

class HomeScreenTest : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    HomeScreenTest()
    {
        // The plug-in lists the cameras in `attached`.
        native.setMethodCallHandler([this](const channel::MethodCall &call, channel::MethodResult result) {
            if (call.method == "getInsertedUsbDevices") {
                channel::ValueList list;
                for (int n : attached)
                    list.push_back(cameraRecord(n));
                result.success(list);
            } else {
                result.success(true);
            }
        });
        backend.devices = {{QStringLiteral("vcam:1D6B:0101"), QStringLiteral("Camera 1"), {}},
                           {QStringLiteral("vcam:1D6B:0102"), QStringLiteral("Camera 2"), {}}};
        staging = folder.path() + "/cache/output.mp4";
        QDir().mkpath(folder.path() + "/cache");
        session().setStagingPath(staging);
        manager.setLatestMediaFinder([](QString) -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; });
        manager.setPostProcessor([](QString, std::function<void(double)>) -> QCoro::Task<> { co_return; });
        OverlayService::setInstance(&overlay);
        overlay.setNavigator(&navigator);
        navigator.addObserver(&overlay);
        navigator.addObserver(&routes);
        navigator.mount(QStringLiteral("/home"));
        home.setDevicesManager(&manager);
        home.setNavigator(&navigator);
        home.setRouteChanges(&routes);
        home.setDelayTickMs(kTickMs);
        home.setRecordTickMs(kTickMs);
        home.setZoomSender([this](double factor) -> QCoro::Task<bool> {
            sent.push_back(factor);
            if (holdZoom)
                co_await qCoro(&zoomGate, &test::Gate::opened);
            co_return zoomAnswer;
        });
    }
    ~HomeScreenTest() override
    {
        spinUntil([] { return false; }, 100);
        OverlayService::setInstance(nullptr);
    }

    // The manager and the controller started, `cameras` attached; waits for the first
    // one to stream when there is one.
    void start(std::vector<int> cameras)
    {
        attached = std::move(cameras);
        manager.onInit();
        home.onInit();
        if (attached.empty()) {
            ASSERT_TRUE(spinUntil([&] { return !manager.saveDirectory().isEmpty(); }));
            return;
        }
        ASSERT_TRUE(streaming());
    }
    // The selected camera's preview has handed over its controller.
    bool streaming()
    {
        if (!spinUntil([&] { return !manager.currentCameraId().isEmpty() && home.hasCamera(); }))
            return false;
        preview = backend.makeCamera(manager.currentCameraId());
        preview->stagingFile = staging;
        session().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1280, 720));
        return true;
    }
    void unplug(int n)
    {
        attached.erase(std::remove(attached.begin(), attached.end(), n), attached.end());
        native.invokeMethod("usbDeviceRemoved", cameraRecord(n));
    }
    QStringList files(const char *pattern) const
    {
        return QDir(folder.path() + "/Vidora").entryList({pattern}, QDir::Files);
    }
    QStringList notifications() { return overlay.notifications()->texts(); }
    const DialogModel::Dialog *dialog(const QString &tag)
    {
        spinUntil([&] { return overlay.dialogs()->topmostWithTag(tag) != nullptr; }, 500);
        return overlay.dialogs()->topmostWithTag(tag);
    }
    static void run(QCoro::Task<> task)
    {
        bool done = false;
        [](QCoro::Task<> t, bool &finished) -> QCoro::Task<> {
            co_await std::move(t);
            finished = true;
        }(std::move(task), done);
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    static constexpr int kTickMs = 20;
    std::vector<int> attached;
    QString staging;
    std::unique_ptr<test::FakeCamera> preview;
    OverlayService overlay;
    Navigator navigator;
    RouteChangeObserver routes;
    HomeController home;
    std::vector<double> sent;
    bool holdZoom = false;
    bool zoomAnswer = true;
    test::Gate zoomGate;
};

TEST_F(HomeScreenTest, WithoutACameraTheCaptureButtonsDoNothingWhileSettingsSelectorAndAlbumWork)
{
    start({});
    ASSERT_FALSE(home.hasCamera());

    home.cycleDelay();
    home.requestPhoto();
    home.toggleRecording();
    home.cycleZoom();
    spinUntil([] { return false; }, 4 * kTickMs);
    EXPECT_EQ(home.delayOption(), 0);
    EXPECT_EQ(home.delayRemaining(), 0);
    EXPECT_FALSE(home.isRecording());
    EXPECT_EQ(home.zoomLevel(), 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(files("*").isEmpty());
    // The photo and record buttons only say why.
    EXPECT_EQ(notifications(), (QStringList{"LanguageIntl.deviceNotConnected", "LanguageIntl.deviceNotConnected"}));

    // The selector: no device, so the dialog asking for one, with no cancel button.
    home.chooseDevice(nullptr);
    const DialogModel::Dialog *insert = dialog(DialogTags::confirm);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->properties.value("title").toString(), "LanguageIntl.pleaseInsertDevice");
    EXPECT_FALSE(insert->properties.value("showCancel").toBool());
    EXPECT_EQ(overlay.dialogs()->topmostWithTag("DeviceSelectionPop"), nullptr);
    overlay.finishDialog(insert->id, true);

    // Settings (no device to hand over) and the album.
    home.openSettings();
    EXPECT_EQ(navigator.currentRoute(), "/setting");
    EXPECT_FALSE(home.previewVisible());
    navigator.pop();
    EXPECT_TRUE(home.previewVisible());
    home.openAlbum();
    EXPECT_EQ(navigator.currentRoute(), "/album");
    // Already there: nothing more is pushed.
    home.openAlbum();
    EXPECT_EQ(navigator.routes(), (QStringList{"/home", "/album"}));
}

TEST_F(HomeScreenTest, ThreeZoomClicksFromOneXSendTheStepsAndComeBack)
{
    start({1});
    std::vector<int> levels;
    for (int i = 0; i < 3; ++i) {
        home.cycleZoom();
        spinUntil([&] { return sent.size() == size_t(i + 1); });
        levels.push_back(home.zoomLevel());
    }
    EXPECT_EQ(sent, (std::vector<double>{1.34, 2.0, 1.0}));
    EXPECT_EQ(levels, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(home.zoomText(), "1X");
}

TEST_F(HomeScreenTest, AClickIsLoggedAndByDefaultItsFactorReachesTheOpenCamera)
{
    start({1});
    home.setZoomSender({});
    // The logger's lines as it writes them.
    auto zoomLines = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
    setConsoleEcho([zoomLines](std::string_view line) {
        if (line.find("zoomIn") == std::string_view::npos)
            return;
        std::lock_guard lock(zoomLines->first);
        zoomLines->second.emplace_back(line);
    });
    logTagEnabled::set(LogTags::device, true);
    home.cycleZoom();
    if (AppLogger *logger = AppLogger::instance())
        logger->flushAndWait();
    std::vector<std::string> logged;
    {
        std::lock_guard lock(zoomLines->first);
        logged = zoomLines->second;
    }
    setConsoleEcho({});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged.front().find("] [DEBUG] [DEVICE] ["), std::string::npos) << logged.front();
    EXPECT_TRUE(logged.front().ends_with("] zoomIn")) << logged.front();
    EXPECT_TRUE(spinUntil([&] { return preview->zoom() == 1.34; }));
}

struct CoalescingCase {
    const char *name;
    bool firstSucceeds;
    std::vector<double> sent; // after the first request ends
};

class ZoomCoalescing : public HomeScreenTest, public ::testing::WithParamInterface<CoalescingCase>
{
};

// Clicks while a request is in flight: the latest factor waits (replacing the earlier
// waiting one) and goes out when the first succeeds; a failure drops it.
TEST_P(ZoomCoalescing, TheLatestWaitingFactorFollowsTheRequestInFlight)
{
    start({1});
    holdZoom = true;
    zoomAnswer = GetParam().firstSucceeds;
    home.cycleZoom(); // 1.34, held
    ASSERT_TRUE(spinUntil([&] { return sent.size() == 1; }));
    home.cycleZoom(); // 2.0 waits
    home.cycleZoom(); // 1.0 replaces it
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(sent, std::vector<double>{1.34});
    EXPECT_EQ(home.zoomLevel(), 1);

    holdZoom = false;
    zoomGate.open();
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(sent, GetParam().sent);
    zoomAnswer = true;
    // Nothing is left in flight: the next click goes out at once.
    home.cycleZoom();
    ASSERT_TRUE(spinUntil([&] { return sent.size() == GetParam().sent.size() + 1; }));
    EXPECT_EQ(sent.back(), 1.34);
}

INSTANTIATE_TEST_SUITE_P(Requests, ZoomCoalescing,
                         ::testing::Values(CoalescingCase{"FirstSucceeds", true, {1.34, 1.0}},
                                           CoalescingCase{"FirstFails", false, {1.34}}),
                         [](const ::testing::TestParamInfo<CoalescingCase> &param) {
                             return std::string(param.param.name);
                         });

struct UnplugCase {
    const char *name;
    bool recording;
    bool countdown;
};

class UnplugDuring : public HomeScreenTest, public ::testing::WithParamInterface<UnplugCase>
{
};

// The selected camera goes away: no recording, no running timer, the delay and the zoom
// back at their start, the no-camera state.
TEST_P(UnplugDuring, TheCaptureStateIsReset)
{
    start({1});
    home.cycleZoom();
    home.cycleDelay(); // 2 s
    ASSERT_TRUE(spinUntil([&] { return !sent.empty(); }));
    if (GetParam().recording) {
        run(home.startRecording());
        ASSERT_TRUE(home.isRecording());
        ASSERT_TRUE(spinUntil([&] { return home.recordSeconds() >= 1; }));
    }
    if (GetParam().countdown) {
        home.requestPhoto();
        ASSERT_EQ(home.delayRemaining(), 2);
    }
    unplug(1);
    ASSERT_TRUE(spinUntil([&] { return !home.hasCamera(); }));
    EXPECT_FALSE(home.isRecording());
    EXPECT_EQ(home.delayRemaining(), 0);
    EXPECT_EQ(home.delayOption(), 0);
    EXPECT_EQ(home.zoomLevel(), 1);
    EXPECT_EQ(sent.size(), 1u); // the reset sends no zoom
    // The timers are gone: nothing counts on, no photo is taken.
    const int seconds = home.recordSeconds();
    spinUntil([] { return false; }, 5 * kTickMs);
    EXPECT_EQ(home.recordSeconds(), seconds);
    EXPECT_TRUE(files("Photo_*").isEmpty());
    // A recording is kept under its name, quietly.
    EXPECT_EQ(files("Video_*").size(), GetParam().recording ? 1 : 0);
    EXPECT_TRUE(notifications().isEmpty()) << notifications().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Capture, UnplugDuring,
                         ::testing::Values(UnplugCase{"Recording", true, false}, UnplugCase{"Countdown", false, true}),
                         [](const ::testing::TestParamInfo<UnplugCase> &param) { return std::string(param.param.name); });

TEST_F(HomeScreenTest, SettingsAndAlbumAreRefusedWhileRecording)
{
    start({1});
    run(home.startRecording());
    ASSERT_TRUE(home.isRecording());
    home.openSettings();
    home.openAlbum();
    EXPECT_EQ(navigator.routes(), QStringList{"/home"});
    EXPECT_TRUE(home.previewVisible());
    EXPECT_EQ(notifications(), (QStringList{"LanguageIntl.recordingInProgress", "LanguageIntl.recordingInProgress"}));
    run(home.stopRecording());

    // Stopped: the settings open with the selected device and without the home preview.
    bool previewGoneFirst = false;
    QObject::connect(&navigator, &Navigator::routesChanged, [&] { previewGoneFirst = !home.previewVisible(); });
    home.openSettings();
    ASSERT_EQ(navigator.currentRoute(), "/setting");
    EXPECT_TRUE(previewGoneFirst);
    const QVariant device = navigator.entries().back().arguments.value("usbDevice");
    ASSERT_TRUE(device.canConvert<UsbDevice>());
    EXPECT_EQ(device.value<UsbDevice>().deviceId, "7531-257");
}

TEST_F(HomeScreenTest, TheDevicePopUpSwitchesCamerasAndPutsTheZoomBack)
{
    start({1, 2});
    ASSERT_EQ(manager.selectedDeviceId(), "7531-257");
    home.cycleZoom();
    home.chooseDevice(nullptr);
    const DialogModel::Dialog *pop = dialog("DeviceSelectionPop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->properties.value("selectedDeviceId").toString(), "7531-257");

    // Closed without a choice: nothing changes.
    overlay.finishDialog(pop->id, QVariant());
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(manager.selectedDeviceId(), "7531-257");
    EXPECT_EQ(home.zoomLevel(), 2);

    home.chooseDevice(nullptr);
    pop = dialog("DeviceSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QStringLiteral("7531-258"));
    ASSERT_TRUE(spinUntil([&] { return manager.selectedDeviceId() == "7531-258" && !manager.currentCameraId().isEmpty(); }));
    EXPECT_EQ(home.zoomLevel(), 1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(home.hasCamera());
}

// Switching cameras during a recording saves it first, as the stop button does.
TEST_F(HomeScreenTest, SwitchingCamerasWhileRecordingSavesTheRecordingFirst)
{
    start({1, 2});
    run(home.startRecording());
    ASSERT_TRUE(home.isRecording());
    home.chooseDevice(nullptr);
    const DialogModel::Dialog *pop = dialog("DeviceSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QStringLiteral("7531-258"));
    ASSERT_TRUE(spinUntil([&] { return manager.selectedDeviceId() == "7531-258"; }));
    EXPECT_FALSE(home.isRecording());
    EXPECT_EQ(files("Video_*").size(), 1);
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.success"});
}

// The zoom button and the picture agree: a preview rebuilt when the screen comes back
// (its camera opened anew, unzoomed) gets the zoom the button shows, while another
// screen's preview keeps its own; choosing the camera already shown changes neither.
TEST_F(HomeScreenTest, TheZoomButtonAndThePictureStayTogether)
{
    start({1, 2});
    home.setZoomSender({}); // the session's: the factor reaches the open camera
    home.cycleZoom();
    ASSERT_TRUE(spinUntil([&] { return preview->zoom() == 1.34; }));

    const auto rebuild = [&] {
        auto camera = backend.makeCamera(manager.currentCameraId());
        session().previewLoading(manager.currentCameraId());
        session().previewInitialised(manager.currentCameraId(), camera.get(), QSize(1280, 720));
        return camera;
    };
    for (const char *route : {"/album", "/setting"}) {
        navigator.push(QString::fromLatin1(route));
        const auto other = rebuild(); // the settings screen's preview, for one
        spinUntil([] { return false; }, 20);
        EXPECT_EQ(other->zoom(), 1.0) << route;
        navigator.pop();
        preview = rebuild();
        ASSERT_EQ(home.zoomText(), "2X");
        EXPECT_TRUE(spinUntil([&] { return preview->zoom() == 1.34; })) << route;
    }

    // The camera shown, chosen again in the pop-up.
    home.chooseDevice(nullptr);
    const DialogModel::Dialog *pop = dialog("DeviceSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QStringLiteral("7531-257"));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(manager.selectedDeviceId(), "7531-257");
    EXPECT_EQ(home.zoomText(), "2X");
    EXPECT_EQ(preview->zoom(), 1.34);
    // The next click goes on from there.
    home.cycleZoom();
    EXPECT_TRUE(spinUntil([&] { return preview->zoom() == 2.0; }));
    EXPECT_EQ(home.zoomText(), "3X");
}

class LeavingDuringACountdown : public HomeScreenTest, public ::testing::WithParamInterface<const char *>
{
};

// Leaving the screen ends a running countdown: no photo is taken behind the next
// screen, nor when the user comes back. The delay option stays.
TEST_P(LeavingDuringACountdown, CancelsIt)
{
    start({1});
    home.cycleDelay(); // 2 s
    home.requestPhoto();
    ASSERT_EQ(home.delayRemaining(), 2);
    if (QString::fromLatin1(GetParam()) == "settings")
        home.openSettings();
    else
        home.openAlbum();
    ASSERT_FALSE(home.previewVisible());
    EXPECT_EQ(home.delayRemaining(), 0);
    spinUntil([] { return false; }, 5 * kTickMs);
    navigator.pop();
    spinUntil([] { return false; }, 5 * kTickMs);
    EXPECT_EQ(home.delayRemaining(), 0);
    EXPECT_TRUE(files("Photo_*").isEmpty());
    EXPECT_TRUE(notifications().isEmpty()) << notifications().join(", ").toStdString();
    EXPECT_EQ(home.delayOption(), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, LeavingDuringACountdown, ::testing::Values("settings", "album"),
                         [](const ::testing::TestParamInfo<const char *> &param) { return std::string(param.param); });

// The device pop-up asks the USB monitor itself: a camera plugged in a moment ago may be
// listed there before the manager has handled its event. Picking it selects it.
TEST_F(HomeScreenTest, ACameraThePopUpListsBeforeTheManagerIsSelected)
{
    start({1});
    attached = {1, 2}; // plugged in; its event has not been handled yet
    ASSERT_EQ(manager.devices().size(), 1u);
    home.chooseDevice(nullptr);
    const DialogModel::Dialog *pop = dialog("DeviceSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QStringLiteral("7531-258"));
    EXPECT_TRUE(spinUntil([&] { return manager.selectedDeviceId() == "7531-258" && !manager.currentCameraId().isEmpty(); }));
    EXPECT_EQ(manager.currentCameraId(), "vcam:1D6B:0102");

    // One gone again before it is picked: the camera shown stays, and so does its picture.
    ASSERT_TRUE(streaming());
    home.chooseDevice(nullptr);
    pop = dialog("DeviceSelectionPop");
    ASSERT_NE(pop, nullptr);
    overlay.finishDialog(pop->id, QStringLiteral("7531-259"));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(manager.selectedDeviceId(), "7531-258");
    EXPECT_EQ(manager.currentCameraId(), "vcam:1D6B:0102");
    EXPECT_EQ(session().state().status, DeviceStatus::connected);
    EXPECT_EQ(backend.destroyed, 1); // camera 1's, at the switch
}

TEST_F(HomeScreenTest, ThePreviewShowsOnlyWhileHomeIsTheCurrentRoute)
{
    start({});
    std::vector<bool> shown;
    QObject::connect(&home, &HomeController::previewVisibleChanged, [&] { shown.push_back(home.previewVisible()); });
    navigator.push(QStringLiteral("/album"));
    navigator.push(QStringLiteral("/setting"));
    navigator.pop();
    navigator.pop();
    navigator.replaceAll(QStringLiteral("/landing"));
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

} // namespace
