// The open camera has one owner: whatever the screens do, the camera is opened again
// only after its previous pipeline has let the device go. The real root view, pages and
// device services run here with simulated cameras, which refuse a second open as a
// real camera does (EBUSY); each row drives one ordering that reopens or moves the
// preview, and no row may ever open a camera that is still open.

#include "event_loop.h"
#include "quick_items.h"

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "core/app_startup.h"
#include "core/navigator.h"
#include "core/tap_gate.h"
#include "devices/camera_session.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"
#include "platform/window_manager.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::camera::VirtualCameras;
using vidora::test::spinUntil;

namespace {

constexpr int kWaitMs = 30000; // only stops a hung test

// The USB side of simulated camera `number`, as the virtual USB backend lists it.
channel::StringMap usbRecord(int number)
{
    const camera::VirtualCameraIdentity id = VirtualCameras::identity(number);
    return channel::StringMap{
        {"deviceId", QStringLiteral("%1-%2-%3").arg(id.vendorId).arg(id.productId).arg(qulonglong(id.location))},
        {"vendorId", int(id.vendorId)},
        {"productId", int(id.productId)},
        {"productName", id.productName},
        {"deviceType", "camera"}};
}

class PreviewOwnership;

struct Ordering
{
    const char *name;
    std::function<void(PreviewOwnership &)> run;
};

void PrintTo(const Ordering &o, std::ostream *os)
{
    *os << o.name;
}

class PreviewOwnership : public ::testing::TestWithParam<Ordering>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        VirtualCameras::setCount(1);
        camera::CameraBackend::install(camera::createGStreamerCameraBackend());
        native.setMethodCallHandler([this](const channel::MethodCall &call, channel::MethodResult result) {
            if (call.method == "getInsertedUsbDevices")
                result.success(inserted);
            else
                result.success(true);
        });
        devices.setCaptureFolderProvider([this] { return home.path() + "/media/"; });
        DeviceServices::setInstance(&devices);
        // Taps a second apart: the shared tap gate lets each one through.
        services.tapGate().setClock([this] { return now += 1000; });
        window.resize(1080, 650);
        engine.addImportPath(QStringLiteral("qrc:/"));
        mountRoot(engine, window, services);
        window.show();
        secondOpensBefore = VirtualCameras::secondOpens();
        ASSERT_TRUE(spinUntil([&] { return services.navigator().currentRoute() == "/home"; }, kWaitMs));
        ASSERT_TRUE(previewStreams("homePreview")) << "the home preview never streamed";
    }
    void TearDown() override
    {
        // A resolution switch the settings screen started ends before the services go:
        // its waits would never resume after them.
        DevicesManager &manager = devices.devicesManager();
        if (manager.selectedDevice()) {
            const QPointer<DeviceController> controller = &manager.controllerFor(manager.selectedDevice()->deviceId);
            EXPECT_TRUE(spinUntil([&] { return !controller || !controller->isSwitching(); }, kWaitMs));
        }
        window.close();
        spinUntil([] { return false; }, 200);
        DeviceServices::setInstance(nullptr);
    }

    CameraSession &session() { return devices.cameraSession(); }

    // Switches the camera to `resolution` as a choice on the settings screen does (the
    // device's resolution remembered, then its controller's switch), once a switch the
    // screen started has ended: the screen puts the remembered one back otherwise. True
    // when the switch ended in time.
    bool switchTo(CameraResolution resolution)
    {
        DevicesManager &manager = devices.devicesManager();
        if (!manager.selectedDevice())
            return false;
        const QString id = manager.selectedDevice()->deviceId;
        const QPointer<DeviceController> controller = &manager.controllerFor(id);
        if (!spinUntil([&] { return !controller || !controller->isSwitching(); }, kWaitMs) || !controller)
            return false;
        manager.setCameraResolutionFor(id, resolution);
        const auto done = std::make_shared<bool>(false);
        [](DeviceController &device, CameraResolution wanted, std::shared_ptr<bool> ended) -> QCoro::Task<> {
            // Named before the co_await: gcc 12 destroys temporaries of a co_await operand twice.
            QCoro::Task<bool> switching = device.setCurrentResolution(wanted);
            co_await std::move(switching);
            *ended = true;
        }(*controller, resolution, done);
        return spinUntil([&] { return *done; }, kWaitMs);
    }

    // The page on top of the navigator's view.
    QQuickItem *topPage()
    {
        auto *view = window.contentItem()->findChild<QQuickItem *>("navigatorView");
        return view ? view->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *onTopPage(const char *name)
    {
        QQuickItem *page = topPage();
        return page ? test::findItem(page, QLatin1String(name)) : nullptr;
    }
    void tap(const char *name)
    {
        QQuickItem *button = onTopPage(name);
        ASSERT_NE(button, nullptr) << name;
        QMetaObject::invokeMethod(button, "tap");
    }

    // The preview `name` on the page on top shows the camera, and its frames move.
    bool previewStreams(const char *name, QSize size = {})
    {
        const auto shows = [&] {
            QQuickItem *preview = onTopPage(name);
            const camera::CameraController *camera = session().controller();
            return preview && preview->property("initialised").toBool() && camera && camera->isInitialised() &&
                   (size.isEmpty() || camera->mode().size() == size);
        };
        if (!spinUntil(shows, kWaitMs))
            return false;
        const qint64 frames = session().controller()->deliveredFrames().count;
        return spinUntil(
            [&] {
                const camera::CameraController *camera = session().controller();
                return shows() && camera->deliveredFrames().count > frames + 3;
            },
            kWaitMs);
    }

    void unplugAndReplug()
    {
        VirtualCameras::unplug(1);
        inserted = {};
        native.invokeMethod("usbDeviceRemoved", usbRecord(1));
        ASSERT_TRUE(spinUntil([&] { return devices.devicesManager().currentCameraId().isEmpty(); }, kWaitMs));
        VirtualCameras::plug(1);
        inserted = {usbRecord(1)};
        native.invokeMethod("usbDeviceAdded", usbRecord(1));
    }

    QTemporaryDir home;
    channel::MessengerPair messengers;
    channel::MethodChannel native{messengers.nativeEnd(), QStringLiteral("portwatch")};
    channel::ValueList inserted{usbRecord(1)};
    DeviceServices devices{messengers.applicationEnd(), [] { return static_cast<WindowManager *>(nullptr); }};
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    qint64 now = 10'000;
    int secondOpensBefore = 0;
};

