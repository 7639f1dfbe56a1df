// The album screen as drawn on the offscreen platform over a temporary media folder of
// real files, with the application's media store behind it: the header's counts, one
// 4:3 tile per file in three columns, the video badge, the selection bar that a long
// press brings and Escape takes away, the keyboard, and the body's empty cases.
#include "app_media_folder.h"
#include "event_loop.h"
#include "quick_items.h"

#include "core/app_startup.h"
#include "core/design_canvas.h"
#include "core/overlay_service.h"
#include "core/tap_gate.h"
#include "localization/localization.h"
#include "media/album_controller.h"

#include <QAccessible>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Loads the album page into a real window and checks it from outside, by item names, geometry and
// the controller's state. A test normally writes its files first and then calls show(), because
// the page reads the folder as it opens; the empty-folder test reverses this and loads by hand
// afterwards. Input goes in as mouse and key events on the window or as direct calls on
// AlbumController, and results are read back from the items, the controller, the dialog model and
// the disk. The macro references the statically linked QML plugin, which the linker could
// otherwise drop.
Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::AppMediaFolder;
using vidora::test::spinUntil;
using vidora::test::findItem;
using vidora::test::sceneRect;

namespace {

// Walks the item tree depth first, parents before children, and goes on below a match. The result
// is in child order, which need not be screen order; tiles() sorts it.
void findAll(QQuickItem *item, const QString &prefix, std::vector<QQuickItem *> *found)
{
    // isVisible() also takes hidden ancestors into account, so an item inside a hidden parent is
    // left out.
    if (item->objectName().startsWith(prefix) && item->isVisible())
        found->push_back(item);
    for (QQuickItem *child : item->childItems())
        findAll(child, prefix, found);
}

// One page per test. The fixture owns the page through a raw pointer, so TearDown() has to delete
// it while the window, the engine and the services still exist.
class AlbumPageView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works on a
        // folder that could not be created.
        ASSERT_TRUE(media.isValid());
        services.localization().setEngine(&engine);
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override
    {
        // setParentItem() gives a visual parent, not an owner, so the window would not delete the
        // page. The pointer is still null when show() was never reached, and deleting null does
        // nothing.
        delete page;
        // The condition never holds, so this simply runs the event loop up to the limit and lets
        // pending deletions and events finish before the members go.
        spinUntil([] { return false; }, 100);
    }

    // A photo, a video and another photo, modified a minute apart (newest last here).
    void writeFiles()
    {
        // Ten minutes back, so that the times, at most two minutes later, all stay in the past.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
        int minute = 0;
        for (const char *name : {"Photo_1.png", "Video_2.mp4", "Photo_3.png"}) {
            const QString path = media.filePath(QLatin1String(name));
            if (QLatin1String(name).endsWith(QLatin1String(".png"))) {
                QImage image(64, 48, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
                ASSERT_TRUE(image.save(path));
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                // Zero bytes, not a playable video: what the tests expect of this file goes by its
                // .mp4 name.
                file.write(QByteArray(256, '\0'));
            }
            // The file is reopened once its content is written and closed, since setFileTime()
            // needs an open file and a later write would change the time again.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The offsets are 0, 60 and 120 seconds, so Photo_3.png is the newest and comes first
            // in an album sorted newest first.
            ASSERT_TRUE(file.setFileTime(start.addSecs(60 * minute++), QFileDevice::FileModificationTime));
        }
    }

    // Locale and canvas size are set before the page is created, so it starts with the right texts
    // and scale. The return type must be void because the ASSERT macros return without a value.
    void show(int width, int height, const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        ASSERT_TRUE(services.localization().apply(locale));
        services.canvas().setWindowWidth(width);
        services.canvas().setWindowHeight(height);
        window.resize(width, height);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/AlbumPage.qml")));
        // The caller owns what create() returns. The cast gives null both when the QML fails to
        // load and when its root is not a visual item.
        page = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(page, nullptr) << component.errorString().toStdString();
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(width, height));
        window.show();
        album = page->findChild<AlbumController *>();
        ASSERT_NE(album, nullptr);
        // Not loading is not enough by itself: the directory must also be set, which rules out a
        // page that has not begun to load.
        ASSERT_TRUE(spinUntil([&] { return !album->isLoading() && !album->currentDirectory().isEmpty(); }));
        spinUntil([] { return false; }, 50);
    }

