// The settings screen's controller over the device manager: the record resolution
// checked against the camera's aspect, and the largest camera resolution applied and
// remembered for a device without a choice.
#include "event_loop.h"
#include "one_camera_devices.h"

#include "settings/setting_controller.h"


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
