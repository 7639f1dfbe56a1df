// A recording from the record button to the file in the media folder with the real
// pieces: a simulated camera on the GStreamer pipeline, the GStreamer compressor and the
// system's ffmpeg. The device layer around them is the tests' one-camera fixture.
#include "event_loop.h"
#include "one_camera_devices.h"
#include "video_probe.h"

#include "home/home_controller.h"
#include "core/overlay_service.h"
#include "platform/camera/virtual_cameras.h"
#include "platform/video_compressor.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {


struct RecordingCase {
    const char *name;
    camera::PictureResolution preset;
    QSize cameraSize;
    RecordResolution record;
    QSize expected;
};

class RecordingPipeline : public ::testing::TestWithParam<RecordingCase>, protected test::OneCameraDevices
{
protected:
    RecordingPipeline()
    {
        camera::VirtualCameras::setCount(1);
        gstreamer = camera::createGStreamerCameraBackend();
        VideoCompressor::install(createGStreamerVideoCompressor(folder.path() + "/compress"));
        session().setStagingPath(folder.path() + "/cache/output.mp4");
        manager.setLatestMediaFinder([this](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            ++refreshes;
            co_return std::nullopt;
        });
        OverlayService::setInstance(&overlay);
        home.setDevicesManager(&manager);
    }
    ~RecordingPipeline() override
    {
        if (camera)
            QCoro::waitFor(camera->destroy());
        spinUntil([] { return false; }, 100);
        VideoCompressor::install(nullptr);
        OverlayService::setInstance(nullptr);
    }
    static void run(QCoro::Task<> task)
    {
        bool done = false;
        [](QCoro::Task<> t, bool &finished) -> QCoro::Task<> {
            co_await std::move(t);
            finished = true;
        }(std::move(task), done);
        ASSERT_TRUE(spinUntil([&] { return done; }, 120000));
    }

    std::unique_ptr<camera::CameraBackend> gstreamer;
    std::unique_ptr<camera::CameraController> camera;
    OverlayService overlay;
    HomeController home;
    int refreshes = 0;
};

TEST_P(RecordingPipeline, ThreeSecondsBecomeAVideoOfTheRecordResolution)
{
    const RecordingCase &c = GetParam();
    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty() && refreshes > 0; }));
    // The real camera stands in for the preview's.
    camera = gstreamer->open(camera::VirtualCameras::identity(1).identifier, c.preset);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->isInitialised(); }, 20000));
    ASSERT_EQ(camera->mode().size(), c.cameraSize);
    session().previewInitialised(manager.currentCameraId(), camera.get(), c.cameraSize);
    manager.setCurrentRecord(c.record);
    home.setHasCamera(true);

    run(home.startRecording());
    ASSERT_TRUE(home.isRecording());
    QTest::qWait(3000);
    run(home.stopRecording());

    ASSERT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.success"});
    const QStringList videos = QDir(folder.path() + "/Vidora").entryList({"Video_*.mp4"}, QDir::Files);
    ASSERT_EQ(videos.size(), 1) << videos.join(", ").toStdString();
    const test::VideoProbe probe = test::probeVideo(folder.path() + "/Vidora/" + videos.front());
    EXPECT_EQ(QSize(probe.width, probe.height), c.expected);
    EXPECT_EQ(probe.frameRate, "30/1");
    EXPECT_GE(probe.frames, 60);
    // Nothing is left behind: no staging file, no temporary outputs.
    EXPECT_FALSE(QFileInfo::exists(session().stagingPath()));
    EXPECT_EQ(QDir(folder.path() + "/Vidora").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordingPipeline,
    ::testing::Values(RecordingCase{"Square720", camera::PictureResolution::High, {1280, 720}, RecordResolution::square720, {720, 720}},
                      RecordingCase{"P800x600", camera::PictureResolution::High, {1280, 720}, RecordResolution::p800x600, {800, 450}},
                      RecordingCase{"P720From1080", camera::PictureResolution::VeryHigh, {1920, 1080}, RecordResolution::p720, {1280, 720}}),
    [](const ::testing::TestParamInfo<RecordingCase> &param) { return std::string(param.param.name); });

} // namespace