    QQuickItem *find(const QString &name) { return findItem(page, name); }
    std::vector<QQuickItem *> tiles()
    {
        std::vector<QQuickItem *> found;
        findAll(page, QStringLiteral("tile:"), &found);
        // Reading order: by top edge, then by left edge within a row. Tiles at (300, 100), (0,
        // 400) and (0, 100) come out as (0, 100), (300, 100), (0, 400).
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            const QRectF ra = sceneRect(a), rb = sceneRect(b);
            return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
        });
        return found;
    }
    QPoint centreOf(QQuickItem *item) { return sceneRect(item).center().toPoint(); }

    // Declared first, so the media store and device instances are installed before the services
    // and the engine are built, and are withdrawn after those are destroyed.
    AppMediaFolder media;
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *page = nullptr;
    // Found among the page's children, so it is valid only as long as the page is.
    AlbumController *album = nullptr;
};

TEST_F(AlbumPageView, HeaderCountsThreeColumnsOfTilesAndTheSelectionBarOnLongPress)
{
    writeFiles();
    show(820, 540);
    ASSERT_EQ(album->count(), 3);
    EXPECT_EQ(find("albumTitle")->property("text").toString(), "Album");
    QQuickItem *counts = find("albumCounts");
    EXPECT_EQ(counts->property("text").toString(), "2 photo(s), 1 video(s)");
    EXPECT_EQ(find("albumAppName")->property("text").toString(), "Vidora");
    EXPECT_LE(sceneRect(counts).right(), 820.0);

    // Newest first, one 4:3 tile per file, all three side by side in the window.
    const std::vector<QQuickItem *> shown = tiles();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->objectName(), "tile:Photo_3.png");
    EXPECT_EQ(shown[1]->objectName(), "tile:Video_2.mp4");
    // Collects the left edges as whole pixels; three distinct values with equal tops prove three
    // columns rather than overlapping tiles.
    QSet<int> columns;
    for (QQuickItem *tile : shown) {
        const QRectF cell = sceneRect(tile);
        EXPECT_NEAR(cell.top(), sceneRect(shown[0]).top(), 0.5);
        EXPECT_LE(cell.right(), 820.0);
        columns.insert(int(cell.left()));
        const QRectF inner = sceneRect(tile->childItems().first());
        // The tolerance allows for rounding: 200 by 152 gives 1.316 and passes, 200 by 153 gives
        // 1.307 and fails.
        EXPECT_NEAR(inner.width() / inner.height(), 4.0 / 3.0, 0.02) << tile->objectName().toStdString();
        EXPECT_EQ(findItem(tile, "videoBadge")->isVisible(), tile->objectName().endsWith(".mp4"));
        EXPECT_FALSE(findItem(tile, "selectedMark")->isVisible());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(accessible, nullptr);
        // mid(5) cuts the "tile:" prefix, so "tile:Photo_3.png" must be announced as
        // "Photo_3.png".
        EXPECT_EQ(accessible->text(QAccessible::Name), tile->objectName().mid(5));
        EXPECT_EQ(accessible->text(QAccessible::Description), tile->objectName().endsWith(".mp4") ? "Video" : "Photo");
        EXPECT_EQ(accessible->role(), QAccessible::ListItem);
    }
    EXPECT_EQ(columns.size(), 3);

    // A long press starts the selection with that tile; Escape ends it.
    QQuickItem *bar = find("selectionBar");
    EXPECT_FALSE(bar->isVisible());
    window.requestActivate();
    QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(shown[1]));
    // The button stays down while the event loop runs, so the press can grow into a long press;
    // releasing earlier would make it a tap.
    spinUntil([&] { return album->isSelectionMode(); }, 3000);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(shown[1]));
    spinUntil([] { return false; }, 20);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(find("selectedText")->property("text").toString(), "Selected1");
    EXPECT_TRUE(findItem(shown[1], "selectedMark")->isVisible());
    EXPECT_FALSE(findItem(shown[0], "selectedMark")->isVisible());
    EXPECT_LE(sceneRect(bar).right(), 820.0);
    EXPECT_LE(sceneRect(counts).right(), sceneRect(bar).left());
    // The press that became a long press opened no viewer: still in selection mode with one.
    EXPECT_EQ(album->selectedCount(), 1);

    // A tap adds a tile; the bar's count follows.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(shown[2]));
    EXPECT_EQ(find("selectedText")->property("text").toString(), "Selected2");

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(album->isSelectionMode());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(findItem(shown[1], "selectedMark")->isVisible());
}

