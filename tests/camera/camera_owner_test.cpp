// The one owner of the open camera, with the GStreamer backend and simulated cameras
// (which, like real ones, one program at a time may open): a second open refused as
// busy, previews that come and go keeping or reopening the camera without a second
// open, and a camera that another program holds for a moment or for long.

#include "platform/camera/camera_backend.h"
#include "platform/camera/camera_owner.h"
#include "platform/camera/camera_view.h"
#include "platform/camera/virtual_cameras.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace vidora::camera;

namespace {

constexpr int kWaitMs = 20000; // only stops a hung test

QString idOf(int number)
{
    return VirtualCameras::identity(number).identifier;
}

class CameraOwnerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cacheRoot_ = new QTemporaryDir;
        qputenv("XDG_CACHE_HOME", cacheRoot_->path().toLocal8Bit());
        backend_ = createGStreamerCameraBackend().release();
    }
    static void TearDownTestSuite()
    {
        delete backend_;
        delete cacheRoot_;
    }
    void SetUp() override
    {
        VirtualCameras::setCount(2);
        secondOpens_ = VirtualCameras::secondOpens();
        owner.setBackend(backend_);
        owner.setLingerMs(0);
        owner.setBusyRetryIntervalMs(50);
        QObject::connect(&owner, &CameraOwner::stateChanged, &owner, [this] { states.push_back(owner.state()); });
    }
    void TearDown() override
    {
        owner.setBackend(backend_); // a test's own backend is gone by now
        QCoro::waitFor(owner.release());
        EXPECT_EQ(VirtualCameras::secondOpens(), secondOpens_) << "a camera was opened while it was open";
    }

    // The view streams camera `number` at `size`, and its sink gets frames.
    static bool streams(CameraView &view, QVideoSink &sink, int number, QSize size)
    {
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&frames] { ++frames; });
        const bool ok = QTest::qWaitFor(
            [&] {
                return view.initialised() && view.controller() && view.controller()->deviceId() == idOf(number) &&
                       view.nativeSize() == size && frames > 3;
            },
            kWaitMs);
        QObject::disconnect(counting);
        return ok;
    }

    static inline QTemporaryDir *cacheRoot_ = nullptr;
    static inline CameraBackend *backend_ = nullptr;
    int secondOpens_ = 0;
    CameraOwner owner;
    std::vector<CameraOwner::State> states;
};

TEST_F(CameraOwnerTest, ASimulatedCameraIsOpenedByOneProgramAtATime)
{
    auto first = backend_->openCamera(idOf(1), PictureResolution::Medium);
    ASSERT_TRUE(first.camera);
    // A second open while it is open: refused as busy, and counted.
    const int before = VirtualCameras::secondOpens();
    auto second = backend_->openCamera(idOf(1), PictureResolution::High);
    EXPECT_FALSE(second.camera);
    EXPECT_EQ(second.error.code, CameraErrorCode::busy);
    EXPECT_EQ(VirtualCameras::secondOpens(), before + 1);
    secondOpens_ = VirtualCameras::secondOpens(); // that one was on purpose
    // Once its pipeline has reached NULL the device is free again.
    QCoro::waitFor(first.camera->destroy());
    EXPECT_FALSE(VirtualCameras::isOpen(1));
    auto again = backend_->openCamera(idOf(1), PictureResolution::High);
    ASSERT_TRUE(again.camera);
    QCoro::waitFor(again.camera->destroy());

    // Another program holds camera 2: busy, not a second open of ours; a hold on an open
    // camera is refused; unplugging ends the hold.
    ASSERT_TRUE(VirtualCameras::holdByOtherProgram(2));
    EXPECT_FALSE(VirtualCameras::holdByOtherProgram(2));
    auto held = backend_->openCamera(idOf(2), PictureResolution::High);
    EXPECT_FALSE(held.camera);
    EXPECT_EQ(held.error.code, CameraErrorCode::busy);
    EXPECT_EQ(VirtualCameras::secondOpens(), secondOpens_);
    ASSERT_TRUE(VirtualCameras::releaseByOtherProgram(2));
    EXPECT_FALSE(VirtualCameras::releaseByOtherProgram(2));
    ASSERT_TRUE(VirtualCameras::holdByOtherProgram(2));
    ASSERT_TRUE(VirtualCameras::unplug(2));
    auto unplugged = backend_->openCamera(idOf(2), PictureResolution::High);
    EXPECT_EQ(unplugged.error.code, CameraErrorCode::gone);
    ASSERT_TRUE(VirtualCameras::plug(2));
    EXPECT_FALSE(VirtualCameras::isHeldByOtherProgram(2));
    auto replugged = backend_->openCamera(idOf(2), PictureResolution::High);
    ASSERT_TRUE(replugged.camera);
    EXPECT_FALSE(VirtualCameras::holdByOtherProgram(2)); // open here
    QCoro::waitFor(replugged.camera->destroy());
}

