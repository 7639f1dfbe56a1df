// The home controller's photo: the delay options, the countdown on a short tick, the
// one guard against a second photo, and the notification before the album thumbnail.
#include "event_loop.h"
#include "one_camera_devices.h"

#include "home/home_controller.h"
#include "core/overlay_service.h"
#include "platform/camera/tiff_writer.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

// One countdown second lasts this long here, so the 10 s delay runs out in about 200 ms.
constexpr int kTickMs = 20;

// OneCameraDevices is a base class, so its manager, backend and folder exist before the members
// below and outlive them.
class HomeControllerTest : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    HomeControllerTest()
    {
        // The finder runs whenever the thumbnail is refreshed. Storing the notification texts at
        // that moment lets a test check the order of the two, which the final state could not
        // show.
        manager.setLatestMediaFinder([this](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            // What the user saw when the album thumbnail was refreshed.
            notificationsAtRefresh.push_back(overlay.notifications()->texts());
            co_return std::nullopt;
        });
        OverlayService::setInstance(&overlay);
        home.setDevicesManager(&manager);
        home.setDelayTickMs(kTickMs);
    }
    ~HomeControllerTest() override
    {
        // The condition is never true, so this runs the event loop for the full 100 ms. Work still
        // pending can finish while the members it refers to exist.
        spinUntil([] { return false; }, 100);
        // The overlay is a member and is destroyed after this body, so the global pointer must be
        // cleared first.
        OverlayService::setInstance(nullptr);
    }

    // The camera selected and streaming, its photos 1920 x 1080.
    void selectCamera()
    {
        // Selecting the camera, preparing the folder and reading the first thumbnail finish in the
        // event loop, so each is waited for before the preview is handed over.
        manager.onInit();
        ASSERT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
        ASSERT_TRUE(spinUntil([&] { return !manager.saveDirectory().isEmpty(); }));
        // The album button's first thumbnail, read once the folder is ready.
        ASSERT_TRUE(spinUntil([&] { return !notificationsAtRefresh.empty(); }));
        preview = backend.makeCamera(manager.currentCameraId());
        QImage frame(1920, 1080, QImage::Format_RGB888);
        frame.fill(Qt::darkCyan);
        // The encoder is given the row length because QImage pads rows to a multiple of four
        // bytes; at 1920 pixels of three bytes it is 5760.
        preview->picture = {camera::encodeRgbTiff(frame.constBits(), 1920, 1080, int(frame.bytesPerLine())),
                            frame.size(), {}};
        service.cameraSession().previewInitialised(manager.currentCameraId(), preview.get(), frame.size());
        // Set by hand, as the controller's own onInit() is not called in these tests.
        home.setHasCamera(true);
    }
    int photos() const
    {
        // Counts files on disk, so a photo shows up only once it is written; a folder that does
        // not exist gives 0.
        return int(QDir(folder.path() + "/Vidora").entryList({"Photo_*.png"}, QDir::Files).size());
    }

    std::unique_ptr<test::FakeCamera> preview;
    OverlayService overlay;
    std::vector<QStringList> notificationsAtRefresh;
    // Declared last and so destroyed first, while the overlay, the preview and the manager it
    // works with still exist.
    HomeController home;
};

TEST(DelayOptions, CycleOffTwoFiveTenAndBack)
{
    HomeController home;
    home.setHasCamera(true);
    QStringList icons;
    std::vector<int> seconds;
    // Five rounds over four options: the fifth reads "off" again and so proves the wrap-around.
    // Each round reads before it cycles, so the first entry is the starting state.
    for (int i = 0; i < 5; ++i) {
        icons << home.delayIcon();
        seconds.push_back(delaySeconds(home.delayOption()));
        home.cycleDelay();
    }
    EXPECT_EQ(seconds, (std::vector<int>{0, 2, 5, 10, 0}));
    EXPECT_EQ(icons, (QStringList{"assets/png/common/ic_delay_close.png", "assets/png/common/ic_delay_2s.png",
                                  "assets/png/common/ic_delay_5s.png", "assets/png/common/ic_delay_10s.png",
                                  "assets/png/common/ic_delay_close.png"}));
}

TEST_F(HomeControllerTest, WithoutACameraThePhotoButtonWarns)
{
    home.requestPhoto();
    EXPECT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.deviceNotConnected"});
    EXPECT_EQ(home.delayRemaining(), 0);
}

TEST_F(HomeControllerTest, NoDelayTakesThePhotoAtOnceAndNotifiesBeforeTheThumbnail)
{
    selectCamera();
    // selectCamera() leaves the first thumbnail read in this list. Without clearing it the wait
    // below would end at once and front() would be the older entry.
    notificationsAtRefresh.clear();
    home.requestPhoto();
    EXPECT_EQ(home.delayRemaining(), 0);
    ASSERT_TRUE(spinUntil([&] { return !notificationsAtRefresh.empty(); }));
    EXPECT_EQ(photos(), 1);
    // The success text was already showing when the thumbnail was refreshed, so the notification
    // came first.
    EXPECT_EQ(notificationsAtRefresh.front(), QStringList{"LanguageIntl.success"});
}

