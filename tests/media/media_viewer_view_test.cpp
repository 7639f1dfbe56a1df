// The media viewer's screen on the offscreen platform with real files made here: a
// PNG that shows, zooms and turns under the keys, and a short MP4 played to its end by
// Qt Multimedia. The video panel's seek bar over a fake player: the range of an empty
// video, and a drag that moves only the shown position until it is released.
#include "event_loop.h"
#include "fake_video_player.h"
#include "test_support.h"

#include "core/app_startup.h"
#include "core/design_canvas.h"
#include "localization/localization.h"
#include "media/media_store.h"
#include "media/media_viewer_controller.h"

#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cmath>

// Links the QML module into the test program. A static plugin that nothing refers to can be left
// out by the linker, and its types would then be unknown to the engine.
Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::FakeVideoPlayer;
using vidora::test::spinUntil;

namespace {

// Searches depth first and answers the first match that is on screen. isVisible() takes the
// parents into account, so an item inside a hidden bar counts as absent; the tests rely on this
// when they compare with nullptr to say "not shown".
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    // The visual children also include items whose QObject parent lies elsewhere, such as the
    // delegates of a view.
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

class ViewerScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        services.localization().setEngine(&engine);
        // The language is set here because the tests compare texts such as "Play", which must not
        // depend on the machine's locale.
        ASSERT_TRUE(services.localization().apply(QLocale(QLocale::English, QLocale::UnitedStates)));
        // The canvas, the window and the loaded root item share 1280 x 800; a change to one has to
        // be made to the others.
        services.canvas().setWindowWidth(1280);
        services.canvas().setWindowHeight(800);
        window.resize(1280, 800);
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.show();
    }
    // Deletes the page while the engine, window and services still exist, as the fixture's members
    // go after TearDown. A predicate that is never true turns spinUntil into a plain wait, here
    // 100 ms for events still queued.
    void TearDown() override
    {
        delete root;
        spinUntil([] { return false; }, 100);
    }

    // Sets the properties during creation, which required QML properties need. A failed load is
    // recorded and answers null, so callers assert on the result. A second call overwrites root
    // without deleting the former item, so the test has to delete that first.
    QQuickItem *load(const QString &file, const QVariantMap &properties)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/") + file));
        root = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        if (root) {
            // This puts the item into the window's scene but does not make the window its owner,
            // which is why root is deleted by hand.
            root->setParentItem(window.contentItem());
            root->setSize(QSizeF(1280, 800));
            root->forceActiveFocus();
        }
        return root;
    }
    QQuickItem *find(const char *name) { return root ? findItem(root, QLatin1String(name)) : nullptr; }

    QString makePng(const QString &name)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0x90, 0xE0));
        const QString path = dir.filePath(name);
        // save() takes the format from the suffix, so the name has to end in ".png".
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A one-second clip, or the empty text where ffmpeg is missing.
    QString makeMp4(const QString &name)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            return {};
        const QString path = dir.filePath(name);
        QProcess ffmpeg;
        // One second at 25 pictures a second gives pictures of 40 ms each; the durations and end
        // positions expected below rest on this.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "1",
                      "-pix_fmt", "yuv420p", "-c:v", "libx264", "-y", path});
        // An ffmpeg without the encoder, or one that takes over a minute, also gives the empty
        // text, so the test is skipped and not failed.
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return {};
        return path;
    }

    // Members are destroyed in reverse order: the window and the engine go while the services
    // still exist, and the folder with the media files goes last.
    QTemporaryDir dir;
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;
};

