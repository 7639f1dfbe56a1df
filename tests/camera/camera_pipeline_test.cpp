// The GStreamer camera pipeline with virtual cameras: preview frames, stills,
// recordings (read back with ffprobe), a recording killed mid-way, closed cameras
// leaving no pipeline behind, the preview object.

#include "platform/camera/camera_backend.h"
#include "platform/camera/camera_view.h"
#include "platform/camera/virtual_cameras.h"
#include "slow_camera.h"
#include "video_probe.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace vidora::camera;

namespace {

constexpr int kWaitMs = 20000; // only stops a hung test

class CameraPipelineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Recordings and the staging file go to a private cache directory.
        cacheRoot_ = new QTemporaryDir;
        qputenv("XDG_CACHE_HOME", cacheRoot_->path().toLocal8Bit());
        backend_ = createGStreamerCameraBackend().release();
    }
    static void TearDownTestSuite()
    {
        delete backend_;
        delete cacheRoot_;
    }
    void SetUp() override { VirtualCameras::setCount(3); }

    std::unique_ptr<CameraController> open(int number, PictureResolution preset)
    {
        return backend_->open(VirtualCameras::identity(number).identifier, preset);
    }

    // Waits for the frame after the next `frames` ones and answers its size.
    static QSize sizeOfFrames(QVideoSink &sink, int frames)
    {
        int seen = 0;
        QSize size;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame &f) {
            ++seen;
            size = f.size();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen > frames; }, kWaitMs));
        QObject::disconnect(&sink, &QVideoSink::videoFrameChanged, &sink, nullptr);
        return size;
    }

    // Waits until `frames` frames have entered the running recording (a loaded machine
    // makes them more slowly than the frame rate).
    static bool framesEntered(const CameraController &camera, qint64 frames)
    {
        return QTest::qWaitFor([&] { return camera.recordingStats().framesIn >= frames; }, kWaitMs);
    }

    static inline QTemporaryDir *cacheRoot_ = nullptr;
    static inline CameraBackend *backend_ = nullptr;
};