TEST_P(PreviewOwnership, NoCameraIsOpenedWhileItIsStillOpen)
{
    GetParam().run(*this);
    EXPECT_EQ(VirtualCameras::secondOpens() - secondOpensBefore, 0) << "a camera was opened while it was open";
}

INSTANTIATE_TEST_SUITE_P(
    Orderings, PreviewOwnership,
    ::testing::Values(
        Ordering{"HomeToSettingsAndBack",
                 [](PreviewOwnership &fixture) {
                     for (int round = 0; round < 2; ++round) {
                         fixture.tap("settingButton");
                         ASSERT_TRUE(fixture.previewStreams("settingPreview")) << "round " << round;
                         fixture.tap("backButton");
                         ASSERT_TRUE(fixture.previewStreams("homePreview")) << "round " << round;
                     }
                 }},
        Ordering{"ResolutionSwitch",
                 [](PreviewOwnership &fixture) {
                     fixture.tap("settingButton");
                     ASSERT_TRUE(fixture.previewStreams("settingPreview"));
                     ASSERT_TRUE(fixture.switchTo(CameraResolution::fullHD));
                     ASSERT_TRUE(fixture.previewStreams("settingPreview", QSize(1920, 1080)));
                     ASSERT_TRUE(fixture.switchTo(CameraResolution::high));
                     ASSERT_TRUE(fixture.previewStreams("settingPreview", QSize(1280, 720)));
                     fixture.tap("backButton");
                     ASSERT_TRUE(fixture.previewStreams("homePreview", QSize(1280, 720)));
                 }},
        // The session is reset after a recording that could not be stopped: a fresh
        // preview of the same camera.
        Ordering{"ReopenAfterAnError",
                 [](PreviewOwnership &fixture) {
                     const QPointer<camera::CameraController> first = fixture.session().controller();
                     fixture.session().raiseViewGeneration();
                     ASSERT_TRUE(spinUntil([&] { return fixture.session().controller() != first.data(); }, kWaitMs));
                     ASSERT_TRUE(fixture.previewStreams("homePreview"));
                 }},
        Ordering{"UnplugAndReplug",
                 [](PreviewOwnership &fixture) {
                     fixture.unplugAndReplug();
                     ASSERT_TRUE(fixture.previewStreams("homePreview"));
                     // Plugged in again while the settings screen shows it.
                     fixture.tap("settingButton");
                     ASSERT_TRUE(fixture.previewStreams("settingPreview"));
                     fixture.unplugAndReplug();
                     ASSERT_TRUE(fixture.previewStreams("settingPreview"));
                 }}),
    [](const ::testing::TestParamInfo<Ordering> &param) { return std::string(param.param.name); });

} // namespace
