// The media viewer's controller over fake players, a fake deleter and the overlay
// layer: zoom steps and rotation, the keys, the video's range and completion, the
// newest-player rule, and deleting the shown record.
#include "event_loop.h"
#include "fake_video_player.h"
#include "test_support.h"

#include "core/overlay_service.h"
#include "localization/localization.h"
#include "media/media_viewer_controller.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vidora;
using vidora::test::FakeVideoPlayer;
using vidora::test::spinUntil;

namespace {

// The path is only a label, as no such file is created. Each call makes a separate record, which
// matters where records are compared by pointer.
AlbumModelPtr photo(const QString &name)
{
    return makeAlbumModel("/media/" + name, name, kPhotoFileType, "1.00 KB", {}, QDateTime::currentDateTime());
}

AlbumModelPtr video(const QString &name)
{
    return makeAlbumModel("/media/" + name, name, kVideoFileType, "1.00 MB", {}, QDateTime::currentDateTime());
}

// Connects one viewer to the fakes. The player factory reads durationMs and opensAtOnce when a
// player is made, so a test has to set them before start().
class MediaViewerTest : public ::testing::Test
{
protected:
    MediaViewerTest()
    {
        OverlayService::setInstance(&overlay);
        viewer.setPlayerFactory([this](const QString &path) {
            auto *player = new FakeVideoPlayer(path, durationMs, opensAtOnce);
            player->onPlay = [this](const QString &played_) { played << played_; };
            // Only observes the player, whose ownership goes on through adoptPlayer(). The
            // QPointer turns null when the player is destroyed, which lets a test see its release.
            players.emplace_back(player);
            return adoptPlayer(player);
        });
        viewer.setCloser([this] { ++closes; });
        viewer.setDeleter([this](QList<AlbumModelPtr> records) -> QCoro::Task<bool> {
            deleted.append(records);
            co_return deleteAnswer;
        });
    }
    ~MediaViewerTest() override
    {
        // The condition never holds, so this just runs the event loop for a while. Pending
        // coroutine steps can finish while the overlay is still the global instance.
        spinUntil([] { return false; }, 50);
        OverlayService::setInstance(nullptr);
    }

    // The zoom view of the current photo has laid out at its fitted scale.
    void fitView(double fitted = 0.25) { viewer.zoom()->report(true, fitted, 0.0); }
    QStringList notices() { return overlay.notifications()->texts(); }
    // Null before the first player is made, and also once the newest one has been destroyed.
    FakeVideoPlayer *lastPlayer() const { return players.empty() ? nullptr : players.back().data(); }
    // Gives the dialog time to appear, since it may need a turn of the event loop. The result is
    // null if it never does, so callers check it first.
    const DialogModel::Dialog *confirmDialog()
    {
        spinUntil([&] { return overlay.dialogs()->topmostWithTag(DialogTags::confirm) != nullptr; }, 1000);
        return overlay.dialogs()->topmostWithTag(DialogTags::confirm);
    }

