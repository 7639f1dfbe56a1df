/*
 * Runs the media store against real files in temporary folders: listing them, building records,
 * finding the newest, deleting, revealing and exporting. MediaStoreTest gives each test its own
 * folder and store, and ExportTest adds three source files, an overlay service and a folder picker
 * with a fixed answer. A test prepares the disk, runs a store coroutine to its end with await or
 * awaitVoid, then compares the result, the files left behind and the captured log lines or
 * notices. Log capture mostly starts after the preparation, so the expected lines belong to the
 * calls under test.
 */
#include "await_task.h"
#include "event_loop.h"
#include "test_support.h"

#include "core/overlay_service.h"
#include "localization/localization.h"
#include "media/media_store.h"
#include "media/thumbnail_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vidora;
using vidora::test::LogCapture;
using vidora::test::await;
using vidora::test::awaitVoid;
using vidora::test::spinUntil;

namespace {

// The texts carry no offset, so Qt reads them as local time. The milliseconds may be left out.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// Returns the path it was given, so a call can stand directly in an initializer. Without a valid
// time the file keeps the one that writing gave it.
QString writeFile(const QString &path, const QByteArray &content, const QDateTime &modified = {})
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.flush(); // a later write would move the time again
    if (modified.isValid()) {
        EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    file.close();
    return path;
}

// Keeps the order of the records, so comparing the names checks the sorting as well.
QStringList namesOf(const QList<AlbumModelPtr> &records)
{
    QStringList names;
    for (const auto &r : records)
        names << r->name();
    return names;
}

// An empty optional plays the user cancelling. The call count lives in the test, because the
// picker itself is handed over to the store.
class FakePicker : public FolderPicker
{
public:
    explicit FakePicker(std::optional<QString> answer, int *calls) : answer_(std::move(answer)), calls_(calls) {}
    QCoro::Task<std::optional<QString>> pickFolder() override
    {
        ++*calls_;
        co_return answer_;
    }

private:
    std::optional<QString> answer_;
    int *calls_;
};

// Notes each path it is asked for and answers with a fixed error text, where an empty text means
// success.
class FakeRevealer : public FileRevealer
{
public:
    FakeRevealer(QString error, QStringList *revealed) : error_(std::move(error)), revealed_(revealed) {}
    QCoro::Task<QString> reveal(QString path) override
    {
        revealed_->append(path);
        co_return error_;
    }

private:
    QString error_;
    QStringList *revealed_;
};

class MediaStoreTest : public ::testing::Test
{
protected:
    // The folder path ends in a slash, which the tests rely on when they append to it. The store
    // is declared after the directory, so it is destroyed before the directory is removed.
    MediaStoreTest()
    {
        folder = dir.path() + QStringLiteral("/");
        store.setMediaFolder(folder);
    }

    // Builds paths in the same form as the store is expected to return them, so the tests can
    // compare plain strings.
    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    QString folder;
    MediaStore store;
};

} // namespace