// What the code under test prints on standard output while this lives (appLog writes
// there until a logger is set up).
class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        if (file_.open()) {
            saved_ = ::dup(STDOUT_FILENO);
            ::dup2(file_.handle(), STDOUT_FILENO);
        }
    }
    ~StdoutCapture() { restore(); }

    // Stops capturing and answers the captured lines.
    QStringList lines()
    {
        restore();
        QFile read(file_.fileName());
        if (!read.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(read.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};


// Width and height of TIFF bytes, read back with libtiff; an invalid size when unreadable.
QSize tiffSize(const QByteArray &bytes)
{
    struct Reader
    {
        const QByteArray *data;
        toff_t pos = 0;
    } reader{&bytes};
    auto read = [](thandle_t h, tdata_t buf, tsize_t n) -> tsize_t {
        auto *r = static_cast<Reader *>(h);
        const tsize_t left = tsize_t(r->data->size()) - tsize_t(r->pos);
        const tsize_t count = std::max<tsize_t>(0, std::min(n, left));
        std::memcpy(buf, r->data->constData() + r->pos, size_t(count));
        r->pos += toff_t(count);
        return count;
    };
    auto write = [](thandle_t, tdata_t, tsize_t) -> tsize_t { return 0; };
    auto seek = [](thandle_t h, toff_t off, int whence) -> toff_t {
        auto *r = static_cast<Reader *>(h);
        r->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? r->pos + off : toff_t(r->data->size()) + off;
        return r->pos;
    };
    auto close = [](thandle_t) { return 0; };
    auto size = [](thandle_t h) { return toff_t(static_cast<Reader *>(h)->data->size()); };
    auto map = [](thandle_t, tdata_t *, toff_t *) { return 0; };
    auto unmap = [](thandle_t, tdata_t, toff_t) {};
    TIFF *tif = TIFFClientOpen("photo", "r", &reader, read, write, seek, close, size, map, unmap);
    if (!tif)
        return {};
    uint32_t w = 0;
    uint32_t h = 0;
    uint16_t samples = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Every row must decode, not only the header.
    std::vector<uint32_t> pixels(size_t(w) * h);
    const bool decoded = w > 0 && h > 0 && TIFFReadRGBAImageOriented(tif, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!decoded || samples != 3)
        return {};
    return QSize(int(w), int(h));
}

// The mean of the red, green and blue values of TIFF bytes; -1 when unreadable.
double tiffMeanLevel(const QByteArray &bytes)
{
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size())
        return -1;
    file.flush();
    TIFF *tif = TIFFOpen(file.fileName().toLocal8Bit().constData(), "r");
    if (!tif)
        return -1;
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> pixels(size_t(w) * h);
    const bool decoded = w > 0 && h > 0 && TIFFReadRGBAImageOriented(tif, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!decoded)
        return -1;
    double sum = 0;
    for (uint32_t p : pixels)
        sum += TIFFGetR(p) + TIFFGetG(p) + TIFFGetB(p);
    return sum / (3.0 * double(pixels.size()));
}

struct PreviewCase
{
    int camera;
    PictureResolution preset;
    QSize expected;
};

class PreviewSizeTest : public CameraPipelineTest, public ::testing::WithParamInterface<PreviewCase>
{
};

TEST_P(PreviewSizeTest, FramesHaveThePresetsSize)
{
    const PreviewCase c = GetParam();
    auto camera = open(c.camera, c.preset);
    ASSERT_TRUE(camera);
    QVideoSink sink;
    camera->setVideoSink(&sink);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    EXPECT_EQ(sizeOfFrames(sink, 3), c.expected);
    // The camera's own account of what the sink was handed (the status command reports it).
    EXPECT_GT(camera->deliveredFrames().count, 3);
    EXPECT_EQ(camera->deliveredFrames().size, c.expected);
    ASSERT_EQ(initialised.size(), 1);
    EXPECT_EQ(initialised.at(0).at(0).toSize(), c.expected);
    EXPECT_EQ(camera->mode().size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Presets, PreviewSizeTest,
                         ::testing::Values(PreviewCase{1, PictureResolution::High, QSize(1280, 720)},
                                           PreviewCase{1, PictureResolution::Max, QSize(1920, 1080)},
                                           PreviewCase{2, PictureResolution::VeryHigh, QSize(1024, 768)},
                                           PreviewCase{2, PictureResolution::Medium, QSize(640, 480)},
                                           PreviewCase{3, PictureResolution::Low, QSize(480, 480)}));

TEST_F(CameraPipelineTest, TakePictureGivesTiffOfTheStreamsSize)
{
    auto camera = open(2, PictureResolution::Max);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    ASSERT_TRUE(initialised.wait(kWaitMs));
    const PictureResult photo = QCoro::waitFor(camera->takePicture());
    ASSERT_TRUE(photo.ok()) << photo.error.toStdString();
    EXPECT_EQ(photo.size, QSize(1024, 768));
    EXPECT_EQ(tiffSize(photo.tiff), QSize(1024, 768));
}

TEST_F(CameraPipelineTest, DigitalZoomKeepsTheStreamSize)
{
    auto camera = open(1, PictureResolution::High);
    ASSERT_TRUE(camera);
    QVideoSink sink;
    camera->setVideoSink(&sink);
    ASSERT_EQ(sizeOfFrames(sink, 2), QSize(1280, 720));
    ASSERT_TRUE(camera->setZoom(2.0));
    EXPECT_EQ(camera->zoom(), 2.0);
    // Frames keep coming at the stream size after the crop is renegotiated.
    EXPECT_EQ(sizeOfFrames(sink, 5), QSize(1280, 720));
    const PictureResult photo = QCoro::waitFor(camera->takePicture());
    EXPECT_EQ(tiffSize(photo.tiff), QSize(1280, 720));
}

TEST_F(CameraPipelineTest, ThreeSecondRecordingIntoTheStagingFile)
{
    const QString staging = stagingRecordingPath();
    EXPECT_EQ(QFileInfo(staging).fileName(), QStringLiteral("output.mp4"));
    EXPECT_EQ(QFileInfo(staging).absolutePath(),
              QFileInfo(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).absolutePath());
    EXPECT_TRUE(staging.startsWith(cacheRoot_->path()));
    QFile::remove(staging);

    auto camera = open(1, PictureResolution::High);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    ASSERT_TRUE(initialised.wait(kWaitMs));

    std::vector<RecordingResult> finished;
    const auto started =
        QCoro::waitFor(camera->startRecording({}, [&](const RecordingResult &r) { finished.push_back(r); }));
    ASSERT_TRUE(started.started) << started.error.toStdString();
    EXPECT_TRUE(camera->isRecording());
    // Three seconds of frames, however long a loaded machine takes to make them.
    ASSERT_TRUE(framesEntered(*camera, 90));
    StdoutCapture log;
    const RecordingResult result = QCoro::waitFor(camera->stopRecording());
    const QStringList lines = log.lines();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.file->path, staging);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].file->path, staging);
    EXPECT_FALSE(camera->isRecording());

    // The frame counts travel with the result, and one log line reports them.
    const RecordingStats stats = camera->recordingStats();
    EXPECT_EQ(result.stats, stats);
    EXPECT_EQ(finished[0].stats, stats);
    EXPECT_EQ(stats.framesDropped, stats.framesIn - stats.framesEncoded);
    const QString counts = QStringLiteral("%1 frames in, %2 encoded, %3 dropped")
                               .arg(stats.framesIn)
                               .arg(stats.framesEncoded)
                               .arg(stats.framesIn - stats.framesEncoded);
    EXPECT_EQ(lines.filter(counts).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();

    const vidora::test::VideoProbe probe = vidora::test::probeVideo(staging);
    EXPECT_EQ(probe.width, 1280);
    EXPECT_EQ(probe.height, 720);
    EXPECT_GE(stats.framesIn, 90);
    // Every encoded frame is in the file, one frame period apart. A frame the branch's
    // queue dropped (an encoder that fell a second behind on a loaded machine) may leave
    // its period empty: the file lasts from the frames encoded to the frames that came in.
    EXPECT_EQ(probe.frames, stats.framesEncoded);
    EXPECT_GE(probe.duration, stats.framesEncoded / 30.0 - 0.1);
    EXPECT_LE(probe.duration, stats.framesIn / 30.0 + 0.1);
    if (stats.framesDropped == 0) {
        EXPECT_EQ(probe.averageFrameRate, QStringLiteral("30/1"));
    }

    // The preview keeps running after the branch is removed.
    QVideoSink sink;
    camera->setVideoSink(&sink);
    EXPECT_EQ(sizeOfFrames(sink, 2), QSize(1280, 720));
}

