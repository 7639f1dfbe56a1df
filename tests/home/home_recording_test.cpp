// Recording from the home controller down to the camera, over the fake camera: start
// and its refusals, the elapsed seconds and the automatic stop, one stop at a time, the
// saving overlay, what is kept when a stop gives no file, and recordings that end by
// themselves or were left behind by an earlier run.
#include "event_loop.h"
#include "one_camera_devices.h"

#include "capture/recording_files.h"
#include "capture/capture_rules.h"
#include "home/home_controller.h"
#include "core/overlay_service.h"
#include "localization/localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HomeRecordingTest : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    HomeRecordingTest()
    {
        staging = folder.path() + "/cache/output.mp4";
        QDir().mkpath(folder.path() + "/cache");
        session().setStagingPath(staging);
        manager.setLatestMediaFinder([this](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            notificationsAtRefresh.push_back(overlay.notifications()->texts());
            co_return std::nullopt;
        });
        manager.setSleeper([this](int ms) -> QCoro::Task<> {
            waits.push_back(ms);
            co_return;
        });
        manager.setPostProcessor([this](QString file, std::function<void(double)> progress) -> QCoro::Task<> {
            processed << file;
            // A step that starts again from its own zero must not move the ring back.
            for (double value : {0.05, 0.5, 0.3, 0.8, 0.6, 1.0}) {
                progress(value);
                shownProgress.push_back(overlay.saveProgress());
            }
            co_return;
        });
        OverlayService::setInstance(&overlay);
        home.setDevicesManager(&manager);
        home.setDelayTickMs(10);
        home.setRecordTickMs(1000);
    }
    ~HomeRecordingTest() override
    {
        spinUntil([] { return false; }, 100);
        OverlayService::setInstance(nullptr);
    }

    void selectCamera()
    {
        manager.onInit();
        ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
        ASSERT_TRUE(spinUntil([&] { return !notificationsAtRefresh.empty(); }));
        preview = backend.makeCamera(manager.currentCameraId());
        preview->stagingFile = staging;
        session().previewInitialised(manager.currentCameraId(), preview.get(), QSize(1280, 720));
        home.setHasCamera(true);
        notificationsAtRefresh.clear();
        waits.clear();
    }
    QStringList videos() const
    {
        return QDir(folder.path() + "/Vidora").entryList({"Video_*.mp4"}, QDir::Files, QDir::Name);
    }
    QString video(const QString &name) const { return folder.path() + "/Vidora/" + name; }
    // The camera's USB device is pulled out: the plug-in lists it no more and reports it.
    void unplug()
    {
        const channel::Value camera = inserted.front();
        inserted.clear();
        native.invokeMethod("usbDeviceRemoved", camera);
    }
    QStringList notifications() { return overlay.notifications()->texts(); }
    void record()
    {
        run(home.startRecording());
        ASSERT_TRUE(home.isRecording());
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

    QString staging;
    std::unique_ptr<test::FakeCamera> preview;
    OverlayService overlay;
    HomeController home;
    std::vector<QStringList> notificationsAtRefresh;
    std::vector<int> waits;
    std::vector<double> shownProgress;
    QStringList processed;
};

TEST_F(HomeRecordingTest, ARecordingIsSavedPostProcessedAndAnnouncedAfterTheThumbnail)
{
    selectCamera();
    record();
    EXPECT_EQ(home.recordSeconds(), 0);
    run(home.stopRecording());

    ASSERT_EQ(videos().size(), 1);
    EXPECT_TRUE(videos().front().startsWith("Video_"));
    EXPECT_EQ(contents(video(videos().front())), preview->recordingBytes);
    EXPECT_EQ(processed, QStringList{video(videos().front())});
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(home.isRecording());
    // The overlay's value never went down, and the overlay is closed.
    EXPECT_EQ(shownProgress, (std::vector<double>{0.05, 0.5, 0.5, 0.8, 0.8, 1.0}));
    EXPECT_EQ(overlay.dialogs()->rowCount(), 0);
    // The thumbnail was refreshed before the success was shown.
    ASSERT_EQ(notificationsAtRefresh.size(), 1u);
    EXPECT_TRUE(notificationsAtRefresh.front().isEmpty());
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.success"});
}