// The unit changes exactly at powers of 1024 and is chosen before rounding. 1048575 bytes are
// still below 1 MB, and 1048575 / 1024 = 1023.999 prints as 1024.00 KB.
TEST(FormatFileSize, Table)
{
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 B"},           {512, "512 B"},         {1023, "1023 B"},         {1024, "1.00 KB"},
        {1536, "1.50 KB"},    {1048575, "1024.00 KB"}, {1048576, "1.00 MB"},    {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"}, {5368709120, "5.00 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Only the part after the last dot counts, in any case: movie.mp4.part is judged by "part" and
// gets no type. A bare "png" has no dot and so no extension, and "trailing." has an empty one.
TEST(MediaType, ByLowerCasedLastExtension)
{
    const struct {
        const char *name;
        const char *type;
    } cases[] = {
        {"clip.MOV", "2"},      {"Video_20240102-100000.mp4", "2"}, {"a.webm", "2"}, {"a.3GP", "2"},
        {"photo.JPeG", "1"},    {"Photo_20240102-100000.png", "1"}, {"a.heif", "1"}, {"notes.txt", ""},
        {"README", ""},         {"movie.mp4.part", ""},             {"png", ""},     {"archive.png.zip", ""},
        {"trailing.", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mediaTypeOf(QString::fromUtf8(c.name)), QString::fromLatin1(c.type)) << c.name;
}

TEST_F(MediaStoreTest, ListsTopLevelMediaFilesOnly)
{
    writeFile(file("clip.MOV"), "v");
    writeFile(file("photo.png"), "p");
    writeFile(file("notes.txt"), "n");
    writeFile(file("README"), "r");
    // A directory with a picture's extension, to show that the name alone does not make an entry a
    // media file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("old.png")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    writeFile(file("sub/inner.png"), "i");
    ASSERT_TRUE(QFile::link(file("photo.png"), file("link.jpg")));     // followed: a file
    ASSERT_TRUE(QFile::link(file("gone.png"), file("dangling.png"))); // leads nowhere

    LogCapture log;
    QStringList files = await(store.listMediaFiles(folder));
    // The order of the listing is not checked here, so it is sorted first.
    files.sort();
    EXPECT_EQ(files, (QStringList{file("clip.MOV"), file("link.jpg"), file("photo.png")}));
    // Three are counted: the two plain files and the link that leads to one of them.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("成功获取媒体文件列表，总数：3")});

    // The directory named old.png still gets a record when asked for directly.
    const AlbumModelPtr record = buildAlbumModel(file("old.png"));
    // A directory's size is a bare "0", unlike the "0 B" that formatFileSize() gives for zero
    // bytes.
    EXPECT_EQ(record->fileSize(), QStringLiteral("0"));
    EXPECT_EQ(record->fileType(), kPhotoFileType);
}

// A missing folder and a folder without media files both give empty results, not errors. Only the
// missing one is checked for its log lines.
TEST_F(MediaStoreTest, MissingAndEmptyFolders)
{
    const QString missing = dir.filePath(QStringLiteral("nowhere/"));
    {
        LogCapture log;
        EXPECT_TRUE(await(store.listMediaFiles(missing)).isEmpty());
        EXPECT_TRUE(await(store.loadAlbumModels(missing)).isEmpty());
        EXPECT_EQ(await(store.findLatestMedia(missing)), nullptr);
        EXPECT_EQ(log.lines().value(0), QStringLiteral("目录不存在：") + missing);
        // One line for each of the three calls.
        EXPECT_EQ(log.lines().size(), 3);
    }
    // The folder now exists and holds a file, but none that counts as media.
    writeFile(file("notes.txt"), "n");
    EXPECT_TRUE(await(store.loadAlbumModels(folder)).isEmpty());
    EXPECT_EQ(await(store.findLatestMedia(folder)), nullptr);
}

TEST_F(MediaStoreTest, UnreadableFolderIsAFailedListing)
{
    // Permission bits do not stop root, so the listing would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    writeFile(file("a.png"), "a");
    // With write permission alone the folder still exists but its entries cannot be read, which is
    // a different case from a missing folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::WriteOwner));
    LogCapture log;
    EXPECT_TRUE(await(store.listMediaFiles(folder)).isEmpty());
    // Restored before the assertions, since a failing ASSERT leaves the test at once and the
    // temporary directory could then not be cleaned up.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("获取媒体文件列表失败：")));
}

// The two kinds of file are sorted by times of different precision. The photo written at
// 10:00:00.900 counts as 10:00:00.000, so the clip at 10:00:00.100 comes before it, although the
// photo is the later file on disk.
TEST_F(MediaStoreTest, VideosKeepMillisecondsPhotosWholeSecondsNewestFirst)
{
    writeFile(file("photo.png"), "p", at("2024-03-05T10:00:00.900"));
    writeFile(file("clip.mp4"), "v", at("2024-03-05T10:00:00.100"));
    // 1536 bytes, so that the size text has a fraction: 1536 / 1024 = 1.50 KB.
    writeFile(file("older.MOV"), QByteArray(1536, 'x'), at("2024-03-05T09:59:59.999"));
    writeFile(file("newest.jpg"), "n", at("2024-03-05T10:00:01.000"));

    const QList<AlbumModelPtr> records = await(store.loadAlbumModels(folder));
    ASSERT_EQ(namesOf(records), (QStringList{QStringLiteral("newest.jpg"), QStringLiteral("clip.mp4"),
                                             QStringLiteral("photo.png"), QStringLiteral("older.MOV")}));
    EXPECT_EQ(records[1]->createTime(), at("2024-03-05T10:00:00.100"));
    // The photo's .900 is cut off, not rounded up to 10:00:01.
    EXPECT_EQ(records[2]->createTime(), at("2024-03-05T10:00:00.000"));
    EXPECT_EQ(records[3]->createTime(), at("2024-03-05T09:59:59.999"));
    EXPECT_EQ(records[3]->fileType(), kVideoFileType);
    EXPECT_EQ(records[3]->fileSize(), QStringLiteral("1.50 KB"));
    EXPECT_EQ(records[2]->fileSize(), QStringLiteral("1 B"));
    EXPECT_EQ(records[2]->path(), file("photo.png"));
    // Loading leaves the duration text empty.
    EXPECT_TRUE(records[2]->videoDuration().isEmpty());

    // The newest by millisecond time; its record carries whole seconds even for a video.
    const AlbumModelPtr latest = await(store.findLatestMedia(folder));
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->name(), QStringLiteral("newest.jpg"));
    // Taking away the newest file each time shows which one findLatestMedia() ranks next.
    QFile::remove(file("newest.jpg"));
    const AlbumModelPtr video = await(store.findLatestMedia(folder));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->name(), QStringLiteral("photo.png")); // 10:00:00.900 beats the video's .100
    QFile::remove(file("photo.png"));
    const AlbumModelPtr clip = await(store.findLatestMedia(folder));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(clip->createTime(), at("2024-03-05T10:00:00.000"));
}

// The paths are listed first and read later, so a file can go in between. The store must then drop
// that one record and still return the others.
TEST_F(MediaStoreTest, FileVanishingBetweenListingAndReadingIsLeftOut)
{
    writeFile(file("a.png"), "a", at("2024-01-01T08:00:00"));
    writeFile(file("b.mp4"), "b", at("2024-01-01T09:00:00"));
    const QStringList files = await(store.listMediaFiles(folder));
    ASSERT_EQ(files.size(), 2);
    ASSERT_TRUE(QFile::remove(file("b.mp4")));

    LogCapture log;
    // Gets the list taken before the removal, which still names b.mp4.
    const QList<AlbumModelPtr> records = await(store.albumModelsFor(files));
    EXPECT_EQ(namesOf(records), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("创建 AlbumModel 失败: ") + file("b.mp4")
                                       + QStringLiteral(", 错误: No such file or directory")});
}