// A source slower than its frame rate: its frames' stamps fall behind the clock while the
// preview runs, and a recording started then still holds every frame it encoded, one
// frame period apart from the first.
TEST_F(CameraPipelineTest, ASourceSlowerThanItsRateLosesNoFrameOfTheRecording)
{
    auto camera = vidora::test::openSlowCamera(QStringLiteral("slow"), CameraMode{640, 360, QStringLiteral("I420"), 30.0},
                                               66000);
    ASSERT_TRUE(camera);
    QVideoSink sink;
    camera->setVideoSink(&sink);
    // At most 15 frames a second: after 30 of them the stamps are a second or more behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->deliveredFrames().count >= 30; }, kWaitMs));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow.mp4"));
    ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->recordingStats().framesIn >= 30; }, kWaitMs));
    const RecordingResult result = QCoro::waitFor(camera->stopRecording());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.stats.framesDropped, 0);

    const vidora::test::VideoProbe probe = vidora::test::probeVideo(path);
    EXPECT_EQ(probe.frames, result.stats.framesEncoded);
    EXPECT_NEAR(probe.duration, result.stats.framesEncoded / 30.0, 0.1);
}

TEST_F(CameraPipelineTest, RecordingOperationsRefuseWhatCannotBeDone)
{
    auto camera = open(3, PictureResolution::Medium);
    ASSERT_TRUE(camera);
    const RecordingResult notRunning = QCoro::waitFor(camera->stopRecording());
    EXPECT_FALSE(notRunning.ok());
    ASSERT_TRUE(notRunning.error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested/clip.mp4"));
    ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started);
    EXPECT_FALSE(QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started);
    ASSERT_TRUE(framesEntered(*camera, 15));
    // A second stop while the first drains is refused; the first one finishes the file.
    auto first = camera->stopRecording();
    EXPECT_FALSE(QCoro::waitFor(camera->stopRecording()).ok());
    EXPECT_TRUE(QCoro::waitFor(std::move(first)).ok());

    ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started);
    ASSERT_TRUE(framesEntered(*camera, 15));

    // Destroy finishes the running recording, then the camera is closed.
    QCoro::waitFor(camera->destroy());
    EXPECT_FALSE(camera->isRecording());
    EXPECT_GT(vidora::test::probeVideo(path).frames, 0);
    EXPECT_FALSE(QCoro::waitFor(camera->takePicture()).ok());
    EXPECT_FALSE(QCoro::waitFor(camera->startRecording({}, {})).started);
    EXPECT_FALSE(camera->setZoom(2.0));
}