// Two previews of one camera (a screen that comes over another): the running camera
// goes on for the newest, the frames follow it, and the camera reopens only for a new
// preset or another camera, each time after the last one was closed.
TEST_F(CameraOwnerTest, PreviewsThatComeAndGoShareTheRunningCamera)
{
    CameraView home(nullptr);
    CameraView settings(nullptr);
    QVideoSink homeSink;
    QVideoSink settingsSink;
    for (auto [view, sink] : {std::pair{&home, &homeSink}, std::pair{&settings, &settingsSink}}) {
        view->setOwner(&owner);
        view->setVideoSink(sink);
        view->setDeviceId(idOf(1));
    }
    settings.setActive(false);
    ASSERT_TRUE(streams(home, homeSink, 1, QSize(1280, 720)));
    const QPointer<CameraController> running = owner.controller();

    settings.setActive(true);
    home.setActive(false);
    ASSERT_TRUE(streams(settings, settingsSink, 1, QSize(1280, 720)));
    EXPECT_EQ(owner.controller(), running.data()); // not reopened
    EXPECT_FALSE(home.initialised());

    settings.setPictureResolution(PictureResolution::VeryHigh);
    ASSERT_TRUE(streams(settings, settingsSink, 1, QSize(1920, 1080)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.isNull(); }, kWaitMs)); // closed, then deleted

    settings.setActive(false);
    home.setPictureResolution(PictureResolution::VeryHigh);
    home.setActive(true);
    home.setDeviceId(idOf(2));
    ASSERT_TRUE(streams(home, homeSink, 2, QSize(1024, 768)));

    // A reopen asked while it streams (a reset of the session): a new camera, after the
    // old one let go.
    const QPointer<CameraController> beforeReopen = owner.controller();
    owner.reopen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.controller() && owner.controller() != beforeReopen; }, kWaitMs));
    ASSERT_TRUE(streams(home, homeSink, 2, QSize(1024, 768)));

    // Released: closed, and not opened again for the same ask.
    QCoro::waitFor(owner.release());
    EXPECT_EQ(owner.controller(), nullptr);
    EXPECT_EQ(owner.state(), CameraOwner::State::Closed);
    EXPECT_FALSE(VirtualCameras::isOpen(2));
    EXPECT_FALSE(home.initialised());
    // Asking for another camera (here none, then camera 2 again) opens again.
    home.setDeviceId(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.currentViewer() == nullptr; }, kWaitMs));
    home.setDeviceId(idOf(2));
    ASSERT_TRUE(streams(home, homeSink, 2, QSize(1024, 768)));
}

// A camera that opens and then answers busy once it starts streaming, as a real camera
// does when another program streams from it (EBUSY at S_FMT or REQBUFS): it lets its
// device go, reports busy, and the owner closes it and tries again.
class BusyAtStreamStart final : public CameraController
{
public:
    BusyAtStreamStart(QString id, std::unique_ptr<VirtualCameraLease> lease) : id_(std::move(id)), lease_(std::move(lease))
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                lease_.reset();
                Q_EMIT failed(CameraError{CameraErrorCode::busy, QStringLiteral("Device '%1' is busy").arg(id_)});
            },
            Qt::QueuedConnection);
    }
    QString deviceId() const override { return id_; }
    PictureResolution pictureResolution() const override { return PictureResolution::High; }
    CameraMode mode() const override { return {}; }
    bool isInitialised() const override { return false; }
    void setVideoSink(QVideoSink *) override {}
    QCoro::Task<PictureResult> takePicture() override { co_return PictureResult{}; }
    QCoro::Task<StartRecordingResult> startRecording(RecordingOptions, RecordingFinished) override
    {
        co_return StartRecordingResult{};
    }
    QCoro::Task<RecordingResult> stopRecording() override { co_return RecordingResult{}; }
    bool isRecording() const override { return false; }
    RecordingStats recordingStats() const override { return {}; }
    bool setZoom(double) override { return false; }
    double zoom() const override { return 1.0; }
    bool focusSupported() const override { return false; }
    bool setFocusPoint(QPointF) override { return false; }
    QCoro::Task<void> destroy() override
    {
        lease_.reset();
        co_return;
    }

private:
    QString id_;
    std::unique_ptr<VirtualCameraLease> lease_;
};

// The GStreamer backend, counting the opens asked of it; the first `busyStarts` cameras
// opened answer busy once streaming.
class CountingBackend final : public CameraBackend
{
public:
    explicit CountingBackend(CameraBackend *real) : real_(real) {}
    QList<CaptureDeviceInfo> listVideoDevices() override { return real_->listVideoDevices(); }
    std::unique_ptr<CameraController> open(const QString &id, PictureResolution preset) override
    {
        return openCamera(id, preset).camera;
    }
    OpenResult openCamera(const QString &id, PictureResolution preset) override
    {
        ++opens;
        if (busyStarts == 0)
            return real_->openCamera(id, preset);
        --busyStarts;
        OpenResult result;
        CameraErrorCode refusal = CameraErrorCode::failed;
        auto lease = VirtualCameras::open(1, &refusal);
        if (!lease) {
            result.error = CameraError{refusal, QStringLiteral("refused")};
            return result;
        }
        result.camera = std::make_unique<BusyAtStreamStart>(id, std::move(lease));
        return result;
    }
    int opens = 0;
    int busyStarts = 0;

private:
    CameraBackend *real_;
};