// Covers how records compare and the two forms they can be turned into.
TEST_F(MediaStoreTest, RecordsHaveIdentityTextAndMapForms)
{
    writeFile(file("clip.mov"), QByteArray(2048, 'x'), at("2024-02-29T23:59:58.250"));
    const QList<AlbumModelPtr> first = await(store.loadAlbumModels(folder));
    const QList<AlbumModelPtr> second = await(store.loadAlbumModels(folder));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // The pointers are compared, not the contents. Code that looks up a record in a list must
    // therefore use an object from that same load, as the two contains() checks show.
    EXPECT_NE(first[0], second[0]); // equal content, different records
    EXPECT_TRUE(first.contains(first[0]));
    EXPECT_FALSE(first.contains(second[0]));

    // The duration is empty but its label stays, and the time keeps its .250 because the record is
    // a video loaded through loadAlbumModels(). The size is 2048 / 1024 = 2.00 KB.
    EXPECT_EQ(first[0]->toString(), QStringLiteral("AlbumModel(path: ") + file("clip.mov")
                                        + QStringLiteral(", name: clip.mov, fileType: 2, fileSize: 2.00 KB, "
                                                         "videoDuration: , createTime: 2024-02-29 23:59:58.250)"));
    const QVariantMap map = first[0]->toMap();
    // QVariantMap sorts its keys, so the expected names are in alphabetical order.
    EXPECT_EQ(map.keys(), (QStringList{QStringLiteral("createTime"), QStringLiteral("fileSize"),
                                       QStringLiteral("fileType"), QStringLiteral("name"), QStringLiteral("path"),
                                       QStringLiteral("videoDuration")}));
    EXPECT_EQ(map.value(QStringLiteral("createTime")).toDateTime(), at("2024-02-29T23:59:58.250"));
    EXPECT_EQ(map.value(QStringLiteral("path")).toString(), file("clip.mov"));
}

