// A recording from the record button to the file in the media folder with the real
// pieces: a simulated camera on the GStreamer pipeline, the GStreamer compressor and the
// system's ffmpeg. The device layer around them is the tests' one-camera fixture.
#include "event_loop.h"
#include "one_camera_devices.h"
#include "slow_camera.h"
#include "video_probe.h"

#include "home/home_controller.h"
#include "core/overlay_service.h"
#include "platform/camera/virtual_cameras.h"
#include "platform/video_compressor.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QTest>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {


// True when the MP4 at `path` is made of fragments: the camera's own recording, which
// post-processing replaces with a whole file when it runs a step.
bool isFragmented(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        quint64 size = qFromBigEndian<quint32>(header.constData());
        if (header.mid(4, 4) == "moof")
            return true;
        if (size == 1) {
            const QByteArray large = file.read(8);
            if (large.size() < 8)
                return false;
            size = qFromBigEndian<quint64>(large.constData());
            size -= 8;
        }
        if (size < 8 || !file.seek(file.pos() + qint64(size) - 8))
            return false;
    }
    return false;
}

struct RecordingCase {
    const char *name;
    camera::PictureResolution preset;
    QSize cameraSize;
    RecordResolution record;
    QSize expected;
};

class RecordingPipelineFixture : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    RecordingPipelineFixture()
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
    ~RecordingPipelineFixture() override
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

class RecordingPipeline : public RecordingPipelineFixture, public ::testing::WithParamInterface<RecordingCase>
{
};

TEST_P(RecordingPipeline, SixtyFramesBecomeAVideoOfTheRecordResolution)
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
    // Frames, not time: a loaded machine (or a sanitizer build) delivers fewer in 3 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->recordingStats().framesIn >= 60; }, 120000));
    run(home.stopRecording());

    ASSERT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.success"});
    const QStringList videos = QDir(folder.path() + "/Vidora").entryList({"Video_*.mp4"}, QDir::Files);
    ASSERT_EQ(videos.size(), 1) << videos.join(", ").toStdString();
    const test::VideoProbe probe = test::probeVideo(folder.path() + "/Vidora/" + videos.front());
    EXPECT_EQ(QSize(probe.width, probe.height), c.expected);
    EXPECT_EQ(probe.frameRate, "30/1");
    EXPECT_EQ(probe.frames, camera->recordingStats().framesEncoded);
    // Recorded at the record resolution: the saved file is the camera's recording itself.
    EXPECT_TRUE(isFragmented(folder.path() + "/Vidora/" + videos.front()));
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

// The record resolution changed while recording: the picture recorded for the first is
// brought to the second after the stop, as a recording at the camera's size is.
TEST_F(RecordingPipelineFixture, ARecordResolutionChangedDuringTheRecordingIsAppliedAfterTheStop)
{
    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty() && refreshes > 0; }));
    camera = gstreamer->open(camera::VirtualCameras::identity(1).identifier, camera::PictureResolution::VeryHigh);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->isInitialised(); }, 20000));
    session().previewInitialised(manager.currentCameraId(), camera.get(), camera->mode().size());
    manager.setCurrentRecord(RecordResolution::p960);
    home.setHasCamera(true);

    run(home.startRecording());
    ASSERT_TRUE(home.isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->recordingStats().framesIn >= 30; }, 120000));
    manager.setCurrentRecord(RecordResolution::square720);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->recordingStats().framesIn >= 60; }, 120000));
    run(home.stopRecording());

    const QStringList videos = QDir(folder.path() + "/Vidora").entryList({"Video_*.mp4"}, QDir::Files);
    ASSERT_EQ(videos.size(), 1) << videos.join(", ").toStdString();
    const QString saved = folder.path() + "/Vidora/" + videos.front();
    const test::VideoProbe probe = test::probeVideo(saved);
    EXPECT_EQ(QSize(probe.width, probe.height), QSize(720, 720));
    EXPECT_EQ(probe.frames, camera->recordingStats().framesEncoded);
    EXPECT_FALSE(isFragmented(saved));
}

struct SlowCase {
    const char *name;
    RecordResolution record;
    QSize expected;
};

class SlowSourceRecording : public RecordingPipelineFixture, public ::testing::WithParamInterface<SlowCase>
{
};

// A 1280 x 720 camera that delivers 20 of its 30 frames a second, previewing long enough
// for its stamps to fall half a second behind the clock, then recording: every frame the
// camera encoded reaches the file saved at each record resolution, one frame period apart
// (the compressor and ffmpeg keep the 30 fps the stamps say).
TEST_P(SlowSourceRecording, EveryEncodedFrameReachesTheSavedFile)
{
    const SlowCase &c = GetParam();
    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty() && refreshes > 0; }));
    camera = test::openSlowCamera(manager.currentCameraId(), camera::CameraMode{1280, 720, QStringLiteral("I420"), 30.0},
                                  50000);
    ASSERT_TRUE(camera);
    QVideoSink sink;
    camera->setVideoSink(&sink);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->deliveredFrames().count >= 30; }, 60000));
    session().previewInitialised(manager.currentCameraId(), camera.get(), QSize(1280, 720));
    manager.setCurrentRecord(c.record);
    home.setHasCamera(true);

    run(home.startRecording());
    ASSERT_TRUE(home.isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->recordingStats().framesIn >= 45; }, 60000));
    run(home.stopRecording());

    ASSERT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.success"});
    const camera::RecordingStats stats = camera->recordingStats();
    EXPECT_GE(stats.framesIn, 45);
    const QStringList videos = QDir(folder.path() + "/Vidora").entryList({"Video_*.mp4"}, QDir::Files);
    ASSERT_EQ(videos.size(), 1) << videos.join(", ").toStdString();
    const test::VideoProbe probe = test::probeVideo(folder.path() + "/Vidora/" + videos.front());
    EXPECT_EQ(QSize(probe.width, probe.height), c.expected);
    EXPECT_EQ(probe.frames, stats.framesEncoded);
    EXPECT_NEAR(probe.duration, stats.framesEncoded / 30.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    EachRecordResolution, SlowSourceRecording,
    ::testing::Values(SlowCase{"P640", RecordResolution::p640, {640, 360}},
                      SlowCase{"P960", RecordResolution::p960, {960, 540}},
                      SlowCase{"P720", RecordResolution::p720, {1280, 720}},
                      SlowCase{"Square640", RecordResolution::square640, {640, 640}},
                      SlowCase{"Square720", RecordResolution::square720, {720, 720}},
                      SlowCase{"Square1080", RecordResolution::square1080, {1080, 1080}},
                      SlowCase{"P640x480", RecordResolution::p640x480, {640, 360}},
                      SlowCase{"P800x600", RecordResolution::p800x600, {800, 450}},
                      SlowCase{"P1024x768", RecordResolution::p1024x768, {1024, 576}}),
    [](const ::testing::TestParamInfo<SlowCase> &param) { return std::string(param.param.name); });

} // namespace