struct BusyCase
{
    const char *name;
    // The other program lets go during the quick tries (at the first wait).
    bool letsGoWhileTried;
};

void PrintTo(const BusyCase &c, std::ostream *os)
{
    *os << c.name;
}

class BusyCamera : public CameraOwnerTest, public ::testing::WithParamInterface<BusyCase>
{
};

// Another program holds the camera as the preview asks for it. Held for a moment: the
// quick tries open it, and no busy message ever shows. Held for long: the preview says
// the camera is in use (with a log line), keeps trying, and starts by itself once the
// other program lets go.
TEST_P(BusyCamera, IsTriedAgainAndShownOnlyWhenItStaysBusy)
{
    CountingBackend backend(backend_);
    owner.setBackend(&backend);
    std::vector<int> waits;
    owner.setSleeper([&](int ms) -> QCoro::Task<> {
        waits.push_back(ms);
        if (GetParam().letsGoWhileTried && waits.size() == 1)
            VirtualCameras::releaseByOtherProgram(1);
        co_return;
    });
    ASSERT_TRUE(VirtualCameras::holdByOtherProgram(1));
    CameraView view(nullptr);
    QVideoSink sink;
    view.setOwner(&owner);
    view.setVideoSink(&sink);
    std::vector<QString> failures;
    QObject::connect(&view, &CameraView::cameraFailed, &view, [&](const QString &m) { failures.push_back(m); });
    ::testing::internal::CaptureStdout();
    view.setDeviceId(idOf(1));

    if (GetParam().letsGoWhileTried) {
        ASSERT_TRUE(streams(view, sink, 1, QSize(1280, 720)));
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(waits, std::vector<int>{150});
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(std::count(states.begin(), states.end(), CameraOwner::State::Busy), 0);
        EXPECT_EQ(log.find("in use by another program"), std::string::npos);
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.busy(); }, kWaitMs));
    EXPECT_EQ(waits, (std::vector<int>{150, 250, 400})); // within a second
    EXPECT_EQ(owner.state(), CameraOwner::State::Busy);
    ASSERT_TRUE(owner.error());
    EXPECT_EQ(owner.error()->code, CameraErrorCode::busy);
    EXPECT_FALSE(view.initialised());
    EXPECT_FALSE(view.loading());
    EXPECT_FALSE(view.errorText().isEmpty());
    EXPECT_EQ(failures.size(), 1u);
    // The timer tries it again while it is held (the first try and three quick ones
    // made four); once the other program lets go, the next try opens it. The message
    // was said once in the log however often it was tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.opens >= 6; }, kWaitMs));
    EXPECT_TRUE(view.busy());
    ASSERT_TRUE(VirtualCameras::isHeldByOtherProgram(1));
    VirtualCameras::releaseByOtherProgram(1);
    ASSERT_TRUE(streams(view, sink, 1, QSize(1280, 720)));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(view.busy());
    EXPECT_TRUE(view.errorText().isEmpty());
    const std::string inUse = QStringLiteral("[Camera] %1 is in use by another program").arg(idOf(1)).toStdString();
    const auto line = log.find(inUse);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.find(inUse, line + inUse.size()), std::string::npos) << log;
    EXPECT_NE(log.find(QStringLiteral("[Camera] %1 is free again").arg(idOf(1)).toStdString()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Holds, BusyCamera,
                         ::testing::Values(BusyCase{"ForAMoment", true}, BusyCase{"ForLong", false}),
                         [](const ::testing::TestParamInfo<BusyCase> &param) { return std::string(param.param.name); });

TEST_F(CameraOwnerTest, ACameraThatAnswersBusyOnceStreamingIsClosedAndTriedAgain)
{
    CountingBackend backend(backend_);
    backend.busyStarts = 2;
    owner.setBackend(&backend);
    std::vector<int> waits;
    owner.setSleeper([&](int ms) -> QCoro::Task<> {
        waits.push_back(ms);
        co_return;
    });
    CameraView view(nullptr);
    QVideoSink sink;
    view.setOwner(&owner);
    view.setVideoSink(&sink);
    view.setDeviceId(idOf(1));
    ASSERT_TRUE(streams(view, sink, 1, QSize(1280, 720)));
    EXPECT_EQ(backend.busyStarts, 0);
    EXPECT_EQ(waits, (std::vector<int>{150, 250}));
    EXPECT_EQ(std::count(states.begin(), states.end(), CameraOwner::State::Busy), 0);
}

} // namespace
