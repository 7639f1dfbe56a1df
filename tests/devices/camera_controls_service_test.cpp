// A camera's picture controls remembered per camera: values set on the open camera are
// stored and applied again, in order, when that camera opens again (also after a
// restart); a value the camera refuses is reported once and left out; reset puts the
// camera's defaults back and forgets; the key a camera is remembered under.

#include "event_loop.h"
#include "one_camera_devices.h"

#include "core/overlay_service.h"
#include "devices/camera_controls_service.h"
#include "localization/localization.h"
#include "platform/preference_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vidora;
using camera::ControlId;
using camera::ControlInfo;
using camera::ControlKind;
using vidora::test::spinUntil;

namespace {

// The controls of a common UVC webcam, as uvcvideo reports them (exposure, focus and
// white balance automatic by default).
QList<ControlInfo> webcamControls()
{
    return {
        {ControlId::autoExposure, ControlKind::toggle, 0, 1, 1, 1, 1, {}},
        {ControlId::exposure, ControlKind::range, 3, 2047, 1, 250, 250, {}},
        {ControlId::autoFocus, ControlKind::toggle, 0, 1, 1, 1, 1, {}},
        {ControlId::focus, ControlKind::range, 0, 250, 5, 0, 0, {}},
        {ControlId::autoWhiteBalance, ControlKind::toggle, 0, 1, 1, 1, 1, {}},
        {ControlId::whiteBalanceTemperature, ControlKind::range, 2000, 6500, 1, 4000, 4000, {}},
        {ControlId::brightness, ControlKind::range, 0, 255, 1, 128, 128, {}},
        {ControlId::powerLineFrequency, ControlKind::choice, 0, 2, 1, 2, 2, {0, 1, 2}},
    };
}

using Writes = std::vector<std::pair<ControlId, int>>;

class CameraControlsTest : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    CameraControlsTest()
    {
        backend.controls.initial = webcamControls();
        session().cameraOwner().setLingerMs(0);
        manager.onInit();
        EXPECT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
        restart();
    }
    ~CameraControlsTest() override
    {
        service.reset();
        session().cameraOwner().withdraw(&viewer);
        spinUntil([&] { return session().cameraOwner().state() == camera::CameraOwner::State::Closed; }, 2000);
        spinUntil([] { return false; }, 50);
    }

    // A new process's view of the store and a new service, as after a restart.
    void restart()
    {
        service.reset();
        store = PreferenceStore::openFile(dir.path() + "/prefs.ini", PreferenceStore::Reporting::quiet);
        service = std::make_unique<CameraControlsService>(manager);
        service->setStore(store.get());
        service->setSaveDelayMs(0);
    }

    // The preview asks for the camera; it delivers its first frame.
    void stream()
    {
        camera::CameraOwner &owner = session().cameraOwner();
        owner.request(&viewer, manager.currentCameraId(), camera::PictureResolution::High, nullptr);
        ASSERT_TRUE(spinUntil([&] { return owner.controller() != nullptr; }));
        Q_EMIT owner.controller()->initialised(QSize(1280, 720));
        ASSERT_TRUE(spinUntil([&] { return !service->controls().isEmpty(); }));
    }
    void close()
    {
        session().cameraOwner().withdraw(&viewer);
        ASSERT_TRUE(spinUntil([&] { return session().cameraOwner().state() == camera::CameraOwner::State::Closed; }));
        EXPECT_TRUE(service->controls().isEmpty());
    }
    int valueOf(ControlId id) const
    {
        for (const ControlInfo &c : service->controls()) {
            if (c.id == id)
                return c.value;
        }
        return -1;
    }
    QString stored() const { return store->stringValue(cameraControlsPreferenceKey(service->cameraKey())); }

    QTemporaryDir dir;
    QObject viewer;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<CameraControlsService> service;
};

const Writes kManualSettings{
    {ControlId::autoExposure, 0}, {ControlId::exposure, 500},
    {ControlId::autoFocus, 0},    {ControlId::focus, 100},
    {ControlId::autoWhiteBalance, 0}, {ControlId::whiteBalanceTemperature, 5000},
    {ControlId::brightness, 200}, {ControlId::powerLineFrequency, 1},
};

TEST_F(CameraControlsTest, ValuesSetComeBackWhenTheCameraOpensAgainAfterARestart)
{
    stream();
    EXPECT_EQ(service->cameraKey(), QStringLiteral("1D6B:0101@7531-257"));
    for (const auto &[id, value] : kManualSettings)
        EXPECT_TRUE(service->set(id, value).ok()) << camera::controlName(id).toStdString();
    EXPECT_EQ(backend.controls.writes, kManualSettings);
    // A slider between steps lands on one.
    EXPECT_TRUE(service->set(ControlId::focus, 103).ok());
    EXPECT_EQ(valueOf(ControlId::focus), 105);
    service->flush();
    EXPECT_EQ(stored(), QStringLiteral("autoExposure=0;exposure=500;autoFocus=0;focus=105;autoWhiteBalance=0;"
                                       "whiteBalanceTemperature=5000;brightness=200;powerLineFrequency=1"));
    close();

    // The next process, and a camera back at its defaults (as one plugged in again).
    restart();
    backend.controls.writes.clear();
    stream();
    Writes expected = kManualSettings;
    expected[3].second = 105;
    EXPECT_EQ(backend.controls.writes, expected);
    for (const auto &[id, value] : expected)
        EXPECT_EQ(valueOf(id), value) << camera::controlName(id).toStdString();
}