// A file that is already gone makes the whole result false but does not stop the loop: the record
// after it is still deleted.
TEST_F(MediaStoreTest, DeleteFilesTriesEveryRecordAndReportsAMissingOne)
{
    const QString a = writeFile(file("a.png"), "a");
    const QString b = writeFile(file("b.png"), "b");
    const QString c = writeFile(file("c.mp4"), "c");
    const QList<AlbumModelPtr> records = await(store.loadAlbumModels(folder));
    ASSERT_EQ(records.size(), 3);
    // The records come back sorted by time, and the three files were written almost together.
    // Placing them by name at 0, 1 and 2 fixes the order of the log lines expected below.
    QList<AlbumModelPtr> byName(3);
    for (const auto &r : records)
        byName[r->name() == QStringLiteral("a.png") ? 0 : r->name() == QStringLiteral("b.png") ? 1 : 2] = r;
    // Removed without the store, so its record now points at nothing.
    ASSERT_TRUE(QFile::remove(b));

    LogCapture log;
    EXPECT_FALSE(await(store.deleteFiles(byName)));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("文件删除成功：") + a, QStringLiteral("文件不存在：") + b,
                                       QStringLiteral("文件删除成功：") + c}));
    // Nothing to delete counts as success.
    EXPECT_TRUE(await(store.deleteFiles({})));
}

// Only entries directly inside the media folder may be deleted. Paths elsewhere, paths that climb
// out and paths in a subfolder are refused before anything is touched.
TEST_F(MediaStoreTest, DeleteFileTouchesOnlyFilesOfTheMediaFolder)
{
    QTemporaryDir elsewhere;
    const QString outside = writeFile(elsewhere.filePath(QStringLiteral("keep.png")), "k");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString nested = writeFile(file("sub/inner.png"), "i");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("old.png")));
    // This path begins with the media folder's own text, yet "../" leads to the sibling temporary
    // directory. A plain prefix comparison would accept it.
    const QString climbing = folder + QStringLiteral("../") + QDir(elsewhere.path()).dirName() + QStringLiteral("/keep.png");
    // A link inside the folder is removed itself; what it points at stays.
    ASSERT_TRUE(QFile::link(outside, file("link.png")));

    // The directory old.png lies in the right folder but is no file, so it is logged as not
    // existing and not as outside the folder.
    const struct {
        QString path;
        bool deleted;
        QString log;
    } cases[] = {
        {outside, false, QStringLiteral("删除文件失败：not a file of the media folder: ") + outside},
        {climbing, false, QStringLiteral("删除文件失败：not a file of the media folder: ") + climbing},
        {nested, false, QStringLiteral("删除文件失败：not a file of the media folder: ") + nested},
        {file("old.png"), false, QStringLiteral("文件不存在：") + file("old.png")},
        {file("link.png"), true, QStringLiteral("文件删除成功：") + file("link.png")},
    };
    for (const auto &c : cases) {
        // A new capture for each case, so exactly one line is expected every time.
        LogCapture log;
        EXPECT_EQ(await(store.deleteFile(c.path)), c.deleted) << c.path.toStdString();
        EXPECT_EQ(log.lines(), QStringList{c.log});
    }
    // Checked after the link to this file has been deleted, so it also shows that the deletion did
    // not follow the link.
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_TRUE(QFileInfo(file("old.png")).isDir());
    // isSymLink() looks at the link itself, not at what it leads to.
    EXPECT_FALSE(QFileInfo(file("link.png")).isSymLink());
}

// Deleting a capture removes its thumbnails from the cache that file managers share:
// every size, and the failure entries; other files' thumbnails stay.
TEST_F(MediaStoreTest, DeletingACaptureRemovesItsThumbnails)
{
    QTemporaryDir cacheHome;
    // A null value means the variable was not set at all, an empty one that it was set to nothing.
    // The end of the test needs that difference to restore it correctly.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    // Set before thumbnailCacheDir() is asked, so that the cache path is worked out with the
    // temporary folder in place.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    const QString photo = writeFile(file("Photo_1.png"), "p");
    const QString kept = writeFile(file("Photo_2.png"), "k");
    const QString cache = thumbnailCacheDir();
    // One file has the same entry name in every subfolder, derived from its URI. That gives six
    // paths for each photo: four sizes and the failure folders of two different programs.
    auto entriesFor = [&cache](const QString &path) {
        const QString name = thumbnailFileName(thumbnailUri(path));
        QStringList paths;
        for (const char *sub : {"normal", "large", "x-large", "xx-large", "fail/vidora-1.0", "fail/other-viewer"})
            paths << cache + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + name;
        return paths;
    };
    // Twelve entries are made up front, six for the photo to be deleted and six that have to
    // survive.
    for (const QString &entry : entriesFor(photo) + entriesFor(kept)) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
        writeFile(entry, "png");
    }

    EXPECT_TRUE(await(store.deleteFile(photo)));
    for (const QString &entry : entriesFor(photo))
        EXPECT_FALSE(QFileInfo::exists(entry)) << entry.toStdString();
    for (const QString &entry : entriesFor(kept))
        EXPECT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
    // Later tests in the same process see this variable too, so it goes back to what it was.
    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
}

