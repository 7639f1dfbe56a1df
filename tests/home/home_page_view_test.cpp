// The home screen as drawn on the offscreen platform with no USB device: every control
// is there with an accessible name and role, inside the window and clear of the others
// at the minimum size and larger; the no-camera picture and its text; the capture
// buttons dimmed and passed by Tab.
#include "event_loop.h"
#include "fake_camera.h"
#include "quick_items.h"

#include "channel/binary_messenger.h"
#include "core/app_startup.h"
#include "core/design_canvas.h"
#include "core/navigator.h"
#include "core/tap_gate.h"
#include "channel/method_channel.h"
#include "devices/camera_session.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "localization/localization.h"
#include "platform/window_manager.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The QML module is linked in statically, so its plug-in has to be referenced here for the linker
// to keep it; without that the engine could not find the module's types. The macro has to stand
// outside any namespace.
Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::spinUntil;
using vidora::test::findItem;
using vidora::test::sceneRect;

namespace {

// These are QML object names, which find() looks up; renaming one in the QML breaks the tests
// here.
const char *const kControls[] = {"settingButton", "deviceSelector", "delayButton", "photoButton",
                                 "recordButton",  "zoomButton",     "albumButton"};

// Builds the real page in a real window with its own services. SetUp() uses a fixed size and not
// GetParam(), so derived fixtures can also run plain TEST_F tests, where no parameter exists.
class HomePageView : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        // Points the user's data folder at a temporary one, so nothing is read from or left in the
        // real one.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        // No USB plug-in answers here: the device list stays empty.
        DeviceServices::setInstance(&devices);
        // The texts are compared in English further down, so the language is fixed before the page
        // is created.
        services.localization().setEngine(&engine);
        ASSERT_TRUE(services.localization().apply(QLocale(QLocale::English, QLocale::UnitedStates)));
        services.navigator().addObserver(&services.routeChanges());
        services.navigator().mount(QStringLiteral("/home"));
        show(QSize(820, 540));
    }
    void TearDown() override
    {
        // The page has no owner but this fixture and must go while the engine and the window still
        // exist. The event loop then runs for 100 ms, so that what the deletion queued is handled
        // before the global services pointer is cleared.
        delete page;
        spinUntil([] { return false; }, 100);
        DeviceServices::setInstance(nullptr);
    }
    // Can be called again with another size, as the parameterised test does after SetUp(): the old
    // page is deleted and a new one built. The canvas gets the size before the page is created, so
    // that the page is laid out at the right scale from the start.
    void show(QSize size)
    {
        delete page;
        services.canvas().setWindowWidth(size.width());
        services.canvas().setWindowHeight(size.height());
        window.resize(size);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/HomePage.qml")));
        // create() hands over an object without a parent, so the caller must delete it. If the QML
        // fails to load, the cast gives null and the component's errors are printed.
        page = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(page, nullptr) << component.errorString().toStdString();
        // This sets only the visual parent, which draws the page in the window; ownership stays
        // with the fixture.
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(size));
        window.show();
        spinUntil([] { return false; }, 50);
    }
    QQuickItem *find(const char *name) { return findItem(page, QLatin1String(name)); }

    QTemporaryDir dataHome;
    channel::MessengerPair messengers;
    // The getter returns a null window manager. The cast is needed because a bare nullptr would
    // give the lambda a different return type.
    DeviceServices devices{messengers.applicationEnd(), [] { return static_cast<WindowManager *>(nullptr); }};
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *page = nullptr;
};