TEST_F(HomeRecordingTest, RefusalsAtTheStart)
{
    // Without a camera.
    run(home.startRecording());
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.deviceNotConnected"});

    selectCamera();
    // During a photo countdown.
    home.cycleDelay();
    home.requestPhoto();
    ASSERT_GE(home.delayRemaining(), 1);
    run(home.startRecording());
    EXPECT_FALSE(home.isRecording());
    EXPECT_TRUE(notifications().contains("LanguageIntl.delayInProgress"));
    home.resetDelay();

    // A camera that does not start: back to idle, no timer, a failure.
    preview->startAnswer = false;
    home.setRecordTickMs(5);
    run(home.startRecording());
    EXPECT_FALSE(home.isRecording());
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(home.recordSeconds(), 0);
    EXPECT_EQ(notifications().last(), "LanguageIntl.fail");
    EXPECT_TRUE(videos().isEmpty());
}

TEST_F(HomeRecordingTest, TheLongestRecordingStopsItselfWithTheBanner)
{
    selectCamera();
    home.setRecordTickMs(1);
    std::vector<int> seconds;
    QObject::connect(&home, &HomeController::recordSecondsChanged, [&] { seconds.push_back(home.recordSeconds()); });
    record();
    ASSERT_TRUE(spinUntil([&] { return overlay.bannerVisible(); }, 20000));
    EXPECT_EQ(overlay.bannerTitle(), "LanguageIntl.prompt");
    EXPECT_EQ(overlay.bannerMessage(), "LanguageIntl.maxRecordingDurationReached");
    ASSERT_TRUE(spinUntil([&] { return notifications().contains("LanguageIntl.success"); }));
    EXPECT_EQ(seconds.back(), HomeController::kMaxRecordSeconds);
    EXPECT_EQ(seconds.size(), size_t(HomeController::kMaxRecordSeconds));
    EXPECT_EQ(videos().size(), 1);
    EXPECT_FALSE(home.isRecording());
    // The next recording counts from zero again.
    home.setRecordTickMs(1000);
    record();
    EXPECT_EQ(home.recordSeconds(), 0);
    run(home.stopRecording());
}

TEST_F(HomeRecordingTest, ASecondStopWhileOneRunsIsDropped)
{
    selectCamera();
    record();
    // The first stop is held in its post-processing while the second comes.
    test::Gate processing;
    bool held = false;
    manager.setPostProcessor([&processing, &held](QString, std::function<void(double)>) -> QCoro::Task<> {
        held = true;
        co_await qCoro(&processing, &test::Gate::opened);
    });
    ::testing::internal::CaptureStdout();
    bool firstDone = false;
    [](HomeController &h, bool &done) -> QCoro::Task<> {
        QCoro::Task<> stopping = h.stopRecording();
        co_await std::move(stopping);
        done = true;
    }(home, firstDone);
    run(home.stopRecording());
    const bool firstHeld = spinUntil([&] { return held; });
    const bool firstWaited = !firstDone;
    processing.open();
    const bool firstEnded = spinUntil([&] { return firstDone; });
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(firstHeld && firstWaited && firstEnded);
    EXPECT_NE(log.find("stopRecording already in progress, skipping"), std::string::npos);
    EXPECT_EQ(videos().size(), 1);
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.success"});
}