// The answer depends on the revealer's error text alone. The file a.png is never created here, and
// the first request still succeeds.
TEST_F(MediaStoreTest, RevealAnswersWhetherTheRequestWasMade)
{
    QStringList revealed;
    store.setFileRevealer(std::make_unique<FakeRevealer>(QString(), &revealed));
    EXPECT_TRUE(await(store.revealInFileManager(file("a.png"))));
    EXPECT_EQ(revealed, QStringList{file("a.png")});

    // Setting a second revealer replaces the first. Both write to the same list in the test.
    store.setFileRevealer(std::make_unique<FakeRevealer>(QStringLiteral("no such program"), &revealed));
    LogCapture log;
    EXPECT_FALSE(await(store.revealInFileManager(file("a.png"))));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("revealInFileManager error: no such program")});
}

// Exports report through the global overlay service, so it has to be set before exportWith() is
// called.
class ExportTest : public MediaStoreTest
{
protected:
    ExportTest()
    {
        OverlayService::setInstance(&overlay);
        // Keeps every change of the loading display in order, so a test can tell one long phase
        // from several short ones.
        QObject::connect(&overlay, &OverlayService::loadingChanged,
                         [this] { loadingStates.append(overlay.loadingVisible()); });
        // Each source has its own content, so a copy that ends up under the wrong name would show.
        sources = {writeFile(file("a.png"), "first"), writeFile(file("b.mp4"), "second"),
                   writeFile(file("c.jpg"), "third")};
    }
    // Runs before the overlay member is destroyed, so the global pointer never outlives the
    // object.
    ~ExportTest() override { OverlayService::setInstance(nullptr); }

    // Returns once the export has ended. Each call installs a new picker, while pickerCalls keeps
    // counting across them.
    void exportWith(std::optional<QString> answer)
    {
        store.setFolderPicker(std::make_unique<FakePicker>(std::move(answer), &pickerCalls));
        awaitVoid(store.exportToFolder(sources));
    }

    OverlayService overlay;
    QList<bool> loadingStates;
    QStringList sources;
    int pickerCalls = 0;
};

// Hidden entries are included so that a leftover temporary file would not go unnoticed. The names
// are sorted for direct comparison.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The marker tells a file that cannot be opened from one that is empty.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(ExportTest, CopiesEveryFileReplacingOlderOnes)
{
    QTemporaryDir target;
    // Longer than the new content, so a copy that overwrote without truncating would leave a tail
    // behind "second".
    writeFile(target.filePath(QStringLiteral("b.mp4")), "an older, longer file under the same name");
    exportWith(target.path());
    EXPECT_EQ(entriesOf(target.path()),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.mp4"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("a.png"))), "first");
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("b.mp4"))), "second");
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("c.jpg"))), "third");
    // The loading display goes on once and off once for the whole export, not once per file.
    EXPECT_EQ(loadingStates, (QList<bool>{true, false}));
    EXPECT_EQ(overlay.notifications()->texts(), QStringList{translate(LanguageIntl::success)});

    // Exporting into the media folder itself leaves the files as they are.
    exportWith(folder);
    // Each target was its own source here. Opening it for writing before reading would have
    // emptied it.
    EXPECT_EQ(contentOf(sources[1]), "second");
    EXPECT_EQ(overlay.notifications()->texts().last(), translate(LanguageIntl::success));
}