struct CountdownCase {
    const char *name;
    int presses; // of the delay button
    int seconds;
};

class Countdown : public HomeControllerTest, public ::testing::WithParamInterface<CountdownCase>
{
};

// The signal is connected after the delay is chosen, so the list holds only the countdown. For
// "Two" it is 2, 1, 0: the starting value and the final zero are both reported.
TEST_P(Countdown, CountsDownToTheShotThenTakesOnePhoto)
{
    selectCamera();
    for (int i = 0; i < GetParam().presses; ++i)
        home.cycleDelay();
    std::vector<int> shown;
    QObject::connect(&home, &HomeController::delayRemainingChanged, [&] { shown.push_back(home.delayRemaining()); });
    home.requestPhoto();
    ASSERT_TRUE(spinUntil([&] { return photos() == 1; }));
    std::vector<int> expected;
    for (int s = GetParam().seconds; s >= 0; --s)
        expected.push_back(s);
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Delays, Countdown,
                         ::testing::Values(CountdownCase{"Two", 1, 2}, CountdownCase{"Five", 2, 5},
                                           CountdownCase{"Ten", 3, 10}),
                         [](const ::testing::TestParamInfo<CountdownCase> &param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the case names are single words.
                             return std::string(param.param.name);
                         });

TEST_F(HomeControllerTest, ASecondPressRestartsTheCountdown)
{
    selectCamera();
    home.cycleDelay(); // 2 s
    home.requestPhoto();
    // Waiting until 1 is shown makes the restart visible: the second press must bring the value
    // back to 2.
    ASSERT_TRUE(spinUntil([&] { return home.delayRemaining() == 1; }));
    home.requestPhoto();
    EXPECT_EQ(home.delayRemaining(), 2);
    ASSERT_TRUE(spinUntil([&] { return photos() == 1; }));
    // Five ticks are longer than the two of a whole countdown, so a first countdown left running
    // would have added its photo by now.
    spinUntil([] { return false; }, 5 * kTickMs);
    EXPECT_EQ(photos(), 1);
}

TEST_F(HomeControllerTest, ARecordingSkipsTheDelay)
{
    selectCamera();
    home.cycleDelay();
    home.cycleDelay(); // 5 s
    // Only the controller's flag is set; the fake camera is not recording. The chosen 5 s must
    // still be passed over, so nothing remains to count right after the request.
    home.setRecording(true);
    home.requestPhoto();
    EXPECT_EQ(home.delayRemaining(), 0);
    ASSERT_TRUE(spinUntil([&] { return photos() == 1; }));
}

TEST_F(HomeControllerTest, ADoubleTapGivesOnePhoto)
{
    selectCamera();
    // Log lines go to standard output while the framework log is not routed.
    ::testing::internal::CaptureStdout();
    home.requestPhoto();
    home.requestPhoto();
    // Two refreshes are expected: the one from selectCamera(), which is not cleared here, and the
    // one after the single photo.
    const bool refreshed = spinUntil([&] { return notificationsAtRefresh.size() >= 2; });
    spinUntil([] { return false; }, 100);
    // The output is released before the first ASSERT, which would otherwise leave the test with
    // standard output still captured. That is why the wait's result is kept in a variable.
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(refreshed);
    EXPECT_NE(log.find("takePhotoAction already in progress, skipping"), std::string::npos);
    // One photo and one notification: the second tap was dropped, not queued.
    EXPECT_EQ(photos(), 1);
    EXPECT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.success"});
}

TEST_F(HomeControllerTest, ACameraErrorIsAFailureAndTheDeviceGoingAwayResetsTheDelay)
{
    selectCamera();
    // With no picture to give, the capture fails and leaves no Photo_ file.
    preview->picture = {};
    home.requestPhoto();
    ASSERT_TRUE(spinUntil([&] { return !overlay.notifications()->texts().isEmpty(); }));
    EXPECT_EQ(overlay.notifications()->texts(), QStringList{"LanguageIntl.fail"});

    home.cycleDelay();
    home.requestPhoto();
    ASSERT_EQ(home.delayRemaining(), 2);
    // Resetting does two things: it ends the running countdown and puts the option back to 0,
    // which is "off".
    home.resetDelay();
    EXPECT_EQ(home.delayRemaining(), 0);
    EXPECT_EQ(home.delayOption(), 0);
    // Four ticks, twice the length of the 2 s countdown that was cancelled.
    spinUntil([] { return false; }, 4 * kTickMs);
    EXPECT_EQ(photos(), 0);
}

} // namespace