TEST_F(HomeRecordingTest, TwoRecordingsInOneSecondGetTwoNames)
{
    // Both recordings start within the same second of the clock that stamps them.
    const QDateTime second = QDateTime::fromString(QStringLiteral("2026-03-07T09:05:03"), Qt::ISODate);
    home.setClock([second] { return second; });
    const QString stamp = capture::captureTimestamp(second);
    selectCamera();
    record();
    run(home.stopRecording());
    record();
    run(home.stopRecording());
    EXPECT_EQ(videos(), (QStringList{"Video_" + stamp + "-2.mp4", "Video_" + stamp + ".mp4"}));
}

TEST_F(HomeRecordingTest, AStopWithoutAFileKeepsTheStagedRecording)
{
    selectCamera();
    record();
    preview->failingStops = 1; // the staging file stays
    run(home.stopRecording());
    ASSERT_EQ(videos().size(), 1);
    EXPECT_EQ(contents(video(videos().front())), preview->recordingBytes);
    EXPECT_EQ(preview->recordingStarts, 1); // no restart
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.success"});
}

struct LostRecordingCase {
    const char *name;
    int failingStops;
    int losingStaging; // the first failed stops that lose the staging file
    std::vector<int> waits;
    int starts;
    int viewGenerationsRaised;
};

void PrintTo(const LostRecordingCase &c, std::ostream *out)
{
    *out << c.name;
}

class LostRecording : public HomeRecordingTest, public ::testing::WithParamInterface<LostRecordingCase>
{
};

