// The album screen's state over a fake media store: the tile gestures and the
// selection, the selection bar's delete, share and export, loading and deleting with
// their failures. The dialogs and notifications go through a real overlay layer.
#include "await_task.h"
#include "event_loop.h"
#include "test_support.h"

#include "core/overlay_service.h"
#include "media/album_controller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vidora {
// Records in failure messages by name.
inline void PrintTo(const AlbumModelPtr &record, std::ostream *os)
{
    *os << (record ? record->name().toStdString() : std::string("null"));
}
} // namespace vidora

using namespace vidora;
using vidora::test::await;
using vidora::test::awaitVoid;
using vidora::test::spinUntil;

namespace {

QStringList namesOf(const QList<AlbumModelPtr> &records)
{
    QStringList names;
    for (const AlbumModelPtr &r : records)
        names << r->name();
    return names;
}

// The media store as the album sees it: a folder of real files whose records are handed
// out as they were built, deletions that remove the files (or fail for chosen names, or
// throw), reveals and exports recorded.
class FakeMedia
{
public:
    FakeMedia() { refill(); }

    // The four files written again and new records built for them.
    void refill()
    {
        EXPECT_TRUE(dir.isValid());
        records.clear();
        for (const char *name : {"d.png", "c.mp4", "b.png", "a.png"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
            const QString type = QLatin1String(name).endsWith(QLatin1String(".mp4")) ? kVideoFileType : kPhotoFileType;
            records.append(makeAlbumModel(file.fileName(), QLatin1String(name), type, QStringLiteral("1 B"), QString(),
                                          QDateTime::currentDateTime()));
        }
    }

    AlbumController::Services services()
    {
        AlbumController::Services s;
        s.loadAlbumModels = [this](QString folder) -> QCoro::Task<QList<AlbumModelPtr>> {
            loadedFolders << folder;
            if (loadError)
                throw std::runtime_error(loadError->toStdString());
            co_return records;
        };
        s.deleteFiles = [this](QList<AlbumModelPtr> batch) -> QCoro::Task<bool> {
            deleteCalls.append(batch);
            if (deleteError)
                throw std::runtime_error(deleteError->toStdString());
            bool all = true;
            for (const AlbumModelPtr &r : batch) {
                if (failingNames.contains(r->name()) || !QFile::remove(r->path()))
                    all = false;
            }
            co_return all;
        };
        s.revealInFileManager = [this](QString path) -> QCoro::Task<bool> {
            revealed << path;
            co_return revealWorks;
        };
        s.exportToFolder = [this](QStringList paths) -> QCoro::Task<void> {
            exported.append(paths);
            co_return;
        };
        s.saveDirectory = [this] { return dir.path(); };
        s.refreshLatestMedia = [this] { ++refreshes; };
        s.openViewer = [this](const QVariantMap &arguments) { viewerOpened.append(arguments); };
        return s;
    }

    QTemporaryDir dir;
    QList<AlbumModelPtr> records; // newest first: d.png, c.mp4, b.png, a.png
    QStringList loadedFolders;
    std::optional<QString> loadError;
    std::optional<QString> deleteError;
    QStringList failingNames;
    QList<QList<AlbumModelPtr>> deleteCalls;
    QStringList revealed;
    bool revealWorks = true;
    QList<QStringList> exported;
    int refreshes = 0;
    QList<QVariantMap> viewerOpened;
};

class AlbumControllerTest : public ::testing::Test
{
protected:
    AlbumControllerTest()
    {
        OverlayService::setInstance(&overlay);
        album.setServices(media.services());
        // Every notification shown, whether or not it has closed itself since.
        QObject::connect(overlay.notifications(), &QAbstractItemModel::rowsInserted, &overlay,
                         [this](const QModelIndex &, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 notified << overlay.notifications()
                                                 ->data(overlay.notifications()->index(row), NotificationModel::TextRole)
                                                 .toString();
                         });
    }
    ~AlbumControllerTest() override
    {
        spinUntil([] { return false; }, 20);
        OverlayService::setInstance(nullptr);
    }

    void openAlbum()
    {
        awaitVoid(album.openTask());
        ASSERT_EQ(album.count(), 4);
    }
    AlbumModelPtr at(int row) const { return album.mediaList().at(row); }

    // The confirmation dialog, once it is open; null when none opens.
    const DialogModel::Dialog *confirmDialog()
    {
        spinUntil([&] { return overlay.dialogs()->topmostWithTag(DialogTags::confirm) != nullptr; }, 500);
        return overlay.dialogs()->topmostWithTag(DialogTags::confirm);
    }