TEST_P(HomePageView, ControlsAreNamedInsideTheWindowAndClearOfEachOther)
{
    show(GetParam());
    const QRectF windowRect(QPointF(0, 0), QSizeF(GetParam()));
    std::vector<std::pair<const char *, QRectF>> placed;
    for (const char *name : kControls) {
        QQuickItem *control = find(name);
        ASSERT_NE(control, nullptr) << name;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_EQ(accessible->role(), QAccessible::Button) << name;
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
        const QRectF r = sceneRect(control);
        EXPECT_GE(r.width(), 30.0) << name;
        EXPECT_TRUE(windowRect.contains(r)) << name;
        // Each control is compared with those placed before it and added only afterwards, so it
        // never meets itself and every pair is tested once: 21 pairs for the seven controls.
        // Rectangles that merely share an edge do not intersect.
        for (const auto &[other, rect] : placed)
            EXPECT_FALSE(rect.intersects(r)) << name << " overlaps " << other;
        placed.emplace_back(name, r);
    }
    // The no-camera picture and its text sit inside the preview area, clear of the columns.
    const QRectF area = sceneRect(find("previewArea"));
    for (const char *name : {"noCameraPicture", "noCameraText"}) {
        const QRectF r = sceneRect(find(name));
        EXPECT_TRUE(area.contains(r)) << name;
        EXPECT_TRUE(windowRect.contains(r)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, HomePageView,
                         ::testing::Values(QSize(820, 540), QSize(1280, 800), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize> &param) {
                             // Gives names such as 820x540, which hold only characters GoogleTest
                             // accepts.
                             return std::to_string(param.param.width()) + "x" + std::to_string(param.param.height());
                         });

// A class of its own puts these tests in their own suite, run once at the 820 x 540 of SetUp() and
// not once for each window size.
class HomePageNoCamera : public HomePageView
{
};

TEST_F(HomePageNoCamera, ShowsTheNoCameraPictureAndDimsTheCaptureButtons)
{
    // Sizes in the design are multiplied by this scale to get window units, so the checks on 374
    // and 74 hold whatever scale the canvas works out. Half a unit is allowed for rounding.
    const double s = services.canvas().scale();
    QQuickItem *picture = find("noCameraPicture");
    QQuickItem *text = find("noCameraText");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_NEAR(picture->width(), 374 * s, 0.5);
    EXPECT_EQ(text->property("text").toString(), "Device not connected");
    EXPECT_NEAR(sceneRect(text).top() - sceneRect(picture).bottom(), 74 * s, 0.5);
    // The two are absent in different ways: homePreview is not created at all without a camera,
    // while previewBox exists but is hidden.
    EXPECT_EQ(find("homePreview"), nullptr);
    EXPECT_FALSE(find("previewBox")->isVisible());
    EXPECT_EQ(find("homeDeviceName")->property("text").toString(), "No device");
    EXPECT_EQ(find("selectorDeviceName")->property("text").toString(), "No device");
    // Dimming alone would not stop a press, so the opacity and the flag that allows taps are both
    // checked.
    for (const char *name : {"delayButton", "photoButton", "recordButton", "zoomButton"}) {
        EXPECT_FALSE(find(name)->property("enabledTap").toBool()) << name;
        EXPECT_DOUBLE_EQ(find(name)->opacity(), 0.3) << name;
    }
    for (const char *name : {"settingButton", "deviceSelector", "albumButton"})
        EXPECT_DOUBLE_EQ(find(name)->opacity(), 1.0) << name;
    EXPECT_FALSE(find("recordingBadge")->isVisible());
    EXPECT_FALSE(find("countdownBadge")->isVisible());
}

// Tab goes through the usable controls in the order they are drawn; the dimmed ones
// are passed by.
TEST_F(HomePageNoCamera, TabFollowsTheDrawingOrderOfTheUsableControls)
{
    window.requestActivate();
    // Focus starts on the page itself, so the first Tab has to land on the first usable control.
    page->forceActiveFocus();
    QStringList reached;
    // Three controls are usable, so the fourth Tab shows that the focus comes round to the first.
    // If nothing has focus, an empty name is recorded and the comparison fails, where reading
    // objectName() from null would crash.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        reached << (window.activeFocusItem() ? window.activeFocusItem()->objectName() : QString());
    }
    EXPECT_EQ(reached, (QStringList{"settingButton", "deviceSelector", "albumButton", "settingButton"}));
    // With focus, Enter presses the button: the album opens.
    find("albumButton")->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(services.navigator().currentRoute(), "/album");
}

// The home screen with one camera streaming (a fake one handed to the session as the
// preview would hand it over).
class HomePageWithCamera : public HomePageView
{
protected:
    void SetUp() override
    {
        native.setMethodCallHandler([](const channel::MethodCall &call, channel::MethodResult result) {
            if (call.method == "getInsertedUsbDevices")
                result.success(channel::ValueList{channel::StringMap{{"deviceId", "7531-257"},
                                                                     {"vendorId", 7531},
                                                                     {"productId", 257},
                                                                     {"productName", "Camera 1"},
                                                                     {"deviceType", "camera"}}});
            else
                result.success(true);
        });
        // The id repeats the USB numbers above in hexadecimal: 1D6B is 7531 and 0101 is 257. The
        // product name is the same too, so both descriptions point to one camera.
        backend.devices = {{QStringLiteral("vcam:1D6B:0101"), QStringLiteral("Camera 1"), {}}};
        devices.cameraSession().setBackend(&backend);
        // Waits inside the session return at once, so they cost the test no time.
        devices.cameraSession().setSleeper([](int) -> QCoro::Task<> { co_return; });
        devices.cameraSession().setStagingPath(dataHome.path() + "/output.mp4");
        devices.setCaptureFolderProvider([this] { return dataHome.path() + "/Vidora/"; });
        devices.setLatestMediaFinder([](QString) -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; });
        // Post-processing ends at once and leaves the file alone, so no external tool is needed.
        devices.devicesManager().setPostProcessor([](QString, std::function<void(double)>) -> QCoro::Task<> { co_return; });
        HomePageView::SetUp();
        DevicesManager &manager = devices.devicesManager();
        ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty() && !manager.saveDirectory().isEmpty(); }));
        camera = backend.makeCamera(manager.currentCameraId());
        // The same path as the session's staging path above: the fake camera must write its
        // recording where the session looks for it.
        camera->stagingFile = dataHome.path() + "/output.mp4";
        devices.cameraSession().previewInitialised(manager.currentCameraId(), camera.get(), QSize(1280, 720));
        // The buttons are enabled through the page's bindings after the preview is handed over, so
        // keys sent earlier could be ignored.
        ASSERT_TRUE(spinUntil([&] { return find("recordButton")->property("enabledTap").toBool(); }));
    }
    void TearDown() override
    {
        // The base goes first: it deletes the page and runs the event loop while the fake camera
        // is still there, and only then is the camera released.
        HomePageView::TearDown();
        camera.reset();
    }
    // The accessible name doubles as the recording state seen from outside: "Record" when idle,
    // "Stop recording" while one runs.
    QString recordButtonName() { return find("recordButton")->property("accessibleName").toString(); }

    channel::MethodChannel native{messengers.nativeEnd(), QStringLiteral("portwatch")};
    test::FakeCameraBackend backend;
    std::unique_ptr<test::FakeCamera> camera;
};