// A recording that cannot be written (here /dev/full, as a full disk answers) ends with
// an error naming the file, and the camera goes on streaming.
TEST_F(CameraPipelineTest, AFullDiskEndsTheRecordingNotTheCamera)
{
    auto camera = open(1, PictureResolution::Medium);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    ASSERT_TRUE(initialised.wait(kWaitMs));
    QSignalSpy failed(camera.get(), &CameraController::failed);
    std::vector<RecordingResult> finished;
    ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{QStringLiteral("/dev/full")},
                                                      [&](const RecordingResult &r) { finished.push_back(r); }))
                    .started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.empty(); }, kWaitMs));
    ASSERT_TRUE(finished[0].error);
    EXPECT_EQ(finished[0].error->code, QStringLiteral("writeError"));
    EXPECT_EQ(finished[0].error->details, QStringLiteral("/dev/full"));
    EXPECT_FALSE(camera->isRecording());

    // The camera keeps streaming: new frames, a photo, and a new recording elsewhere.
    QVideoSink sink;
    camera->setVideoSink(&sink);
    EXPECT_EQ(sizeOfFrames(sink, 5), QSize(640, 360));
    EXPECT_TRUE(QCoro::waitFor(camera->takePicture()).ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("after.mp4"));
    ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started);
    ASSERT_TRUE(framesEntered(*camera, 15));
    EXPECT_TRUE(QCoro::waitFor(camera->stopRecording()).ok());
    EXPECT_GT(vidora::test::probeVideo(path).frames, 0);
    EXPECT_EQ(failed.size(), 0);
}

// Closing the camera while a stop drains the recording lets that stop finish its file.
TEST_F(CameraPipelineTest, ClosingDuringAStopLetsTheStopFinishTheFile)
{
    auto camera = open(2, PictureResolution::Medium);
    ASSERT_TRUE(camera);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{path}, {})).started);
    ASSERT_TRUE(framesEntered(*camera, 30));
    auto stopping = camera->stopRecording();
    QCoro::waitFor(camera->destroy());
    const RecordingResult stopped = QCoro::waitFor(std::move(stopping));
    ASSERT_TRUE(stopped.ok()) << (stopped.error ? stopped.error->message.toStdString() : std::string());
    EXPECT_GE(stopped.stats.framesEncoded, 30);
    EXPECT_EQ(vidora::test::probeVideo(path).frames, stopped.stats.framesEncoded);
}