// Nothing to keep: the restarts run; a clip they record is not the user's recording,
// so it is not kept, neither from a stop nor from the staging file a restart's failed stop
// leaves behind, and the user hears of a failure.
TEST_P(LostRecording, RestartsThenTellsOfTheFailure)
{
    selectCamera();
    record();
    preview->failingStops = GetParam().failingStops;
    preview->failedStopsLosingStaging = GetParam().losingStaging;
    const int generation = session().viewGeneration();
    ::testing::internal::CaptureStdout();
    run(home.stopRecording());
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(waits, GetParam().waits);
    EXPECT_EQ(preview->recordingStarts, GetParam().starts);
    EXPECT_EQ(session().viewGeneration() - generation, GetParam().viewGenerationsRaised);
    EXPECT_NE(log.find("[stopRecording] AVAssetWriter failed, retrying once..."), std::string::npos);
    EXPECT_TRUE(videos().isEmpty()) << videos().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_TRUE(processed.isEmpty());
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.fail"});
    EXPECT_EQ(overlay.dialogs()->rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, LostRecording,
    ::testing::Values(LostRecordingCase{"RetryRecordsAClip", 1, 1, {300, 2000}, 2, 0},
                      LostRecordingCase{"ThirdAttemptRecordsAClip", 2, 2, {300, 2000, 1500, 2000}, 3, 1},
                      LostRecordingCase{"AllThreeFail", 3, 3, {300, 2000, 1500, 2000}, 3, 1},
                      LostRecordingCase{"RetryLeavesItsClipStaged", 2, 1, {300, 2000, 1500, 2000}, 3, 1},
                      LostRecordingCase{"LastAttemptLeavesItsClipStaged", 3, 1, {300, 2000, 1500, 2000}, 3, 1}),
    [](const ::testing::TestParamInfo<LostRecordingCase> &param) { return std::string(param.param.name); });

TEST_F(HomeRecordingTest, ARecordingThatEndsByItselfIsKeptAndReported)
{
    selectCamera();
    record();
    preview->interruptRecording("No space left on the resource. (recording-filesink-1)");
    ASSERT_TRUE(spinUntil([&] { return !notificationsAtRefresh.empty(); }));
    EXPECT_FALSE(home.isRecording());
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.fail"});
    ASSERT_EQ(videos().size(), 1);
    EXPECT_EQ(contents(video(videos().front())), preview->recordingBytes);
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(HomeRecordingTest, TheSelectedCameraGoingAwayKeepsTheRecordingQuietly)
{
    selectCamera();
    record();
    home.selectedDeviceVanished(manager.currentCameraId());
    EXPECT_FALSE(home.isRecording());
    ASSERT_TRUE(spinUntil([&] { return !notificationsAtRefresh.empty(); }));
    ASSERT_EQ(videos().size(), 1);
    EXPECT_EQ(contents(video(videos().front())), preview->recordingBytes);
    EXPECT_TRUE(notifications().isEmpty());
    EXPECT_TRUE(processed.isEmpty());
}

struct UnplugCase
{
    const char *name;
    bool cameraErrorFirst;
};

void PrintTo(const UnplugCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnplugWhileRecording : public HomeRecordingTest, public ::testing::WithParamInterface<UnplugCase>
{
};

// A camera pulled out while it records: its recording is kept under its name and
// nothing is announced, whether the USB removal comes first (the camera is released and
// finishes its recording as it goes) or the camera reports its failure first, as a real
// one does, and the removal follows once that recording is kept.
TEST_P(UnplugWhileRecording, KeepsTheRecordingQuietly)
{
    home.onInit(); // follows the selected device
    selectCamera();
    // Every notification shown, also one that has faded by the end.
    QStringList shown;
    QObject::connect(overlay.notifications(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int) {
        shown << overlay.notifications()->index(first).data(NotificationModel::TextRole).toString();
    });
    record();
    if (GetParam().cameraErrorFirst) {
        preview->failCamera("Could not read from resource.");
        ASSERT_TRUE(spinUntil([&] { return !videos().isEmpty() && !notificationsAtRefresh.empty(); }));
        EXPECT_FALSE(home.isRecording());
    }
    unplug();
    ASSERT_TRUE(spinUntil([&] { return !home.hasCamera() && !videos().isEmpty() && !notificationsAtRefresh.empty(); }));
    EXPECT_FALSE(home.isRecording());
    ASSERT_EQ(videos().size(), 1);
    EXPECT_EQ(contents(video(videos().front())), preview->recordingBytes);
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_TRUE(processed.isEmpty());
    // Longer than any wait for the removal: still nothing announced.
    spinUntil([] { return false; }, 3000);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Orders, UnplugWhileRecording,
                         ::testing::Values(UnplugCase{"UsbRemovalFirst", false}, UnplugCase{"CameraErrorFirst", true}),
                         [](const ::testing::TestParamInfo<UnplugCase> &param) { return std::string(param.param.name); });

// The camera is pulled out while its recording is being saved: the stop still brings the
// file to the record resolution, although the device's controller goes meanwhile.
TEST_F(HomeRecordingTest, ARecordingSavedWhileItsCameraIsUnpluggedIsStillPostProcessed)
{
    home.onInit();
    selectCamera();
    record();
    preview->holdStops = true;
    bool stopped = false;
    [](HomeController &h, bool &done) -> QCoro::Task<> {
        QCoro::Task<> stopping = h.stopRecording();
        co_await std::move(stopping);
        done = true;
    }(home, stopped);
    ASSERT_TRUE(spinUntil([&] { return preview->isStopping(); }));
    unplug();
    // The release waits for the camera to finish the file, as a real one does.
    ASSERT_TRUE(spinUntil([&] { return manager.devices().empty(); }));
    preview->stopGate.open();
    ASSERT_TRUE(spinUntil([&] { return stopped; }));
    EXPECT_FALSE(manager.hasController(QStringLiteral("7531-257")));
    ASSERT_EQ(videos().size(), 1);
    EXPECT_EQ(processed, QStringList{video(videos().front())}) << processed.join(", ").toStdString();
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.success"});
}

// A camera that fails while it records and stays plugged in: the recording is kept and
// the failure told.
TEST_F(HomeRecordingTest, ACameraThatFailsAndStaysIsAFailure)
{
    home.onInit();
    selectCamera();
    record();
    preview->failCamera("Internal data stream error.");
    ASSERT_TRUE(spinUntil([&] { return !notifications().isEmpty(); }));
    EXPECT_EQ(notifications(), QStringList{"LanguageIntl.fail"});
    EXPECT_FALSE(home.isRecording());
    EXPECT_TRUE(home.hasCamera());
    ASSERT_EQ(videos().size(), 1);
    EXPECT_EQ(contents(video(videos().front())), preview->recordingBytes);
}

// The media folder cannot take a recording (here a file stands where the folder was, as
// a read-only or full folder refuses it): a stop that cannot move the staging file keeps
// it for recovery, and the next recording never writes over it; once the folder is back,
// recovery brings both recordings into it.
TEST_F(HomeRecordingTest, ARecordingKeptForRecoverySurvivesTheNextRecording)
{
    selectCamera();
    const QString media = folder.path() + "/Vidora";
    ASSERT_TRUE(QDir(media).removeRecursively());
    {
        QFile blocker(media);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    preview->recordingBytes = "the first recording";
    record();
    preview->failingStops = 1; // no file from the stop: the staging file holds the recording
    ::testing::internal::CaptureStdout();
    run(home.stopRecording());
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("output.mp4 cannot be moved; it is kept for recovery"), std::string::npos) << log;
    ASSERT_EQ(contents(staging), "the first recording");

    preview->recordingBytes = "the second recording";
    record();
    run(home.stopRecording());

    ASSERT_TRUE(QFile::remove(media));
    ASSERT_TRUE(QDir().mkpath(media));
    run(manager.prepareSaveDirectory()); // as at the next start
    QStringList kept;
    for (const QString &name : videos())
        kept << QString::fromUtf8(contents(video(name)));
    kept.sort();
    EXPECT_EQ(kept.join(" | ").toStdString(), "the first recording | the second recording");
    EXPECT_TRUE(capture::stagedRecordings(staging).isEmpty()) << capture::stagedRecordings(staging).join(", ").toStdString();
}

// What an earlier run left in the staging file is the user's video: recovered at start
// and before a recording, under the stamp of its last change; an empty one is deleted.
TEST_F(HomeRecordingTest, AStagedRecordingLeftBehindIsRecovered)
{
    {
        QFile left(staging);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("cut off by a crash");
        left.flush();
        ASSERT_TRUE(left.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC),
                                     QFileDevice::FileModificationTime));
        left.close();
    }
    selectCamera();
    EXPECT_EQ(videos(), QStringList{"Video_20260304-050607.mp4"});
    EXPECT_EQ(contents(video("Video_20260304-050607.mp4")), "cut off by a crash");

    // Before a recording: an empty one goes, a non-empty one is kept (never replacing).
    QFile(staging).open(QIODevice::WriteOnly);
    record();
    run(home.stopRecording());
    EXPECT_EQ(videos().size(), 2);
    for (const char *left : {"", "second crash"}) {
        QFile file(staging);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(left);
        file.flush();
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC),
                                     QFileDevice::FileModificationTime));
        file.close();
        preview->startAnswer = false; // the check runs before the camera is asked
        run(home.startRecording());
    }
    EXPECT_EQ(videos().size(), 3);
    EXPECT_EQ(contents(video("Video_20260304-050607-2.mp4")), "second crash");
}

} // namespace