TEST_F(CameraControlsTest, ARefusedValueIsReportedOnceAndLeftOut)
{
    Localization localization;
    localization.apply(QLocale(QLocale::English));
    OverlayService overlay;
    OverlayService::setInstance(&overlay);
    const QString key = cameraControlsPreferenceKey(QStringLiteral("1D6B:0101@7531-257"));
    // Remembered: a brightness the camera refuses, a contrast it does not have, and a
    // manual exposure that waits while the exposure stays automatic.
    store->setValue(key, QStringLiteral("exposure=700;brightness=200;contrast=5"));
    backend.controls.refusing = {ControlId::brightness};
    QSignalSpy refused(service.get(), &CameraControlsService::refused);
    stream();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).value<ControlId>(), ControlId::brightness);
    EXPECT_EQ(overlay.toastText(), QStringLiteral("The camera did not accept the Brightness setting"));
    EXPECT_TRUE(backend.controls.writes.empty());
    EXPECT_EQ(store->stringValue(key), QStringLiteral("exposure=700"));

    // Moved by hand while the camera stays open: refused again, not reported again.
    EXPECT_EQ(service->set(ControlId::brightness, 90).outcome, camera::ControlOutcome::refused);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(valueOf(ControlId::brightness), 128);
    // Exposure to manual: the remembered value is kept for it.
    EXPECT_TRUE(service->set(ControlId::autoExposure, 0).ok());
    close();
    backend.controls.writes.clear();
    stream();
    EXPECT_EQ(backend.controls.writes, (Writes{{ControlId::autoExposure, 0}, {ControlId::exposure, 700}}));
    EXPECT_EQ(refused.size(), 1);
    OverlayService::setInstance(nullptr);
}

TEST_F(CameraControlsTest, ResetPutsTheDefaultsBackAndForgets)
{
    stream();
    for (const auto &[id, value] : kManualSettings)
        ASSERT_TRUE(service->set(id, value).ok());
    backend.controls.writes.clear();
    service->resetToDefaults();
    for (const ControlInfo &c : webcamControls())
        EXPECT_EQ(valueOf(c.id), c.defaultValue) << camera::controlName(c.id).toStdString();
    // A manual value goes back while the camera still takes it: before its automatic mode.
    const Writes &w = backend.controls.writes;
    const auto at = [&](ControlId id) { return std::find_if(w.begin(), w.end(), [&](auto &p) { return p.first == id; }); };
    ASSERT_NE(at(ControlId::exposure), w.end());
    EXPECT_LT(at(ControlId::exposure), at(ControlId::autoExposure));
    EXPECT_FALSE(store->contains(cameraControlsPreferenceKey(service->cameraKey())));
    close();
    backend.controls.writes.clear();
    stream();
    EXPECT_TRUE(backend.controls.writes.empty());
}

TEST(CameraControlsKey, SerialThenPortThenDeviceId)
{
    const auto device = [](std::optional<QString> serial, std::optional<int64_t> location) {
        UsbDevice d;
        d.deviceId = QStringLiteral("1133-2085-4");
        d.vendorId = 0x046D;
        d.productId = 0x0825;
        d.serialNumber = std::move(serial);
        d.locationId = location;
        return d;
    };
    EXPECT_EQ(cameraControlsKey(device(QStringLiteral("ABC123"), 0x01400000)), QStringLiteral("046D:0825:ABC123"));
    // What an INI key would read as structure is encoded.
    EXPECT_EQ(cameraControlsKey(device(QStringLiteral("a/b\\c d=e"), {})), QStringLiteral("046D:0825:a%2Fb%5Cc%20d%3De"));
    EXPECT_EQ(cameraControlsKey(device(QStringLiteral("  "), 0x02130000)), QStringLiteral("046D:0825@2-1.3"));
    EXPECT_EQ(cameraControlsKey(device({}, {})), QStringLiteral("046D:0825@1133-2085-4"));
    UsbDevice bare;
    bare.deviceId = QStringLiteral("odd/id");
    EXPECT_EQ(cameraControlsKey(bare), QStringLiteral("@odd%2Fid"));
}

TEST(CameraControlsKey, StoredTextKeepsOnlyWellFormedPairs)
{
    const QHash<ControlId, int> values =
        controlValuesFromText(QStringLiteral("brightness=12;bogus=3;contrast=x;=4;gain = -7;;focus"));
    EXPECT_EQ(values, (QHash<ControlId, int>{{ControlId::brightness, 12}, {ControlId::gain, -7}}));
    EXPECT_EQ(controlValuesText(values), QStringLiteral("brightness=12;gain=-7"));
}

} // namespace