TEST_F(CameraPipelineTest, KilledRecordingLeavesAReadableFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("killed.mp4"));
    QProcess child;
    child.start(QStringLiteral(VIDORA_RECORD_CHILD), {path});
    ASSERT_TRUE(child.waitForStarted(kWaitMs));
    const auto killChild = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(kWaitMs);
        }
    });
    // The child logs to its standard output too; wait for its "recording" line, then for
    // two and a half seconds of encoded frames (two finished one-second fragments).
    bool recording = false;
    qint64 encoded = 0;
    (void)QTest::qWaitFor(
        [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                recording = recording || line == "recording";
                if (line.startsWith("encoded "))
                    encoded = line.mid(8).toLongLong();
            }
            return encoded >= 75 || child.state() != QProcess::Running;
        },
        kWaitMs);
    ASSERT_TRUE(recording);
    ASSERT_GE(encoded, 75);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const vidora::test::VideoProbe probe = vidora::test::probeVideo(path);
    EXPECT_EQ(probe.width, 1280);
    EXPECT_EQ(probe.height, 720);
    // At least the first finished one-second fragment survives.
    EXPECT_GE(probe.frames, 30);
}

TEST_F(CameraPipelineTest, ClosedCamerasLeaveNoPipelineBehind)
{
    const int before = livePipelineCount();
    for (int round = 0; round < 4; ++round) {
        auto camera = open(1 + round % 3, PictureResolution::Medium);
        ASSERT_TRUE(camera);
        EXPECT_EQ(livePipelineCount(), before + 1);
        // Frames and bus messages have flowed before the camera closes.
        QSignalSpy initialised(camera.get(), &CameraController::initialised);
        ASSERT_TRUE(initialised.wait(kWaitMs));
        if (round == 1) {
            QTemporaryDir dir;
            ASSERT_TRUE(QCoro::waitFor(camera->startRecording(RecordingOptions{dir.filePath(QStringLiteral("a.mp4"))}, {}))
                            .started);
            ASSERT_TRUE(framesEntered(*camera, 5));
            EXPECT_TRUE(QCoro::waitFor(camera->stopRecording()).ok());
        }
        QCoro::waitFor(camera->destroy());
        camera.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return livePipelineCount() == before; }, kWaitMs))
            << livePipelineCount() - before << " pipelines still alive after round " << round;
    }
}

TEST_F(CameraPipelineTest, UnknownOrUnpluggedCameraDoesNotOpen)
{
    EXPECT_FALSE(backend_->open(QStringLiteral("0xFE90000012095643/vcam9"), PictureResolution::High));
    VirtualCameras::unplug(2);
    EXPECT_FALSE(open(2, PictureResolution::High));
    const auto listed = backend_->listVideoDevices();
    const auto has = [&](int n) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const CaptureDeviceInfo &d) { return d.identifier == VirtualCameras::identity(n).identifier; });
    };
    EXPECT_TRUE(has(1));
    EXPECT_FALSE(has(2));
    EXPECT_TRUE(has(3));
}

TEST_F(CameraPipelineTest, ViewReportsLoadingThenInitialised)
{
    CameraView view(backend_, nullptr);
    QVideoSink sink;
    view.setVideoSink(&sink);
    QSignalSpy ready(&view, &CameraView::cameraInitialised);
    view.setPictureResolution(PictureResolution::Max);
    view.setDeviceId(VirtualCameras::identity(3).identifier);
    EXPECT_TRUE(view.loading());
    ASSERT_TRUE(ready.wait(kWaitMs));
    EXPECT_FALSE(view.loading());
    EXPECT_TRUE(view.initialised());
    EXPECT_EQ(view.nativeSize(), QSize(1080, 1080));
    EXPECT_EQ(ready.at(0).at(0).value<CameraController *>(), view.controller());
    EXPECT_FALSE(view.focusSupported());
    EXPECT_FALSE(view.focusAt(0.5, 0.5));

    // Another preset reopens the camera.
    ready.clear();
    view.setPictureResolution(PictureResolution::High);
    ASSERT_TRUE(ready.wait(kWaitMs));
    EXPECT_EQ(view.nativeSize(), QSize(720, 720));

    QSignalSpy failed(&view, &CameraView::cameraFailed);
    view.setDeviceId(QStringLiteral("v4l2:/dev/nothing"));
    ASSERT_TRUE(failed.wait(kWaitMs));
    EXPECT_FALSE(view.loading());
    EXPECT_FALSE(view.initialised());
    EXPECT_EQ(view.controller(), nullptr);
    EXPECT_FALSE(view.errorText().isEmpty());
}

} // namespace

