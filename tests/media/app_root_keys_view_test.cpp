// The album and the viewer inside the application's root (AppRoot: the navigator's
// pages under the overlay layer, and Escape as the common back action) on the offscreen
// platform, over a media folder of three photos and the application's media store, the
// keys sent to the window as a user types them: Escape outside the album's selection
// keeps the album; in the viewer's fullscreen it leaves fullscreen first; while the
// confirmation or the saving overlay is open no key reaches the page, and a deletion
// acts on what was shown or selected when it was asked.
#include "app_media_folder.h"
#include "event_loop.h"
#include "quick_items.h"

#include "core/app_startup.h"
#include "core/design_canvas.h"
#include "core/navigator.h"
#include "core/overlay_service.h"
#include "core/tap_gate.h"
#include "localization/localization.h"
#include "media/album_controller.h"
#include "media/media_viewer_controller.h"
#include "media/thumbnail_provider.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::AppMediaFolder;
using vidora::test::findItem;
using vidora::test::spinUntil;

namespace {

// Newest first, as the album lists them.
const QStringList kPhotos{"Photo_3.png", "Photo_2.png", "Photo_1.png"};

class AppRootKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media.isValid());
        qputenv("XDG_CACHE_HOME", QDir(media.dataHome.path()).filePath(QStringLiteral("cache")).toUtf8());
        // No two presses fall within the tap gate.
        services.tapGate().setClock([this] { return now += 1000; });
        writePhotos();

        services.localization().setEngine(&engine);
        ASSERT_TRUE(services.localization().apply(QLocale(QLocale::English, QLocale::UnitedStates)));
        services.canvas().setWindowWidth(1280);
        services.canvas().setWindowHeight(800);
        engine.addImportPath(QStringLiteral("qrc:/"));
        installThumbnailProvider(engine);
        window.resize(1280, 800);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/AppRoot.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        services.navigator().addObserver(&services.overlay());
        services.navigator().addObserver(&services.routeChanges());
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // A page under the album, so that leaving the album would show.
        services.navigator().mount(QStringLiteral("/web"));
        services.navigator().push(QStringLiteral("/album"));
        ASSERT_TRUE(spinUntil([&] { return (album = AlbumController::active()) && album->count() == 3; }));
        ASSERT_TRUE(spinUntil([&] { return hasKeys(QStringLiteral("page:/album")); }));
    }
    void TearDown() override
    {
        delete root;
        spinUntil([] { return false; }, 100);
    }

    void writePhotos()
    {
        const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
        for (int i = 0; i < kPhotos.size(); ++i) {
            const QString path = media.filePath(kPhotos[i]);
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(image.save(path));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(start.addSecs(-60 * i), QFileDevice::FileModificationTime));
        }
    }

    void press(Qt::Key key) { QTest::keyClick(&window, key); }
    QStringList routes() { return services.navigator().routes(); }
    QStringList files() const
    {
        return QDir(media.mediaDir.path()).entryList(QDir::Files, QDir::Name | QDir::Reversed);
    }
    // Whether the item with this name, or one inside it, has the keyboard focus.
    bool hasKeys(const QString &name)
    {
        for (QQuickItem *item = window.activeFocusItem(); item; item = item->parentItem()) {
            if (item->objectName() == name)
                return true;
        }
        return false;
    }
    bool dialogOpen() { return services.overlay().isOpen(DialogTags::confirm); }
    // Opens the viewer on a row of the album and answers its controller.
    MediaViewerController *openViewer(int row)
    {
        album->tapTile(row);
        QQuickItem *page = nullptr;
        spinUntil([&] { return (page = findItem(root, QStringLiteral("page:/viewer"))) != nullptr; });
        if (!page || !spinUntil([&] { return hasKeys(QStringLiteral("page:/viewer")); }))
            return nullptr;
        return page->findChild<MediaViewerController *>();
    }

    qint64 now = 0;
    AppMediaFolder media;
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;
    AlbumController *album = nullptr;
};