    OverlayService overlay;
    MediaViewerController viewer;
    std::vector<QPointer<FakeVideoPlayer>> players;
    qint64 durationMs = 3000;
    bool opensAtOnce = true;
    int closes = 0;
    QStringList played; // the paths of the players started, in order
    QList<AlbumModelPtr> deleted;
    bool deleteAnswer = true;
};

// Each step multiplies or divides by 1.2 and the result is held between 0.5 and 4.0, relative to
// the scale at which the photo fits the view.
TEST_F(MediaViewerTest, ZoomStepsStopAtTheLimitsWithTheButtonsDisabled)
{
    viewer.start({photo("a.png")}, 0);
    fitView(0.25);
    // The first report sets the base: a fitted scale of 0.25 counts as 100 %.
    ASSERT_TRUE(viewer.baseCaptured());
    EXPECT_EQ(viewer.scalePercent(), 100);

    std::vector<int> shown;
    double requested = 0;
    QObject::connect(viewer.zoom(), &ZoomController::scaleRequested, [&](double s) { requested = s; });
    for (int i = 0; i < 8; ++i) {
        viewer.zoomIn();
        shown.push_back(viewer.scalePercent());
    }
    // Rounding affects only the shown number. Three steps give 172.8, shown as 173, and the fourth
    // gives 172.8 * 1.2 = 207.36, shown as 207; going on from 173 would have shown 208. The eighth
    // step would reach about 430 and is cut to 400.
    EXPECT_EQ(shown, (std::vector<int>{120, 144, 173, 207, 249, 299, 358, 400}));
    EXPECT_DOUBLE_EQ(viewer.scale(), 4.0);
    EXPECT_FALSE(viewer.canZoomIn());
    EXPECT_TRUE(viewer.canZoomOut());
    // The view is asked for the fitted scale times the zoom.
    EXPECT_DOUBLE_EQ(requested, 1.0);

    viewer.resetZoom();
    EXPECT_EQ(viewer.scalePercent(), 100);
    fitView(0.25);
    // Three steps out give 1 / 1.2^3 = 0.579. The fourth would give 0.482 and is held at 0.5.
    for (int i = 0; i < 4; ++i)
        viewer.zoomOut();
    EXPECT_DOUBLE_EQ(viewer.scale(), 0.5);
    EXPECT_FALSE(viewer.canZoomOut());
    // The fitted 0.25 times the zoom of 0.5.
    EXPECT_DOUBLE_EQ(requested, 0.125);

    // A pinch far beyond the limits in the view is clamped.
    viewer.zoom()->report(true, 10.0, 0.0);
    // The report means 10.0 / 0.25 = 40 times the fitted scale.
    EXPECT_DOUBLE_EQ(viewer.scale(), 4.0);
}

TEST_F(MediaViewerTest, FourRotationsGiveAFullTurnNotZero)
{
    viewer.start({photo("a.png")}, 0);
    fitView();
    double requested = 0;
    QObject::connect(viewer.zoom(), &ZoomController::rotationRequested, [&](double r) { requested = r; });
    for (int i = 0; i < 4; ++i)
        viewer.rotate();
    // Four quarter turns add up to 2π without wrapping. A wrap to 0 would ask the view to go back
    // from three quarters instead of on to the full turn.
    EXPECT_DOUBLE_EQ(viewer.rotation(), 2 * M_PI);
    EXPECT_DOUBLE_EQ(requested, 2 * M_PI);

    // A new photo starts upright and at 100 %.
    viewer.zoomIn();
    // Starts again with two photos so that next() has somewhere to go.
    viewer.start({photo("a.png"), photo("b.png")}, 0);
    viewer.next();
    EXPECT_EQ(viewer.rotation(), 0.0);
    EXPECT_EQ(viewer.scalePercent(), 100);
    // The base belongs to one photo, so the new one has none until its own view reports.
    EXPECT_FALSE(viewer.baseCaptured());
}

TEST_F(MediaViewerTest, KeysTable)
{
    // A trailing underscore marks the expected value where the starting value has the same name.
    struct Case {
        const char *name;
        QList<AlbumModelPtr> records;
        int index;
        bool fullscreen;
        int key;
        // What is expected afterwards.
        int index_;
        int scalePercent;
        int plays;
        bool fullscreen_;
        int closes;
        QString notice;
    };
    const QString first = translate(LanguageIntl::firstFile);
    const QString last = translate(LanguageIntl::lastFile);
    const QList<AlbumModelPtr> mixed{photo("a.png"), video("b.mp4"), photo("c.png")};
    // Zooming out once gives 100 / 1.2 = 83.3, shown as 83. Rows that begin or end on index 1
    // expect one play, because a video starts by itself when shown.
    const Case cases[] = {
        {"Left on the first record", mixed, 0, false, Qt::Key_Left, 0, 100, 0, false, 0, first},
        {"Right on the last record", mixed, 2, false, Qt::Key_Right, 2, 100, 0, false, 0, last},
        {"Right moves on", mixed, 0, false, Qt::Key_Right, 1, 100, 1, false, 0, {}},
        {"Left moves back", mixed, 2, false, Qt::Key_Left, 1, 100, 1, false, 0, {}},
        {"Up zooms a photo in", mixed, 0, false, Qt::Key_Up, 0, 120, 0, false, 0, {}},
        {"Down zooms a photo out", mixed, 0, false, Qt::Key_Down, 0, 83, 0, false, 0, {}},
        {"Up does nothing on a video", mixed, 1, false, Qt::Key_Up, 1, 100, 1, false, 0, {}},
        {"Down does nothing on a video", mixed, 1, false, Qt::Key_Down, 1, 100, 1, false, 0, {}},
        // The video started when shown; Space pauses it (a second Space plays again).
        {"Space on a video pauses", mixed, 1, false, Qt::Key_Space, 1, 100, 1, false, 0, {}},
        {"Space does nothing on a photo", mixed, 0, false, Qt::Key_Space, 0, 100, 0, false, 0, {}},
        {"Escape leaves fullscreen first", mixed, 0, true, Qt::Key_Escape, 0, 100, 0, false, 0, {}},
        {"Escape closes outside fullscreen", mixed, 0, false, Qt::Key_Escape, 0, 100, 0, false, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row, so no zoom, index or fullscreen state carries over. The
        // overlay is shared by all rows.
        MediaViewerController v;
        std::vector<QPointer<FakeVideoPlayer>> made;
        v.setPlayerFactory([&](const QString &path) {
            auto *player = new FakeVideoPlayer(path, 3000, true);
            made.emplace_back(player);
            return adoptPlayer(player);
        });
        int closed = 0;
        v.setCloser([&] { ++closed; });
        v.start(c.records, c.index);
        // There is no real view here, so the test reports a fitted scale for a photo itself.
        if (!v.currentIsVideo())
            v.zoom()->report(true, 0.5, 0.0);
        if (c.fullscreen)
            v.toggleFullscreen();
        // A video has to be open and ready before the key arrives, or Space would have no running
        // playback to pause.
        ASSERT_TRUE(spinUntil([&] { return !v.currentIsVideo() || v.isVideoReady(); }));
        // Notices from earlier rows are still in the list. Only those added after this point are
        // compared.
        const QStringList before = overlay.notifications()->texts();

        // True also for keys that change nothing on the current record, such as Up on a video or
        // Space on a photo.
        EXPECT_TRUE(v.handleKey(c.key));
        // Lets the steps started by the key run before the state is read.
        spinUntil([] { return false; }, 20);

        EXPECT_EQ(v.currentIndex(), c.index_);
        EXPECT_EQ(v.scalePercent(), c.scalePercent);
        int plays = 0;
        // Adds up the plays of all players made in this row. One that has already been destroyed
        // counts as 0.
        for (const auto &p : made)
            plays += p ? p->plays : 0;
        EXPECT_EQ(plays, c.plays);
        // Pausing does not change the number of plays, so the player's state has to be checked as
        // well.
        if (c.key == Qt::Key_Space && v.currentIsVideo()) {
            EXPECT_FALSE(v.player()->playing());
        }
        EXPECT_EQ(v.isFullscreen(), c.fullscreen_);
        EXPECT_EQ(closed, c.closes);
        const QStringList after = overlay.notifications()->texts();
        EXPECT_EQ(after.mid(before.size()), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
    }
    // A second Escape after leaving fullscreen closes; other keys are not the viewer's.
    MediaViewerController v;
    int closed = 0;
    v.setCloser([&] { ++closed; });
    v.start({photo("a.png")}, 0);
    v.toggleFullscreen();
    v.handleKey(Qt::Key_Escape);
    v.handleKey(Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(v.handleKey(Qt::Key_Backspace));
}

// With a duration of 0 the position equals the end from the start, so comparing the two is not
// enough to tell that a video has finished.
TEST_F(MediaViewerTest, AVideoOfZeroMillisecondsIsNotTreatedAsFinished)
{
    durationMs = 0;
    viewer.start({video("empty.mp4")}, 0);
    ASSERT_TRUE(spinUntil([&] { return viewer.isVideoReady(); }));
    FakeVideoPlayer *player = lastPlayer();
    ASSERT_NE(player, nullptr);
    // The fake starts with looping on, so this shows that the viewer turned it off.
    EXPECT_FALSE(player->looping);
    player->reachEnd();
    // Nothing seeks to the end of an empty video.
    EXPECT_TRUE(player->seeks.empty());
}

// At the end the viewer seeks to the full duration, which keeps the last picture in place, and
// stays there until play is asked for again.
TEST_F(MediaViewerTest, PlaybackStopsOnTheLastPictureAndPlayStartsAgain)
{
    viewer.start({video("clip.mp4")}, 0);
    ASSERT_TRUE(spinUntil([&] { return viewer.isVideoReady(); }));
    FakeVideoPlayer *player = lastPlayer();
    ASSERT_TRUE(player->playing());
    player->reachEnd();
    // The seek may come after a turn of the event loop, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(spinUntil([&] { return !player->seeks.empty(); }));
    EXPECT_EQ(player->seeks, (std::vector<qint64>{3000}));
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->position(), 3000);

    viewer.togglePlay();
    ASSERT_TRUE(spinUntil([&] { return player->playing(); }));
    // The restart comes from play() itself, which goes back to 0 when the position has reached the
    // duration. No extra seek is needed for it.
    EXPECT_EQ(player->position(), 0);
    // The watcher is on again for the second run.
    player->reachEnd();
    ASSERT_TRUE(spinUntil([&] { return player->seeks.size() == 2; }));
}

TEST_F(MediaViewerTest, OnlyTheNewestPlayerPlaysWhenPagesChangeQuickly)
{
    // Both players have to wait for their answer, so that the page can change while the first is
    // still opening.
    opensAtOnce = false;
    // The older player answers last, or first.
    for (bool olderAnswersFirst : {false, true}) {
        SCOPED_TRACE(olderAnswersFirst ? "older answers first" : "older answers last");
        // The viewer is used for both rounds, so what the first one recorded is cleared to let the
        // indexes start at 0 again.
        players.clear();
        viewer.start({video("a.mp4"), video("b.mp4")}, 0);
        // Moves to the second video before the first has opened, which leaves two players waiting
        // at once.
        viewer.pageSettled(1);
        ASSERT_EQ(players.size(), 2u);
        QPointer<FakeVideoPlayer> older = players[0];
        QPointer<FakeVideoPlayer> newer = players[1];
        if (olderAnswersFirst) {
            // The older player opens successfully although its page is gone. Success alone must
            // not make it play.
            older->answerOpen(true);
            newer->answerOpen(true);
        } else {
            newer->answerOpen(true);
            older->answerOpen(true);
        }
        ASSERT_TRUE(spinUntil([&] { return viewer.isVideoReady(); }));
        spinUntil([] { return false; }, 20);
        // The list holds paths in the order of play() calls, so a brief start of a.mp4 would show
        // here even if it had been stopped again.
        EXPECT_EQ(played, QStringList{"/media/b.mp4"});
        EXPECT_EQ(viewer.player(), newer.data());
        EXPECT_TRUE(newer->playing());
        // Released, the older one goes once its steps have ended.
        ASSERT_TRUE(spinUntil([&] { return older.isNull(); }));
        played.clear();
    }
}

TEST_F(MediaViewerTest, AVideoThatCannotBeOpenedStaysNotReady)
{
    opensAtOnce = false;
    viewer.start({video("broken.mp4")}, 0);
    // Resumes the waiting initialize() with false, which is a failed opening and not an exception.
    lastPlayer()->answerOpen(false);
    // Nothing is expected to happen, so there is no condition to wait for, just some time in which
    // a wrong start would show.
    spinUntil([] { return false; }, 20);
    EXPECT_FALSE(viewer.isVideoReady());
    EXPECT_EQ(lastPlayer()->plays, 0);
    EXPECT_TRUE(notices().isEmpty());
}

// The viewer closes only when the deletion was confirmed and the deleter answered true. A
// cancelled dialog never reaches the deleter.
TEST_F(MediaViewerTest, DeletingTheShownRecord)
{
    struct Case {
        const char *name;
        bool confirm;
        bool deletes;
        bool throws;
        int deleterCalls;
        int closes;
    };
    const Case cases[] = {
        {"confirmed closes", true, true, false, 1, 1},
        {"cancelled stays", false, true, false, 0, 0},
        {"failed stays", true, false, false, 1, 0},
        {"throwing stays", true, false, true, 1, 0},
    };
    const QList<AlbumModelPtr> records{photo("a.png"), photo("b.png"), photo("c.png")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MediaViewerController v;
        int closed = 0;
        QList<QList<AlbumModelPtr>> calls;
        v.setCloser([&] { ++closed; });
        v.setDeleter([&](QList<AlbumModelPtr> list) -> QCoro::Task<bool> {
            calls.append(list);
            // Thrown inside the coroutine, so it reaches the viewer when it awaits the task. The
            // viewer has to treat it like an answer of false and stay open.
            if (c.throws)
                throw std::runtime_error("disk gone");
            co_return c.deletes;
        });
        v.start(records, 1);
        v.handleKey(Qt::Key_Delete);
        const DialogModel::Dialog *dialog = confirmDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->properties.value("title").toString(), translate(LanguageIntl::confirmDelete));
        overlay.finishDialog(dialog->id, c.confirm);
        // A fixed wait, since three of the four cases end with the viewer simply staying as it is.
        spinUntil([] { return false; }, 30);
        ASSERT_EQ(calls.size(), c.deleterCalls);
        if (!calls.isEmpty()) {
            // Only the shown record, the very object of the list.
            ASSERT_EQ(calls[0].size(), 1);
            // Compares pointers, so an equal copy of the record would not pass.
            EXPECT_EQ(calls[0][0], records[1]);
        }
        EXPECT_EQ(closed, c.closes);
        // The viewer's own list keeps all three records even after a successful deletion.
        EXPECT_EQ(v.count(), 3);
    }
}

// The record deleted is the one shown when Delete was pressed, whatever the viewer
// shows by the time the answer comes.
TEST_F(MediaViewerTest, DeleteActsOnTheRecordShownWhenItWasAsked)
{
    struct Case {
        const char *name;
        int moveKey; // pressed while the dialog is open
    };
    // Starting from the middle record leaves room to move in both directions.
    for (const Case &c : {Case{"moved on", Qt::Key_Right}, Case{"moved back", Qt::Key_Left}}) {
        SCOPED_TRACE(c.name);
        const QList<AlbumModelPtr> records{photo("a.png"), photo("b.png"), photo("c.png")};
        MediaViewerController v;
        QList<QList<AlbumModelPtr>> calls;
        v.setCloser([] {});
        v.setDeleter([&](QList<AlbumModelPtr> list) -> QCoro::Task<bool> {
            calls.append(list);
            co_return true;
        });
        v.start(records, 1);
        v.handleKey(Qt::Key_Delete);
        const DialogModel::Dialog *dialog = confirmDialog();
        ASSERT_NE(dialog, nullptr);
        v.handleKey(c.moveKey);
        // Makes sure the viewer really moved. Otherwise the last check would hold without proving
        // anything.
        ASSERT_NE(v.currentIndex(), 1);
        overlay.finishDialog(dialog->id, true);
        ASSERT_TRUE(spinUntil([&] { return !calls.isEmpty(); }));
        // Still the record at index 1, although the viewer now shows index 0 or 2.
        EXPECT_EQ(calls.first(), QList<AlbumModelPtr>{records[1]});
    }
}

TEST_F(MediaViewerTest, ClosingWhileTheDialogIsOpenDeletesNothing)
{
    // Created on the heap so that it can be destroyed while the dialog is still open.
    auto *v = new MediaViewerController;
    v->setDeleter([this](QList<AlbumModelPtr> records) -> QCoro::Task<bool> {
        deleted.append(records);
        co_return true;
    });
    v->start({photo("a.png")}, 0);
    v->deleteCurrent();
    const DialogModel::Dialog *dialog = confirmDialog();
    ASSERT_NE(dialog, nullptr);
    // The id is copied first, so the dialog pointer is not needed after the viewer is gone.
    const int id = dialog->id;
    delete v;
    // A confirming answer that arrives after the viewer's end. It must neither reach the deleter
    // nor touch the destroyed controller.
    overlay.finishDialog(id, true);
    spinUntil([] { return false; }, 30);
    // This list belongs to the fixture, so it can still be read after the controller has been
    // deleted.
    EXPECT_TRUE(deleted.isEmpty());
}

} // namespace