// A simulated camera's picture controls: brightness, contrast and saturation, applied to
// the running stream; a control it does not have is refused as unsupported.
TEST_F(CameraPipelineTest, SimulatedCameraControlsChangeThePicture)
{
    auto camera = open(1, PictureResolution::Medium);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    ASSERT_TRUE(initialised.wait(kWaitMs));

    const QList<ControlInfo> controls = camera->controls();
    QList<ControlId> ids;
    for (const ControlInfo &c : controls) {
        ids.append(c.id);
        EXPECT_EQ(c.kind, ControlKind::range);
        EXPECT_EQ(c.value, c.defaultValue) << controlName(c.id).toStdString();
        EXPECT_LT(c.minimum, c.maximum);
    }
    EXPECT_EQ(ids, (QList<ControlId>{ControlId::brightness, ControlId::contrast, ControlId::saturation}));
    EXPECT_EQ(camera->setControl(ControlId::focus, 10).outcome, ControlOutcome::unsupported);

    const auto level = [&] {
        const PictureResult photo = QCoro::waitFor(camera->takePicture());
        EXPECT_TRUE(photo.ok()) << photo.error.toStdString();
        return tiffMeanLevel(photo.tiff);
    };
    QVideoSink sink;
    camera->setVideoSink(&sink);
    const double before = level();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(camera->setControl(ControlId::brightness, 60).ok());
    sizeOfFrames(sink, 3); // the next frames carry the change
    const double brighter = level();
    EXPECT_GT(brighter, before + 40) << before << " -> " << brighter;
    // Out of range is brought to the limit; the value reads back as set.
    ASSERT_TRUE(camera->setControl(ControlId::brightness, -1000).ok());
    sizeOfFrames(sink, 3);
    EXPECT_LT(level(), before - 40);
    for (const ControlInfo &c : camera->controls()) {
        if (c.id == ControlId::brightness) {
            EXPECT_EQ(c.value, c.minimum);
        }
    }
}

// Controls moved while a recording runs change the picture, not the recording: it goes
// on, and every encoded frame reaches the file.
TEST_F(CameraPipelineTest, ControlsMovedDuringARecordingDoNotInterruptIt)
{
    QFile::remove(stagingRecordingPath());
    auto camera = open(1, PictureResolution::Medium);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    ASSERT_TRUE(initialised.wait(kWaitMs));
    int finishedCalls = 0;
    const auto started = QCoro::waitFor(camera->startRecording({}, [&](const RecordingResult &) { ++finishedCalls; }));
    ASSERT_TRUE(started.started) << started.error.toStdString();
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(camera->setControl(ControlId(int(ControlId::brightness) + i % 3), (i % 2) ? 150 : 0).ok());
        // Back to the defaults every other step: the element goes in and out of passthrough.
        if (i % 4 == 3) {
            for (const ControlInfo &c : camera->controls())
                camera->setControl(c.id, c.defaultValue);
        }
        QTest::qWait(50);
    }
    ASSERT_TRUE(framesEntered(*camera, 45));
    EXPECT_TRUE(camera->isRecording());
    EXPECT_EQ(finishedCalls, 0);
    const RecordingResult result = QCoro::waitFor(camera->stopRecording());
    ASSERT_TRUE(result.ok()) << (result.error ? result.error->message.toStdString() : std::string());
    EXPECT_EQ(finishedCalls, 1);
    const vidora::test::VideoProbe probe = vidora::test::probeVideo(result.file->path);
    EXPECT_EQ(probe.frames, result.stats.framesEncoded);
    EXPECT_GE(result.stats.framesEncoded, 45);
}