TEST_F(AppRootKeys, EscapeKeepsTheAlbumAndLeavesTheViewersFullscreenFirst)
{
    const QStringList withAlbum{"/web", "/album"};
    // Outside selection mode Escape does nothing; inside it, it leaves the selection.
    press(Qt::Key_Escape);
    ASSERT_EQ(routes(), withAlbum);
    album->longPressTile(0);
    press(Qt::Key_Escape);
    EXPECT_FALSE(album->isSelectionMode());
    EXPECT_EQ(routes(), withAlbum);

    // The viewer in fullscreen: the first Escape leaves fullscreen, the second the viewer.
    MediaViewerController *viewer = openViewer(1);
    ASSERT_NE(viewer, nullptr);
    viewer->toggleFullscreen();
    press(Qt::Key_Escape);
    EXPECT_FALSE(viewer->isFullscreen());
    EXPECT_EQ(routes(), (QStringList{"/web", "/album", "/viewer"}));
    press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return routes() == withAlbum; }));
    // Back on the album, which has the keys again.
    EXPECT_TRUE(spinUntil([&] { return hasKeys(QStringLiteral("page:/album")); }));
    press(Qt::Key_Escape);
    EXPECT_EQ(routes(), withAlbum);
}

// Delete on the middle photo, Right while the question is open, then the answer: Right
// never reached the viewer, and the photo deleted is the one shown at Delete.
TEST_F(AppRootKeys, TheViewerDeletesThePhotoShownWhenDeleteWasPressed)
{
    MediaViewerController *viewer = openViewer(1);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->currentIndex(), 1);

    // Escape cancels the question; the viewer stays on its photo.
    press(Qt::Key_Delete);
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
    press(Qt::Key_Right);
    press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_EQ(routes(), (QStringList{"/web", "/album", "/viewer"}));
    EXPECT_EQ(files(), kPhotos);

    // Confirmed from the keyboard: Tab to the confirm button, Enter.
    ASSERT_TRUE(spinUntil([&] { return hasKeys(QStringLiteral("page:/viewer")); }));
    press(Qt::Key_Delete);
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return routes() == QStringList{"/web", "/album"}; }));
    EXPECT_EQ(files(), (QStringList{"Photo_3.png", "Photo_1.png"}));
    EXPECT_EQ(album->count(), 2);
}

// The album's selection under the question: Escape cancels the question and keeps the
// selection; a confirmation deletes what was selected when Delete was pressed.
TEST_F(AppRootKeys, TheAlbumsSelectionStaysWhileTheQuestionIsOpen)
{
    album->longPressTile(0);
    album->tapTile(2);
    album->deleteButton();
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !dialogOpen(); }));
    EXPECT_TRUE(album->isSelectionMode());
    EXPECT_EQ(album->selectedCount(), 2);

    album->deleteButton();
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
    // Space presses the focused button: cancel.
    press(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(album->selectedCount(), 2);
    album->deleteButton();
    ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return album->count() == 1; }));
    EXPECT_EQ(files(), QStringList{"Photo_2.png"});
    EXPECT_FALSE(album->isSelectionMode());
}

// While a recording is saved no key reaches the page: not Escape (which would leave the
// screen), not Tab, Enter or Space.
TEST_F(AppRootKeys, TheSavingOverlayLetsNoKeyThrough)
{
    album->longPressTile(0);
    services.overlay().showSaveProgress(0.0);
    ASSERT_TRUE(spinUntil([&] { return !hasKeys(QStringLiteral("page:/album")); }));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Right})
        press(key);
    EXPECT_TRUE(album->isSelectionMode());
    EXPECT_EQ(album->selectedCount(), 1);
    EXPECT_EQ(routes(), (QStringList{"/web", "/album"}));

    services.overlay().closeDialog(DialogTags::saveProgress);
    EXPECT_TRUE(hasKeys(QStringLiteral("page:/album")));
    press(Qt::Key_Escape);
    EXPECT_FALSE(album->isSelectionMode());
}

} // namespace