namespace {

// What a capture that cannot be made tells the user, in the user's language: its cause
// where the application knows it, the generic failure otherwise.
enum class Cause { lowSpace, folderIsAFile, cameraBusy, cameraGone, cameraDoesNotStart, diskFillsUp, ffmpegMissing };
enum class Act { record, photo, recordAndStop };

struct FailureCause
{
    const char *name;
    Cause cause;
    Act act;
    const char *text; // "{folder}": the media folder
};

void PrintTo(const FailureCause &c, std::ostream *os)
{
    *os << c.name;
}

class FailureCauses : public HomeRecordingTest, public ::testing::WithParamInterface<FailureCause>
{
protected:
    // A camera selected whose preview asks the camera owner, which cannot open it.
    void selectRefusedCamera(camera::CameraErrorCode refusal)
    {
        backend.refusal = refusal;
        session().cameraOwner().setBusyRetryWaits({});
        manager.onInit();
        ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
        ASSERT_TRUE(spinUntil([&] { return !notificationsAtRefresh.empty(); }));
        session().cameraOwner().request(&viewer, manager.currentCameraId(), camera::PictureResolution::High, nullptr);
        ASSERT_TRUE(spinUntil([&] { return session().cameraOwner().error().has_value(); }));
        home.setHasCamera(true);
    }