TEST_F(ViewerScreen, APhotoShowsZoomsAndTurnsAndAVideoPlaysToItsEnd)
{
    const QString png = makePng("Photo_1.png");
    const QString mp4 = makeMp4("Video_1.mp4");
    if (mp4.isEmpty())
        GTEST_SKIP() << "ffmpeg cannot make a clip here";
    const QList<AlbumModelPtr> records{buildAlbumModel(png), buildAlbumModel(mp4)};
    ASSERT_TRUE(records[1]->isVideo());
    ASSERT_NE(load("MediaViewerPage.qml",
                   {{"routeName", "/viewer"},
                    {"routeArguments", QVariantMap{{"records", QVariant::fromValue(records)}, {"index", 0}}}}),
              nullptr);
    auto *viewer = root->findChild<MediaViewerController *>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->count(), 2);

    // The photo fitted into its page, 100 % captured from the fitted scale.
    QQuickItem *photo = nullptr;
    // The item is looked up again on each turn because it may not exist yet; the last lookup
    // leaves it in photo for the checks below.
    ASSERT_TRUE(spinUntil([&] { return (photo = find("currentPhoto")) && photo->property("loaded").toBool(); }));
    ASSERT_TRUE(spinUntil([&] { return viewer->baseCaptured(); }));
    // Searched below the current photo, so an item of the same name elsewhere in the page cannot
    // be picked.
    QQuickItem *image = findItem(photo, "viewerImage");
    const double fitted = photo->property("fittedScale").toDouble();
    EXPECT_GT(fitted, 0.5);
    // The percentage is relative to the fitted scale and not to the file's pixels, so a photo just
    // opened reads 100% whatever its size.
    EXPECT_DOUBLE_EQ(viewer->baseScale(), fitted);
    EXPECT_NEAR(image->scale(), fitted, 1e-9);
    EXPECT_EQ(find("viewerScaleText")->property("text").toString(), "100%");

    // Keys reach the page: two zoom steps and a quarter turn.
    window.requestActivate();
    QTest::keyClick(&window, Qt::Key_Up);
    QTest::keyClick(&window, Qt::Key_Up);
    // Zoom steps multiply: 1.2 x 1.2 = 1.44. Adding 20% twice would read 140%.
    EXPECT_EQ(find("viewerScaleText")->property("text").toString(), "144%");
    EXPECT_NEAR(image->scale(), fitted * 1.44, 1e-9);
    QMetaObject::invokeMethod(find("viewerRotate"), "tap");
    EXPECT_NEAR(image->rotation(), 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(viewer->rotation(), MediaViewerController::kQuarterTurn);

    // Fullscreen hides both bars; Escape leaves it first.
    EXPECT_NE(find("viewerTopBar"), nullptr);
    viewer->toggleFullscreen();
    // No events are processed in between, so the bars must hide as soon as the controller changes.
    EXPECT_EQ(find("viewerTopBar"), nullptr);
    EXPECT_EQ(find("viewerBottomBar"), nullptr);
    EXPECT_NE(find("viewerExitFullscreen"), nullptr);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isFullscreen());
    EXPECT_NE(find("viewerTopBar"), nullptr);

    // The video plays through Qt Multimedia and rests on its end.
    QTest::keyClick(&window, Qt::Key_Right);
    ASSERT_EQ(viewer->currentIndex(), 1);
    EXPECT_EQ(find("viewerZoomIn"), nullptr);
    ASSERT_TRUE(spinUntil([&] { return viewer->isVideoReady(); }, 15000)) << "the clip did not open";
    VideoPlayer *player = viewer->player();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 1000, 100);
    ASSERT_TRUE(spinUntil([&] { return find("videoPanel") != nullptr; }));
    EXPECT_EQ(find("seekBar")->property("to").toDouble(), double(player->duration()));
    EXPECT_EQ(find("durationText")->property("text").toString(), "00:01");
    // The end may show as the completed flag or as the position, whichever is seen first; the wait
    // for playing() to drop follows separately.
    ASSERT_TRUE(spinUntil([&] { return player->completed() || player->position() >= player->duration(); }, 15000))
        << "position " << player->position() << " playing " << player->playing() << " duration " << player->duration();
    ASSERT_TRUE(spinUntil([&] { return !player->playing(); }, 5000));
    // Leaves time for late player signals, so a jump back to the start would show in the checks
    // below.
    spinUntil([] { return false; }, 300);
    // It rests on the last picture: the position stays at the end.
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(viewer->player(), player);
    // The last picture of the clip begins at 960 ms, so the position may rest a little before the
    // full duration.
    EXPECT_GE(player->position(), player->duration() - 100);
    EXPECT_EQ(find("positionText")->property("text").toString(), "00:01");
    EXPECT_EQ(find("playPauseButton")->property("accessibleName").toString(), "Play");
    // Space plays it again from the beginning, to the end once more.
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return player->playing(); }, 5000));
    // Resumed from the end, the position would be near 1000; a value below 500 shows that playback
    // began again.
    EXPECT_LT(player->position(), 500);
    ASSERT_TRUE(spinUntil([&] { return !player->playing(); }, 15000));
    spinUntil([] { return false; }, 300);
    EXPECT_GE(player->position(), player->duration() - 100);
}