TEST_F(ExportTest, StopsAtAFailingSecondCopyKeepingTheFirst)
{
    // SOURCE is the second source, TARGET its target.
    const struct {
        const char *what;
        std::function<void(const QString &source, const QString &target)> breakSecond;
        // SOURCE and TARGET are filled in later, because the temporary paths are not known until
        // the case runs.
        QString error;
        // In the second case the b.mp4 left behind is the folder that was in the way, not a copy.
        QStringList left;
    } cases[] = {
        {"source gone", [](const QString &source, const QString &) { QFile::remove(source); },
         QStringLiteral("Cannot open SOURCE: No such file or directory"), {QStringLiteral("a.png")}},
        {"folder in the way", [](const QString &, const QString &target) { QDir().mkdir(target); },
         QStringLiteral("Cannot write TARGET: Is a directory"),
         {QStringLiteral("a.png"), QStringLiteral("b.mp4")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        const QString secondTarget = target.filePath(QStringLiteral("b.mp4"));
        // Written again for every case, because the first one removes it.
        sources[1] = writeFile(file("b.mp4"), "second");
        c.breakSecond(sources[1], secondTarget);
        // The overlay and its notices live through all cases, so the states are cleared and the
        // notices counted from here.
        loadingStates.clear();
        const int before = overlay.notifications()->rowCount();

        exportWith(target.path());
        // The first copy stays, the third is never tried, nothing half-written is left.
        EXPECT_EQ(entriesOf(target.path()), c.left);
        EXPECT_EQ(contentOf(target.filePath(QStringLiteral("a.png"))), "first");
        // Holds in both cases: the target is either absent or still a folder.
        EXPECT_FALSE(QFileInfo(secondTarget).isFile());
        EXPECT_EQ(loadingStates, (QList<bool>{true, false}));
        const QStringList texts = overlay.notifications()->texts();
        // One failure gives one notice, with no success notice beside it.
        ASSERT_EQ(texts.size(), before + 1);
        QString error = c.error;
        error.replace(QStringLiteral("SOURCE"), sources[1]).replace(QStringLiteral("TARGET"), secondTarget);
        EXPECT_EQ(texts.last(), translate(LanguageIntl::fail) + error);
    }
}

// A link in the chosen folder under an exported file's name is replaced by the copy;
// whatever it points at, anywhere on the disk, is left as it was, and a dangling link
// makes no file appear where it points.
TEST_F(ExportTest, ALinkUnderTheNameIsReplacedNotWrittenThrough)
{
    QTemporaryDir elsewhere;
    const struct {
        const char *what;
        QString pointsAt;
        QByteArray before; // what is there before the export; empty: nothing
    } cases[] = {
        {"a file elsewhere", elsewhere.filePath(QStringLiteral("precious.mp4")), "not to be overwritten"},
        {"nothing (dangling)", elsewhere.filePath(QStringLiteral("planted.mp4")), {}},
        {"the source itself", sources[1], "second"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        // The source already has its content from the fixture. Only the other existing target has
        // to be created.
        if (!c.before.isEmpty() && c.pointsAt != sources[1])
            writeFile(c.pointsAt, c.before);
        const QString name = target.filePath(QStringLiteral("b.mp4"));
        // Linking works for a missing target too, which gives the dangling case. In the last case,
        // writing through the link would destroy the very file being copied.
        ASSERT_TRUE(QFile::link(c.pointsAt, name));

        exportWith(target.path());
        EXPECT_EQ(overlay.notifications()->texts().last(), translate(LanguageIntl::success));
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(contentOf(name), "second");
        // For the dangling link, a file at that place would mean the copy had gone through the
        // link.
        if (c.before.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(c.pointsAt));
        else
            EXPECT_EQ(contentOf(c.pointsAt), c.before);
        EXPECT_EQ(entriesOf(target.path()),
                  (QStringList{QStringLiteral("a.png"), QStringLiteral("b.mp4"), QStringLiteral("c.jpg")}));
        QFile::remove(elsewhere.filePath(QStringLiteral("precious.mp4")));
    }
}

// The picker is asked once. After that neither the loading display nor a notice may appear.
TEST_F(ExportTest, CancelledPickerDoesNothing)
{
    exportWith(std::nullopt);
    EXPECT_EQ(pickerCalls, 1);
    EXPECT_TRUE(loadingStates.isEmpty());
    EXPECT_EQ(overlay.notifications()->rowCount(), 0);
}