    QObject viewer;
};

TEST_P(FailureCauses, AreNamedInTheNotification)
{
    Localization localization;
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("en_US"))));
    const FailureCause &c = GetParam();
    const QString media = folder.path() + "/Vidora";
    switch (c.cause) {
    case Cause::cameraBusy: selectRefusedCamera(camera::CameraErrorCode::busy); break;
    case Cause::cameraGone: selectRefusedCamera(camera::CameraErrorCode::gone); break;
    default: selectCamera(); break;
    }
    if (c.cause == Cause::lowSpace)
        home.setFreeSpaceReader([](const QString &) { return qint64(8) * 1024 * 1024; });
    if (c.cause == Cause::folderIsAFile) {
        ASSERT_TRUE(QDir(media).removeRecursively());
        QFile file(media);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (c.cause == Cause::cameraDoesNotStart)
        preview->startAnswer = false;
    if (c.cause == Cause::ffmpegMissing) {
        manager.setPostProcessor([this](QString file, std::function<void(double)>) -> QCoro::Task<> {
            Q_EMIT manager.keptAtCameraSize(file);
            co_return;
        });
    }

    if (c.act == Act::photo)
        run(home.takePhotoAction());
    else
        run(home.startRecording());
    if (c.cause == Cause::diskFillsUp) {
        ASSERT_TRUE(home.isRecording());
        home.setFreeSpaceReader([](const QString &) { return qint64(8) * 1024 * 1024; });
        preview->interruptRecording(QStringLiteral("No space left on device"));
    }
    if (c.act == Act::recordAndStop)
        run(home.stopRecording());

    ASSERT_TRUE(spinUntil([&] { return !notifications().isEmpty(); }));
    EXPECT_EQ(notifications().join(" | ").toStdString(), QString::fromUtf8(c.text).replace("{folder}", media).toStdString());
    EXPECT_FALSE(home.isRecording());
}

INSTANTIATE_TEST_SUITE_P(
    Captures, FailureCauses,
    ::testing::Values(
        FailureCause{"NoRoomToRecord", Cause::lowSpace, Act::record, "Not enough space to record: 8 MB free in {folder}"},
        FailureCause{"NoRoomLeftWhileRecording", Cause::diskFillsUp, Act::record,
                     "Not enough space to record: 8 MB free in {folder}"},
        FailureCause{"FolderNotWritable", Cause::folderIsAFile, Act::recordAndStop,
                     "The media folder cannot be written: {folder}"},
        FailureCause{"FolderNotWritableForAPhoto", Cause::folderIsAFile, Act::photo,
                     "The media folder cannot be written: {folder}"},
        FailureCause{"CameraInUse", Cause::cameraBusy, Act::record, "The camera is in use by another program"},
        FailureCause{"CameraInUseForAPhoto", Cause::cameraBusy, Act::photo, "The camera is in use by another program"},
        FailureCause{"CameraGone", Cause::cameraGone, Act::record, "The camera is no longer connected"},
        FailureCause{"FfmpegMissing", Cause::ffmpegMissing, Act::recordAndStop,
                     "Saved at the camera's size: ffmpeg was not found"},
        FailureCause{"UnknownCause", Cause::cameraDoesNotStart, Act::record, "Fail"}),
    [](const ::testing::TestParamInfo<FailureCause> &param) { return std::string(param.param.name); });

} // namespace