// The panel over a fake player: an empty video's range, and the drag of the seek bar.
TEST_F(ViewerScreen, TheSeekBarOfAnEmptyVideoAndADragThatSeeksOnlyOnRelease)
{
    struct Case {
        qint64 duration;
        double to;
        QString durationText;
    };
    // A duration of 0 gives a range of 0 to 1, so that the slider's ends differ. 3,725,000 ms is 1
    // h 2 min 5 s, and the text shows just the minutes within the hour and the seconds.
    for (const Case &c : {Case{0, 1.0, "00:00"}, Case{3'725'000, 3'725'000.0, "02:05"}}) {
        SCOPED_TRACE(c.duration);
        auto player = adoptPlayer(new FakeVideoPlayer("/media/a.mp4", c.duration, true));
        auto init = player->initialize();
        ASSERT_NE(load("VideoPanel.qml", {{"player", QVariant::fromValue<QObject *>(player.get())}}), nullptr);
        QQuickItem *bar = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (bar = find("seekBar")) != nullptr; }));
        EXPECT_EQ(bar->property("from").toDouble(), 0.0);
        EXPECT_EQ(bar->property("to").toDouble(), c.to);
        EXPECT_EQ(find("durationText")->property("text").toString(), c.durationText);
        EXPECT_EQ(find("positionText")->property("text").toString(), "00:00");
        // The panel goes before the player it shows, which ends with this iteration. Clearing root
        // keeps TearDown from deleting it twice.
        delete root;
        root = nullptr;
    }

    // Dragging from the start to the middle of a 60 s video while it plays on.
    auto player = adoptPlayer(new FakeVideoPlayer("/media/a.mp4", 60'000, true));
    auto *fake = static_cast<FakeVideoPlayer *>(player.get());
    auto init = player->initialize();
    ASSERT_NE(load("VideoPanel.qml", {{"player", QVariant::fromValue<QObject *>(player.get())}}), nullptr);
    // The signal is declared in QML and has no C++ member to point at, hence the string form.
    QSignalSpy seeks(root, SIGNAL(seek(double)));
    QQuickItem *bar = nullptr;
    // The points below are computed from the bar's geometry, so the layout has to be done first.
    ASSERT_TRUE(spinUntil([&] { return (bar = find("seekBar")) && bar->width() > 100; }));
    spinUntil([] { return false; }, 50);
    const QPointF left = bar->mapToScene(QPointF(bar->property("leftPadding").toDouble() + 1, bar->height() / 2));
    const QPointF middle = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2));
    QTest::mousePress(&window, Qt::LeftButton, {}, left.toPoint());
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&window, (left + (middle - left) * i / 10.0).toPoint());
    // The player moves to 5 s during the drag. A bar that still followed it would read 5000 here
    // and not about 30,000.
    fake->advance(5000);
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(seeks.count(), 0);
    const double dragged = bar->property("value").toDouble();
    EXPECT_NEAR(dragged, 30'000, 3000);
    // The text drops the fraction of a second: 30,400 ms reads "00:30". The value lies between 27
    // and 33 s, so the number needs no padding.
    EXPECT_EQ(find("positionText")->property("text").toString(), QString("00:%1").arg(int(dragged / 1000)));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, middle.toPoint());
    ASSERT_EQ(seeks.count(), 1);
    // The signal carries whole milliseconds: a bar at 29,987.4 seeks to 29,987.
    EXPECT_EQ(seeks[0][0].toDouble(), std::round(dragged));
    // Released, the bar follows the player again.
    fake->advance(1000);
    // The panel just announces the seek and nothing here passes it on, so the fake stands at 5000
    // + 1000.
    EXPECT_EQ(bar->property("value").toDouble(), 6000.0);
}

} // namespace