    FakeMedia media;
    OverlayService overlay;
    AlbumController album;
    QStringList notified;
};

TEST_F(AlbumControllerTest, OpeningLoadsTheFolderWithItsCounts)
{
    openAlbum();
    EXPECT_EQ(media.loadedFolders, QStringList{media.dir.path()});
    EXPECT_EQ(album.currentDirectory(), media.dir.path());
    EXPECT_EQ(namesOf(album.mediaList()), (QStringList{"d.png", "c.mp4", "b.png", "a.png"}));
    EXPECT_EQ(album.photoCount(), 3);
    EXPECT_EQ(album.videoCount(), 1);
    EXPECT_FALSE(album.isLoading());
    EXPECT_EQ(album.errorMessage(), "");

    // A blank folder loads the folder loaded last.
    awaitVoid(album.loadMediaFiles(QStringLiteral("  ")));
    EXPECT_EQ(media.loadedFolders.last(), media.dir.path());
}

TEST_F(AlbumControllerTest, TileTapsAndLongPressesFollowTheSelectionMode)
{
    openAlbum();
    // Outside selection mode a tap opens the viewer on a fixed copy and the position.
    album.tapTile(2);
    ASSERT_EQ(media.viewerOpened.size(), 1);
    const QVariantMap opened = media.viewerOpened.first();
    EXPECT_EQ(opened.value("index").toInt(), 2);
    const auto copy = opened.value("records").value<QList<AlbumModelPtr>>();
    EXPECT_EQ(copy, album.mediaList());
    EXPECT_FALSE(album.isSelectionMode());

    // Long press: selection mode with that record; a second long press changes nothing.
    album.longPressTile(1);
    album.longPressTile(3);
    EXPECT_TRUE(album.isSelectionMode());
    EXPECT_EQ(album.selectedItems(), QList<AlbumModelPtr>{at(1)});
    EXPECT_TRUE(album.model()->data(album.model()->index(1), AlbumListModel::SelectedRole).toBool());

    // Taps toggle, appending in tap order; the mode stays on with nothing left.
    album.tapTile(3);
    album.tapTile(0);
    EXPECT_EQ(album.selectedItems(), (QList<AlbumModelPtr>{at(1), at(3), at(0)}));
    album.tapTile(1);
    album.tapTile(3);
    album.tapTile(0);
    EXPECT_TRUE(album.isSelectionMode());
    EXPECT_EQ(album.selectedCount(), 0);
    EXPECT_EQ(media.viewerOpened.size(), 1);
    EXPECT_FALSE(album.model()->data(album.model()->index(1), AlbumListModel::SelectedRole).toBool());

    // The viewer's copy does not follow later changes of the list.
    ASSERT_TRUE(await(album.deleteSelected({at(0)})));
    EXPECT_EQ(copy.size(), 4);
    EXPECT_EQ(album.count(), 3);
}

TEST_F(AlbumControllerTest, CancelAndEscapeLeaveSelectionModeAndEscapeOutsideDoesNothing)
{
    openAlbum();
    EXPECT_FALSE(album.handleEscape());
    EXPECT_FALSE(album.isSelectionMode());

    album.longPressTile(0);
    album.tapTile(2);
    EXPECT_TRUE(album.handleEscape());
    EXPECT_FALSE(album.isSelectionMode());
    EXPECT_TRUE(album.selectedItems().isEmpty());
    EXPECT_FALSE(album.model()->data(album.model()->index(2), AlbumListModel::SelectedRole).toBool());

    album.longPressTile(1);
    album.cancelSelection();
    EXPECT_FALSE(album.isSelectionMode());
    EXPECT_TRUE(album.selectedItems().isEmpty());
}

// The delete button: the dialog's texts, then what a confirmation or a cancel does.
TEST_F(AlbumControllerTest, DeleteButtonAsksFirstAndDeletesTheSelectionOnlyWhenConfirmed)
{
    struct Case {
        const char *name;
        QList<int> rows; // tapped after a long press on row 0 (which a tap on 0 undoes)
        bool confirm;
        QStringList left;
        bool modeAfter;
        int selectedAfter;
    };
    const Case cases[] = {
        {"nothing selected, confirmed", {0}, true, {"d.png", "c.mp4", "b.png", "a.png"}, false, 0},
        {"two selected, confirmed", {2}, true, {"c.mp4", "a.png"}, false, 0},
        {"two selected, cancelled", {2}, false, {"d.png", "c.mp4", "b.png", "a.png"}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        media.refill();
        media.deleteCalls.clear();
        media.refreshes = 0;
        notified.clear();
        album.cancelSelection();
        openAlbum();
        album.longPressTile(0);
        for (int row : c.rows)
            album.tapTile(row);
        const QList<AlbumModelPtr> selected = album.selectedItems();

        QCoro::Task<> pressing = album.deleteConfirmed();
        const DialogModel::Dialog *dialog = confirmDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->properties.value("showCancel"), true);
        EXPECT_EQ(dialog->properties.value("title"), "LanguageIntl.confirmDelete");
        EXPECT_EQ(dialog->properties.value("content"), "LanguageIntl.confirmDeleteText");
        EXPECT_EQ(dialog->properties.value("cancelText"), "LanguageIntl.cancel");
        EXPECT_EQ(dialog->properties.value("confirmText"), "LanguageIntl.confirm");
        overlay.finishDialog(dialog->id, c.confirm);
        awaitVoid(std::move(pressing));

        EXPECT_EQ(namesOf(album.mediaList()), c.left);
        EXPECT_EQ(album.isSelectionMode(), c.modeAfter);
        EXPECT_EQ(album.selectedCount(), c.selectedAfter);
        if (c.confirm) {
            ASSERT_EQ(media.deleteCalls.size(), 1);
            EXPECT_EQ(media.deleteCalls.first(), selected);
            EXPECT_EQ(media.refreshes, 1);
            EXPECT_EQ(notified, QStringList{"LanguageIntl.success"});
        } else {
            EXPECT_TRUE(media.deleteCalls.isEmpty());
            EXPECT_EQ(album.selectedItems(), selected);
            EXPECT_TRUE(notified.isEmpty());
        }
        EXPECT_FALSE(overlay.isOpen(DialogTags::confirm));
    }
}

// The records deleted are the selection when the delete button was pressed: Escape or
// taps while the dialog is open change the selection shown, not what was asked about.
TEST_F(AlbumControllerTest, DeleteActsOnTheSelectionAskedAbout)
{
    struct Case {
        const char *name;
        std::function<void(AlbumController &)> meanwhile;
    };
    const Case cases[] = {
        {"Escape empties the selection", [](AlbumController &a) { a.handleEscape(); }},
        {"a tap adds a record", [](AlbumController &a) { a.tapTile(3); }},
        {"the cancel element", [](AlbumController &a) { a.cancelSelection(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        media.refill();
        media.deleteCalls.clear();
        notified.clear();
        album.cancelSelection();
        openAlbum();
        album.longPressTile(0);
        album.tapTile(2);
        const QList<AlbumModelPtr> asked = album.selectedItems();

        QCoro::Task<> pressing = album.deleteConfirmed();
        const DialogModel::Dialog *dialog = confirmDialog();
        ASSERT_NE(dialog, nullptr);
        c.meanwhile(album);
        overlay.finishDialog(dialog->id, true);
        awaitVoid(std::move(pressing));

        ASSERT_EQ(media.deleteCalls.size(), 1);
        EXPECT_EQ(media.deleteCalls.first(), asked);
        EXPECT_EQ(namesOf(album.mediaList()), (QStringList{"c.mp4", "a.png"}));
        EXPECT_FALSE(album.isSelectionMode());
        EXPECT_EQ(album.selectedCount(), 0);
        EXPECT_EQ(notified, QStringList{"LanguageIntl.success"});
    }
}

TEST_F(AlbumControllerTest, ShareRevealsTheFirstSelectedOrAsksForASelection)
{
    openAlbum();
    // Nothing selected: the toast, nothing revealed.
    album.longPressTile(0);
    album.tapTile(0);
    awaitVoid(album.share());
    EXPECT_EQ(overlay.toastText(), "LanguageIntl.selectFile");
    EXPECT_TRUE(media.revealed.isEmpty());
    EXPECT_TRUE(album.isSelectionMode());

    // Three selected: only the one selected first is revealed, and the mode ends.
    album.tapTile(2);
    album.tapTile(0);
    album.tapTile(3);
    const QString first = at(2)->path();
    awaitVoid(album.share());
    EXPECT_EQ(media.revealed, QStringList{first});
    EXPECT_FALSE(album.isSelectionMode());
    EXPECT_EQ(album.selectedCount(), 0);

    // A failed reveal shows the failure and keeps the selection.
    media.revealWorks = false;
    album.longPressTile(1);
    awaitVoid(album.share());
    EXPECT_EQ(notified, QStringList{"LanguageIntl.fail"});
    EXPECT_TRUE(album.isSelectionMode());
    EXPECT_EQ(album.selectedItems(), QList<AlbumModelPtr>{at(1)});
}

TEST_F(AlbumControllerTest, ExportCopiesTheSelectionInItsOrderAndKeepsIt)
{
    openAlbum();
    album.longPressTile(3);
    album.tapTile(1);
    awaitVoid(album.exportSelected());
    ASSERT_EQ(media.exported.size(), 1);
    EXPECT_EQ(media.exported.first(), (QStringList{at(3)->path(), at(1)->path()}));
    EXPECT_TRUE(album.isSelectionMode());
    EXPECT_EQ(album.selectedCount(), 2);
}

TEST_F(AlbumControllerTest, ThrowingDeletionShowsTheErrorInPlaceOfTheGrid)
{
    openAlbum();
    media.deleteError = QStringLiteral("disk unplugged");
    album.longPressTile(1);
    QCoro::Task<> pressing = album.deleteConfirmed();
    const DialogModel::Dialog *dialog = confirmDialog();
    ASSERT_NE(dialog, nullptr);
    overlay.finishDialog(dialog->id, true);
    awaitVoid(std::move(pressing));

    EXPECT_EQ(album.errorMessage(), "LanguageIntl.deleteMediaFilesFail: disk unplugged");
    EXPECT_EQ(album.count(), 4);
    EXPECT_EQ(media.refreshes, 0);
    EXPECT_TRUE(notified.isEmpty());
}

// A batch that reports a failure: records whose files are gone (deleted now or missing
// already) leave the list, the one whose deletion failed stays, records outside the
// batch are untouched, and the newest capture is read again.
TEST_F(AlbumControllerTest, PartialDeletionDropsTheRecordsWhoseFilesAreGone)
{
    openAlbum();
    const AlbumModelPtr d = at(0), c = at(1), b = at(2), a = at(3);
    ASSERT_TRUE(QFile::remove(a->path())); // gone before the deletion
    media.failingNames = {QStringLiteral("c.mp4")};
    album.longPressTile(2);

    EXPECT_FALSE(await(album.deleteSelected({d, c, a})));
    EXPECT_EQ(album.mediaList(), (QList<AlbumModelPtr>{c, b}));
    EXPECT_EQ(album.selectedItems(), QList<AlbumModelPtr>{b});
    EXPECT_EQ(album.photoCount(), 1);
    EXPECT_EQ(album.videoCount(), 1);
    EXPECT_EQ(album.errorMessage(), "");
    EXPECT_EQ(media.refreshes, 1);
    EXPECT_EQ(album.model()->rowCount(), 2);
    EXPECT_EQ(album.model()->data(album.model()->index(0), AlbumListModel::NameRole), "c.mp4");
}

TEST_F(AlbumControllerTest, EmptyFolderSaysNoMediaFilesButDeletingTheLastRecordLeavesNoError)
{
    const QList<AlbumModelPtr> all = media.records;
    media.records.clear();
    awaitVoid(album.openTask());
    EXPECT_EQ(album.count(), 0);
    EXPECT_EQ(album.errorMessage(), "LanguageIntl.noMediaFiles");

    media.records = {all.first()};
    awaitVoid(album.loadMediaFiles(media.dir.path()));
    ASSERT_EQ(album.count(), 1);
    EXPECT_EQ(album.errorMessage(), "");
    EXPECT_TRUE(await(album.deleteSelected({album.mediaList().first()})));
    EXPECT_EQ(album.count(), 0);
    // The page shows its empty-folder text, not an error.
    EXPECT_EQ(album.errorMessage(), "");
}

TEST_F(AlbumControllerTest, FailedLoadEmptiesTheListAndSaysWhy)
{
    openAlbum();
    album.longPressTile(0);
    media.loadError = QStringLiteral("permission denied");
    awaitVoid(album.loadMediaFiles(media.dir.path()));
    EXPECT_EQ(album.count(), 0);
    EXPECT_EQ(album.selectedCount(), 0);
    EXPECT_EQ(album.errorMessage(), "LanguageIntl.loadMediaFilesFail: permission denied");
    EXPECT_FALSE(album.isLoading());
}

TEST(AlbumControllerActive, TheNewestLiveControllerIsActive)
{
    EXPECT_EQ(AlbumController::active(), nullptr);
    auto first = std::make_unique<AlbumController>();
    EXPECT_EQ(AlbumController::active(), first.get());
    {
        AlbumController second;
        EXPECT_EQ(AlbumController::active(), &second);
    }
    EXPECT_EQ(AlbumController::active(), first.get());
    first.reset();
    EXPECT_EQ(AlbumController::active(), nullptr);
}

} // namespace