// Keys are not taps: R pressed just after Space (a photo) starts the recording; only R
// again within the tap gate's 500 ms is taken for a repeat, and ignored.
TEST_F(HomePageWithCamera, RJustAfterSpaceStartsTheRecording)
{
    qint64 now = 30'000;
    // The gate reads this variable by reference, so its time moves only where the test adds to it,
    // however slowly the test runs.
    services.tapGate().setClock([&] { return now; });
    window.requestActivate();
    page->forceActiveFocus();
    // Activation arrives through the event loop, so the keys are sent only once the window has the
    // focus.
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == &window; }));

    QTest::keyClick(&window, Qt::Key_Space);
    now += 100;
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_TRUE(spinUntil([&] { return recordButtonName() == "Stop recording"; }));
    now += 100;
    QTest::keyClick(&window, Qt::Key_R); // a repeat: the recording goes on
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(recordButtonName(), "Stop recording");
    EXPECT_TRUE(camera->isRecording());
    // The first R came at 30100, the ignored one at 30200, and this makes it 30600. That is 500 ms
    // after the accepted press but only 400 after the ignored one, so a full 500 ms is enough and
    // an ignored press does not start the time again.
    now += 400;
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_TRUE(spinUntil([&] { return recordButtonName() == "Record" && !camera->isRecording(); }));
    // The file is saved after the camera has stopped, so it is waited for. The photo taken with
    // Space does not match Video_* and is not counted.
    spinUntil([&] { return !QDir(dataHome.path() + "/Vidora").entryList({"Video_*"}, QDir::Files).isEmpty(); });
    EXPECT_EQ(QDir(dataHome.path() + "/Vidora").entryList({"Video_*"}, QDir::Files).size(), 1);
}

} // namespace