TEST_F(AlbumPageView, KeyboardReachesTheTilesAndSpaceAndEnterSelect)
{
    writeFiles();
    show(1280, 800);
    window.requestActivate();
    QQuickItem *grid = find("albumGrid");
    ASSERT_NE(grid, nullptr);
    // The number of Tab stops before the grid is not fixed here, only limited to four; the loop
    // ends as soon as the grid has the focus.
    for (int i = 0; i < 4 && !grid->hasActiveFocus(); ++i)
        QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasActiveFocus());

    // Space starts the selection on the current tile; arrows move; Enter toggles.
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(album->isSelectionMode());
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Return);
    // Photo_3.png from Space plus Video_2.mp4 from Right and Enter. This is fatal on failure
    // because the next lines index both entries.
    ASSERT_EQ(album->selectedCount(), 2);
    EXPECT_EQ(album->selectedItems().at(0)->name(), "Photo_3.png");
    EXPECT_EQ(album->selectedItems().at(1)->name(), "Video_2.mp4");

    // The bar's buttons are on the Tab chain with their names.
    std::vector<QString> reached;
    // Eight presses leave room for other stops between the four buttons; the check below asks that
    // each was reached, in whatever order.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        if (QQuickItem *focused = window.activeFocusItem())
            reached.push_back(focused->objectName());
    }
    for (const char *name : {"cancelSelection", "deleteButton", "shareButton", "exportButton"})
        EXPECT_NE(std::find(reached.begin(), reached.end(), QLatin1String(name)), reached.end()) << name;
    EXPECT_EQ(find("cancelSelection")->property("accessibleName").toString(), "Selected2");
    EXPECT_EQ(find("deleteButton")->property("accessibleName").toString(), "Confirm delete");

    // Enter on the cancel element leaves the selection.
    find("cancelSelection")->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(album->isSelectionMode());
    EXPECT_EQ(album->selectedCount(), 0);
}

// The bar's buttons share the tap gate: a second tap on delete within 500 ms opens no
// second dialog; cancelling it keeps the selection.
TEST_F(AlbumPageView, DeleteTappedTwiceQuicklyAsksOnce)
{
    qint64 now = 10'000;
    // The gate reads this variable instead of real time, so the gap between taps is exactly 300 ms
    // (10,000 to 10,300), however long the event loop runs.
    services.tapGate().setClock([&] { return now; });
    writeFiles();
    show(820, 540);
    album->longPressTile(0);
    spinUntil([] { return false; }, 20);
    QQuickItem *deleteButton = find("deleteButton");
    ASSERT_TRUE(deleteButton->isVisible());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(deleteButton));
    now += 300;
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(deleteButton));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(services.overlay().dialogs()->rowCount(), 1);

    const DialogModel::Dialog *dialog = services.overlay().dialogs()->top();
    ASSERT_NE(dialog, nullptr);
    // Answers the dialog with false, the cancelling answer, so the three files and the selection
    // must remain.
    services.overlay().finishDialog(dialog->id, false);
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(album->isSelectionMode());
    EXPECT_EQ(album->selectedCount(), 1);
    EXPECT_EQ(album->count(), 3);
}

// An empty folder says so through the error text; deleting the last file of a folder
// leaves the page's own empty text (different words in German).
TEST_F(AlbumPageView, EmptyFolderAndAlbumEmptiedByDeletionShowTheirTexts)
{
    show(1280, 800, QLocale(QLocale::German, QLocale::Germany));
    QQuickItem *error = find("albumError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), "Keine Mediendateien");
    EXPECT_FALSE(find("albumGrid")->isVisible());

    writeFiles();
    // The coroutine takes its arguments as parameters, which are copied into its frame; the folder
    // is passed by value for the same reason.
    auto run = [](AlbumController *a, QString folder) -> QCoro::Task<> { co_await a->loadMediaFiles(folder); };
    auto loading = run(album, media.mediaDir.path());
    ASSERT_TRUE(spinUntil([&] { return album->count() == 3 && !album->isLoading(); }));
    EXPECT_TRUE(find("albumGrid")->isVisible());
    bool deleted = false;
    // This lambda captures by reference, and the coroutine reaches its captures through the lambda
    // object, so the object has to stay alive until the deletion has finished.
    auto remove = [&](AlbumController *a) -> QCoro::Task<> {
        QCoro::Task<bool> deleting = a->deleteSelected(a->mediaList());
        // Takes over the result of deleteSelected(), so the wait below ends only on a deletion
        // that reported success.
        deleted = co_await std::move(deleting);
    };
    auto deleting = remove(album);
    ASSERT_TRUE(spinUntil([&] { return deleted; }));
    // Looks at the disk itself, so an album that merely dropped its entries would not pass.
    EXPECT_TRUE(QDir(media.mediaDir.path()).entryList(QDir::Files).isEmpty());
    QQuickItem *empty = find("albumEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->property("text").toString(), "Keine Mediendateien im Verzeichnis");
    EXPECT_EQ(find("albumCounts")->property("text").toString(), "0 Foto(s), 0 Video(s)");
}

} // namespace
