// Thumbnails: the shared cache's names, keys and freshness rules; photos and video frames
// made from real files; and the image provider's thread pool, cancellation and cache use.
#include "event_loop.h"
#include "thumbnail_files.h"

#include "media/thumbnail_cache.h"
#include "media/thumbnail_maker.h"
#include "media/thumbnail_provider.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QQmlEngine>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sys/stat.h>

using namespace vidora;
using vidora::test::near;
using vidora::test::spinUntil;
using vidora::test::ThumbnailFiles;

namespace {

// Each test gets a cache of its own.
class ThumbnailTest : public ::testing::Test
{
protected:
    // Points the cache at a temporary folder, so tests neither read nor change the user's own
    // thumbnails. The old value is read before it is overwritten, for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(cacheHome.isValid());
        ASSERT_TRUE(sources.isValid());
        saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    }
    // A variable that was unset comes back as an empty one, which the cache code treats as the
    // default under the home folder.
    void TearDown() override { qputenv("XDG_CACHE_HOME", saved); }

    // Writes a file to make a thumbnail of. Its bytes are no real picture: with the fake makers
    // just its path, modification time and size matter. The file is closed, and so flushed, on
    // return.
    QString source(const QString &name, const QByteArray &bytes = "content")
    {
        const QString path = sources.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Gives the file a fixed time in whole seconds, the unit in which the cache keeps it, so that
    // no check depends on the clock. An assertion that fails here leaves this helper but not the
    // test that called it.
    static void setMTime(const QString &path, qint64 seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
    }
    // Lists what the cache holds as paths relative to its root, folder by folder in the order
    // below. Hidden files are included so that a temporary file left behind would show, and a
    // folder that does not exist adds nothing.
    QStringList cacheFiles() const
    {
        QStringList files;
        const QDir root(cacheHome.path());
        for (const char *dir : {"thumbnails/normal", "thumbnails/large", "thumbnails/x-large", "thumbnails/xx-large",
                                "thumbnails/fail/vidora-1.0"}) {
            for (const QString &name : QDir(root.filePath(dir)).entryList(QDir::Files | QDir::Hidden))
                files << QString::fromLatin1(dir) + QLatin1Char('/') + name;
        }
        return files;
    }

    // The sources lie outside the cache because files inside it are treated differently: their
    // thumbnails are not stored.
    QTemporaryDir cacheHome;
    QTemporaryDir sources;
    QByteArray saved;
};

// A maker that counts its calls and answers a 40 x 30 grey image, or nothing.
struct CountingMaker
{
    // Shared, so that the test sees the calls counted by every copy of the maker, and atomic
    // because the provider runs makers on its own threads.
    std::shared_ptr<std::atomic_int> calls = std::make_shared<std::atomic_int>(0);
    bool fails = false;
    ThumbnailMaker maker() const
    {
        // Copies fails as it stands now, so the flag has to be set before maker() is called.
        return [calls = calls, fails = fails](const QString &, int, const ThumbnailCancelled &) {
            ++*calls;
            // A null image is how a maker says that it could not make a picture.
            if (fails)
                return QImage();
            // The size ignores the requested edge. A 40 x 30 answer therefore shows that this
            // maker made the picture, where a real one would give 256 x 192.
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::gray);
            return image;
        };
    }
};

// The tEXt chunks of a PNG file, in order, up to its first image data.
QList<QPair<QByteArray, QByteArray>> textChunksBeforeImageData(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray png = f.readAll();
    QList<QPair<QByteArray, QByteArray>> chunks;
    // The walk starts after the 8-byte PNG signature. A chunk is a 4-byte length, a 4-byte type,
    // the data and a 4-byte checksum, so the next one lies 12 + length further on: the header
    // chunk with its 13 bytes at 8 leads to 33.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // Text after the image data is left out on purpose of the comparison: keys stored there
        // would be missing from the result and fail the test.
        if (type == "IDAT")
            break;
        if (type == "tEXt") {
            const QByteArray data = png.mid(at + 8, length);
            // A text chunk holds its key, a zero byte and the value.
            const qsizetype zero = data.indexOf('\0');
            chunks.append({data.left(zero), data.mid(zero + 1)});
        }
        at += 12 + length;
    }
    return chunks;
}

// Answers the permission bits alone, without the file type, or -1 where the path cannot be
// examined, which equals no expected mode.
int modeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(ThumbnailNames, UriAndFileNameAsTheFileManagersMakeThem)
{
    struct Case
    {
        const char *path;
        const char *uri;
    };
    // The file name is a hash of the URI, so each escaped character counts: a different spelling
    // would give another name, and programs would no longer find each other's thumbnails. A "%"
    // becomes %25, the two UTF-8 bytes of "é" are escaped one by one, and "x/.." is resolved
    // first.
    const Case cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/tmp/a b/c#1%.png", "file:///tmp/a%20b/c%231%25.png"},
        {"/tmp/q?;[1].mp4", "file:///tmp/q%3F%3B%5B1%5D.mp4"},
        {"/tmp/\xc3\xa9.png", "file:///tmp/%C3%A9.png"},
        {"/tmp/x/../y.png", "file:///tmp/y.png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(thumbnailUri(QString::fromUtf8(c.path)), QString::fromLatin1(c.uri)) << c.path;
    // The MD5 of the URI, in lower-case hex.
    EXPECT_EQ(thumbnailFileName(QStringLiteral("file:///home/jens/photos/me.png")),
              QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
}

TEST(ThumbnailNames, SizeClassCoversTheRequest)
{
    struct Case
    {
        QSize requested; // device pixels
        ThumbnailSize expected;
    };
    // The longer edge decides: 129 x 10 no longer fits in 128 and takes the 256 class. Requests
    // beyond 1024 stay in the biggest class, and an empty or invalid size takes the large one.
    const Case cases[] = {
        {{128, 128}, ThumbnailSize::Normal},   {{100, 75}, ThumbnailSize::Normal},
        {{129, 10}, ThumbnailSize::Large},     {{10, 129}, ThumbnailSize::Large},
        {{256, 256}, ThumbnailSize::Large},    {{257, 193}, ThumbnailSize::XLarge},
        {{336, 252}, ThumbnailSize::XLarge},   {{512, 384}, ThumbnailSize::XLarge},
        {{513, 1}, ThumbnailSize::XXLarge},    {{600, 450}, ThumbnailSize::XXLarge},
        {{1024, 1024}, ThumbnailSize::XXLarge}, {{1200, 900}, ThumbnailSize::XXLarge},
        {{0, 0}, ThumbnailSize::Large},        {{-1, -1}, ThumbnailSize::Large},
    };
    for (const Case &c : cases)
        EXPECT_EQ(thumbnailSizeFor(c.requested), c.expected) << c.requested.width() << "x" << c.requested.height();
    struct Class
    {
        ThumbnailSize size;
        int edge;
        const char *folder;
    };
    const Class classes[] = {
        {ThumbnailSize::Normal, 128, "normal"},
        {ThumbnailSize::Large, 256, "large"},
        {ThumbnailSize::XLarge, 512, "x-large"},
        {ThumbnailSize::XXLarge, 1024, "xx-large"},
    };
    // The folder names are part of the layout shared with other programs, so renaming one would
    // split the cache.
    for (const Class &c : classes) {
        EXPECT_EQ(thumbnailEdge(c.size), c.edge);
        EXPECT_EQ(thumbnailFolder(c.size), QLatin1String(c.folder));
    }
}

TEST(ThumbnailNames, CacheFolderFromXdgCacheHomeOrHome)
{
    // This test does not use the fixture, so it keeps and puts back the variable itself.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    const QString name = thumbnailFileName(QStringLiteral("file:///a.png"));
    struct Case
    {
        QByteArray env;
        QString root;
    };
    // A trailing slash must not double in the paths. An empty or relative value is ignored in
    // favour of the home folder, so the cache does not depend on the working directory.
    const Case cases[] = {
        {"/x/cache", "/x/cache/thumbnails"},
        {"/x/cache/", "/x/cache/thumbnails"},
        {"", QDir::homePath() + "/.cache/thumbnails"},
        {"relative/cache", QDir::homePath() + "/.cache/thumbnails"},
    };
    for (const Case &c : cases) {
        qputenv("XDG_CACHE_HOME", c.env);
        EXPECT_EQ(thumbnailCacheDir(), c.root) << c.env.constData();
        EXPECT_EQ(thumbnailPath(QStringLiteral("file:///a.png"), ThumbnailSize::Normal), c.root + "/normal/" + name);
        EXPECT_EQ(thumbnailPath(QStringLiteral("file:///a.png"), ThumbnailSize::Large), c.root + "/large/" + name);
        EXPECT_EQ(thumbnailPath(QStringLiteral("file:///a.png"), ThumbnailSize::XLarge), c.root + "/x-large/" + name);
        EXPECT_EQ(thumbnailPath(QStringLiteral("file:///a.png"), ThumbnailSize::XXLarge),
                  c.root + "/xx-large/" + name);
        EXPECT_EQ(failedThumbnailPath(QStringLiteral("file:///a.png")), c.root + "/fail/vidora-1.0/" + name);
    }
    qputenv("XDG_CACHE_HOME", saved);
}

TEST_F(ThumbnailTest, StoredThumbnailCarriesTheKeysAsTextChunksAndIsPrivate)
{
    // The 1234 bytes and the fixed time come back below as the Thumb::Size and Thumb::MTime keys.
    const QString file = source(QStringLiteral("photo.png"), QByteArray(1234, 'x'));
    setMTime(file, 1700000000);
    const Thumbnail made = loadThumbnail(file, ThumbnailSize::Large, CountingMaker{}.maker());
    ASSERT_EQ(made.origin, ThumbnailOrigin::Made);

    const QString uri = thumbnailUri(file);
    const QString stored = thumbnailPath(uri, ThumbnailSize::Large);
    // A list and not a map, so the order of the chunks is compared as well.
    const QList<QPair<QByteArray, QByteArray>> expected{{"Thumb::URI", uri.toUtf8()},
                                                        {"Thumb::MTime", "1700000000"},
                                                        {"Thumb::Size", "1234"},
                                                        {"Software", "Vidora"}};
    EXPECT_EQ(textChunksBeforeImageData(stored), expected);
    EXPECT_EQ(QImage(stored).size(), QSize(40, 30));
    // Thumbnails show the content of private files, so the owner alone may read them; the folders
    // made on the way are closed to others too.
    EXPECT_EQ(modeOf(stored), 0600);
    for (const char *dir : {"thumbnails", "thumbnails/large"})
        EXPECT_EQ(modeOf(cacheHome.filePath(QString::fromLatin1(dir))), 0700) << dir;
    // No temporary file is left beside it.
    EXPECT_EQ(cacheFiles(), QStringList{"thumbnails/large/" + thumbnailFileName(uri)});
}

TEST_F(ThumbnailTest, AThumbnailCountsOnlyWhileUriMTimeAndSizeMatch)
{
    // The length of this URI matters to the case further down where Qt's writer compresses long
    // texts; a short one would no longer cover that.
    const ThumbnailKeys keys{QStringLiteral("file:///media/someone/Pictures/holiday/a.png"), 1700000000, 500};
    // The name comes from this URI in all cases. In the hash collision case the file thus lies
    // under one URI's name while its key holds another.
    const QString file = thumbnailPath(keys.uri, ThumbnailSize::Normal);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    struct Case
    {
        const char *name;
        ThumbnailKeys written;
        bool matches;
    };
    // The times must be equal. A thumbnail with a newer time is refused too, as a file replaced by
    // an older copy has also changed.
    const Case cases[] = {
        {"same", keys, true},
        {"older mtime", {keys.uri, keys.mtime - 1, keys.size}, false},
        {"newer mtime", {keys.uri, keys.mtime + 1, keys.size}, false},
        {"other size", {keys.uri, keys.mtime, keys.size + 1}, false},
        {"other uri (hash collision)", {QStringLiteral("file:///m/b.png"), keys.mtime, keys.size}, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeThumbnailFile(file, thumbnailPng(image, c.written)));
        EXPECT_EQ(thumbnailMatches(file, keys), c.matches) << c.name;
    }
    // Another program's thumbnail without Thumb::Size still counts when URI and MTime match
    // (Qt's writer stores the long URI as a compressed zTXt chunk).
    QImage foreign = image;
    foreign.setText(QStringLiteral("Thumb::URI"), keys.uri);
    foreign.setText(QStringLiteral("Thumb::MTime"), QString::number(keys.mtime));
    ASSERT_TRUE(foreign.save(file, "png"));
    EXPECT_TRUE(thumbnailMatches(file, keys));
    // Not a PNG at all.
    ASSERT_TRUE(writeThumbnailFile(file, "garbage"));
    EXPECT_FALSE(thumbnailMatches(file, keys));
}

TEST_F(ThumbnailTest, SecondRequestComesFromTheCacheAndAChangedFileGetsANewOne)
{
    const QString file = source(QStringLiteral("photo.png"));
    setMTime(file, 1700000000);
    CountingMaker counting;
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, counting.maker()).origin, ThumbnailOrigin::Made);
    const QString stored = thumbnailPath(thumbnailUri(file), ThumbnailSize::Normal);
    setMTime(stored, 1600000000); // so that a rewrite would show even within one second

    const Thumbnail again = loadThumbnail(file, ThumbnailSize::Normal, counting.maker());
    EXPECT_EQ(again.origin, ThumbnailOrigin::Cache);
    EXPECT_EQ(again.image.size(), QSize(40, 30));
    EXPECT_EQ(*counting.calls, 1);
    // The time set above is still there, so the answer from the cache did not rewrite the file.
    EXPECT_EQ(QFileInfo(stored).lastModified().toSecsSinceEpoch(), 1600000000);
    // The other size class is a thumbnail of its own.
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Large, counting.maker()).origin, ThumbnailOrigin::Made);
    EXPECT_EQ(*counting.calls, 2);

    // The large thumbnail stored above is outdated by this as well; otherwise it could serve the
    // normal request.
    setMTime(file, 1700000060);
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, counting.maker()).origin, ThumbnailOrigin::Made);
    EXPECT_EQ(*counting.calls, 3);
    // The file name depends on the URI alone, so the new thumbnail replaces the old one at the
    // same path.
    EXPECT_EQ(pngTextChunks(stored).value("Thumb::MTime"), "1700000060");
    EXPECT_NE(QFileInfo(stored).lastModified().toSecsSinceEpoch(), 1600000000);
}

// A maker that counts its calls and answers a 4:3 picture as big as the class allows.
struct SizedMaker
{
    std::shared_ptr<std::atomic_int> calls = std::make_shared<std::atomic_int>(0);
    ThumbnailMaker maker() const
    {
        return [calls = calls](const QString &, int edge, const ThumbnailCancelled &) {
            ++*calls;
            // The picture's size tells which class it was made for: 256 x 192 for large, 512 x 384
            // for extra large.
            QImage image(edge, edge * 3 / 4, QImage::Format_RGB32);
            image.fill(Qt::gray);
            return image;
        };
    }
};

TEST_F(ThumbnailTest, ABiggerStoredSizeServesSmallerRequestsAndTheBiggestSmallerOneStandsIn)
{
    const QString file = source(QStringLiteral("photo.png"));
    setMTime(file, 1700000000);
    SizedMaker sized;
    // Nothing stored: no stand-in, and none is made for it.
    EXPECT_EQ(cachedThumbnailBelow(file, ThumbnailSize::XXLarge).origin, ThumbnailOrigin::Missing);
    EXPECT_TRUE(cacheFiles().isEmpty());

    ASSERT_EQ(loadThumbnail(file, ThumbnailSize::Large, sized.maker()).origin, ThumbnailOrigin::Made);
    const Thumbnail standIn = cachedThumbnailBelow(file, ThumbnailSize::XLarge);
    EXPECT_EQ(standIn.origin, ThumbnailOrigin::Cache);
    EXPECT_EQ(standIn.image.size(), QSize(256, 192));
    // "Below" is strict: the large thumbnail does not stand in for its own class, and no normal
    // one is stored.
    EXPECT_EQ(cachedThumbnailBelow(file, ThumbnailSize::Large).origin, ThumbnailOrigin::Missing);

    // The large one answers a normal request, scaled down, and nothing more is stored.
    const Thumbnail normal = loadThumbnail(file, ThumbnailSize::Normal, sized.maker());
    EXPECT_EQ(normal.origin, ThumbnailOrigin::Cache);
    EXPECT_EQ(normal.image.size(), QSize(128, 96));
    EXPECT_EQ(*sized.calls, 1);
    EXPECT_EQ(cacheFiles().size(), 1);

    // Bigger than any stored: made in its own class; the biggest below it stands in.
    const Thumbnail xlarge = loadThumbnail(file, ThumbnailSize::XLarge, sized.maker());
    EXPECT_EQ(xlarge.origin, ThumbnailOrigin::Made);
    EXPECT_EQ(xlarge.image.size(), QSize(512, 384));
    EXPECT_TRUE(QFile::exists(thumbnailPath(thumbnailUri(file), ThumbnailSize::XLarge)));
    // Both 256 and 512 are stored by now, and the bigger one wins.
    EXPECT_EQ(cachedThumbnailBelow(file, ThumbnailSize::XXLarge).image.size(), QSize(512, 384));

    // Outdated thumbnails serve nothing once the file changed.
    setMTime(file, 1700000100);
    EXPECT_EQ(cachedThumbnailBelow(file, ThumbnailSize::XXLarge).origin, ThumbnailOrigin::Missing);
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, sized.maker()).origin, ThumbnailOrigin::Made);
    EXPECT_EQ(*sized.calls, 3);
    EXPECT_EQ(cachedThumbnailBelow(sources.filePath("none.png"), ThumbnailSize::XXLarge).origin,
              ThumbnailOrigin::Missing);
}

TEST_F(ThumbnailTest, AFailureIsRememberedUntilTheFileChanges)
{
    const QString file = source(QStringLiteral("broken.png"));
    setMTime(file, 1700000000);
    CountingMaker failing{.fails = true};
    // Failed means that the maker ran and gave nothing; FailedBefore below means that it was not
    // asked.
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, failing.maker()).origin, ThumbnailOrigin::Failed);
    // There is one failure entry for the file and not one for each size, which is why the large
    // request below is refused too.
    const QString failure = failedThumbnailPath(thumbnailUri(file));
    EXPECT_EQ(cacheFiles(), QStringList{"thumbnails/fail/vidora-1.0/" + thumbnailFileName(thumbnailUri(file))});
    EXPECT_EQ(pngTextChunks(failure).value("Thumb::MTime"), "1700000000");
    EXPECT_EQ(modeOf(failure), 0600);

    // Neither size class tries it again.
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, failing.maker()).origin, ThumbnailOrigin::FailedBefore);
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Large, failing.maker()).origin, ThumbnailOrigin::FailedBefore);
    EXPECT_EQ(*failing.calls, 1);

    // Mended (a new modification time): made again.
    setMTime(file, 1700000001);
    CountingMaker working;
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, working.maker()).origin, ThumbnailOrigin::Made);
    EXPECT_EQ(*working.calls, 1);
}

TEST_F(ThumbnailTest, NothingIsStoredForFilesInsideTheCacheMissingFilesOrCancelledWork)
{
    // A thumbnail shown as a file of its own is not thumbnailed into the cache.
    ASSERT_TRUE(QDir().mkpath(cacheHome.filePath("thumbnails/large")));
    // A file placed in the cache by hand. It stays the sole entry through the whole test, so
    // anything else listed was stored by the code.
    const QString inside = cacheHome.filePath("thumbnails/large/0123.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(inside));
    CountingMaker counting;
    // The caller still gets its picture; it is just not kept.
    EXPECT_EQ(loadThumbnail(inside, ThumbnailSize::Normal, counting.maker()).origin, ThumbnailOrigin::Made);
    CountingMaker failing{.fails = true};
    // Asked about the same file as before, the result is the maker's own failure, and that is not
    // recorded either.
    EXPECT_EQ(loadThumbnail(inside, ThumbnailSize::Normal, failing.maker()).origin, ThumbnailOrigin::Failed);
    EXPECT_EQ(cacheFiles(), QStringList{"thumbnails/large/0123.png"});

    EXPECT_EQ(loadThumbnail(sources.filePath("none.png"), ThumbnailSize::Normal, counting.maker()).origin,
              ThumbnailOrigin::Missing);
    // The count stays at 1: for a missing file the maker is not called.
    EXPECT_EQ(*counting.calls, 1);

    // Work abandoned half-way says nothing about the file: no failure entry.
    const QString file = source(QStringLiteral("video.mp4"));
    bool cancelled = false;
    // The flag turns while the maker runs, so the work begins normally and the cancellation is
    // found afterwards. The null image must then be read as given up and not as a failure, or the
    // video would be refused until it changes.
    const ThumbnailMaker abandoned = [&cancelled](const QString &, int, const ThumbnailCancelled &) {
        cancelled = true;
        return QImage();
    };
    EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, abandoned, [&cancelled] { return cancelled; }).origin,
              ThumbnailOrigin::Cancelled);
    EXPECT_EQ(cacheFiles(), QStringList{"thumbnails/large/0123.png"});
}

// A file deleted while its thumbnail is being made leaves nothing in the cache: neither
// the thumbnail made from what was read nor a failure entry.
TEST_F(ThumbnailTest, NothingIsStoredForAFileDeletedWhileItsThumbnailIsMade)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the maker fails" : "the maker answers a picture");
        const QString file = source(QStringLiteral("gone.png"));
        // Removing the file inside the maker puts the deletion between the first look at the file
        // and the storing of the result, so the code has to look at it again before it stores.
        const ThumbnailMaker deleting = [fails](const QString &path, int, const ThumbnailCancelled &) {
            QFile::remove(path);
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::gray);
            return fails ? QImage() : image;
        };
        // A missing file outweighs what the maker answered, be it a picture or nothing.
        EXPECT_EQ(loadThumbnail(file, ThumbnailSize::Normal, deleting).origin, ThumbnailOrigin::Missing);
        EXPECT_EQ(cacheFiles(), QStringList());
    }
}

// Real files through the real makers.
class ThumbnailMakers : public ThumbnailTest
{
protected:
    void SetUp() override
    {
        // The base must run first, as it sets up the cache folder; this override replaces it and
        // does not add to it.
        ThumbnailTest::SetUp();
        ASSERT_TRUE(files().error.isEmpty()) << files().error.toStdString();
    }
    // The files are made on first use and shared by all tests of the program, so no test may
    // change them. The cache, by contrast, is new for each test.
    static const ThumbnailFiles &files() { return ThumbnailFiles::get(); }
};

TEST_F(ThumbnailMakers, GoodFilesGiveTheirPictureAndBrokenOnesNothing)
{
    const QColor orange(255, 128, 0);
    struct Case
    {
        const char *name;
        QString path;
        int edge;
        QSize size;  // empty: no picture
        QColor color; // at the centre
    };
    // Sizes keep the shape within the edge: 400 x 300 in 128 gives 128 x 96. The wide pixels are
    // shown as 427 x 240, so the height is 128 x 240 / 427, about 72. The clip needs decoding from
    // its first picture on: stopping at the keyframe would give red.
    const Case cases[] = {
        {"photo, normal", files().photo, 128, {128, 96}, orange},
        {"photo, large", files().photo, 256, {256, 192}, orange},
        {"small photo kept small", files().smallPhoto, 256, {64, 48}, orange},
        // The frame at 1 s: blue, while the stream starts red with its only keyframe.
        {"video, frame at 1 s", files().clip, 128, {128, 96}, Qt::blue},
        {"video, large", files().clip, 256, {256, 192}, Qt::blue},
        {"video shorter than 1 s: first frame", files().shortClip, 128, {128, 96}, QColor(0, 128, 0)},
        {"video with wide pixels: shown size", files().widePixels, 128, {128, 72}, Qt::blue},
        {"random bytes as .mp4", files().brokenVideo, 128, {}, {}},
        {"a cut-off .mp4", files().cutVideo, 128, {}, {}},
        {"text as .png", files().brokenPhoto, 128, {}, {}},
    };
    for (const Case &c : cases) {
        const QImage image = makeMediaThumbnail(c.path, c.edge, {}).image;
        EXPECT_EQ(image.isNull(), c.size.isEmpty()) << c.name;
        // Checking both sides leaves a wrong kind of answer to the expectation above and keeps the
        // colour check away from a null image.
        if (!image.isNull() && !c.size.isEmpty()) {
            EXPECT_EQ(image.size(), c.size) << c.name;
            EXPECT_TRUE(near(image.pixelColor(image.width() / 2, image.height() / 2), c.color))
                << c.name << ": " << image.pixelColor(image.width() / 2, image.height() / 2).name().toStdString();
        }
    }
}

TEST_F(ThumbnailMakers, AVideoGivesUpWhenCancelled)
{
    int asked = 0;
    // The check answers no the first time and yes from the second on, so the video is given up
    // during the work and not before it starts.
    const QImage image = makeVideoThumbnail(files().clip, 128, [&asked] { return ++asked > 1; }).image;
    EXPECT_TRUE(image.isNull());
    EXPECT_GT(asked, 1);
}

// A video that takes longer than it is given (a busy machine, a long 4K file) is not a
// failure: nothing is stored, and the next request makes the thumbnail.
TEST_F(ThumbnailMakers, AVideoThatTimesOutIsNotAFailure)
{
    // The last argument is the time allowed; with 0 the maker runs out of time.
    const ThumbnailMaker outOfTime = [](const QString &path, int edge, const ThumbnailCancelled &cancelled) {
        return makeVideoThumbnail(path, edge, cancelled, 0);
    };
    // Says just what the result must not be; the checks that follow carry the rule that nothing is
    // stored.
    EXPECT_NE(loadThumbnail(files().clip, ThumbnailSize::Normal, outOfTime).origin, ThumbnailOrigin::Failed);
    EXPECT_EQ(cacheFiles(), QStringList());
    // A failure entry would give FailedBefore here, and the video would have no thumbnail until it
    // changed.
    EXPECT_EQ(loadThumbnail(files().clip, ThumbnailSize::Normal, &makeMediaThumbnail).origin, ThumbnailOrigin::Made);
}

// The provider answers one request; the response is kept until finished.
struct Answer
{
    bool finished = false;
    QImage image;
    QString error;
};

// Makes one request as the engine would and waits for it, at most 30 s. After a timeout finished
// stays false, which tells it apart from a request that ended with an error.
Answer request(ThumbnailProvider &provider, const QString &path, QSize size = {256, 256})
{
    // The path is percent-encoded as in an image URL, so a name holding "#" or a literal "%41" has
    // to come back unchanged. The caller owns the response and deletes it on return.
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(QString::fromUtf8(QUrl::toPercentEncoding(path)), size));
    Answer answer;
    // The connection is made after the request, so the response may not report finished before
    // control has returned here, not even for an answer that is ready at once.
    QObject::connect(response.get(), &QQuickImageResponse::finished, [&answer] { answer.finished = true; });
    spinUntil([&answer] { return answer.finished; }, 30000);
    answer.error = response->errorString();
    // A request without a picture has no texture factory, and the image then stays null. The
    // factory belongs to the caller as well.
    if (std::unique_ptr<QQuickTextureFactory> factory{response->textureFactory()})
        answer.image = factory->image();
    return answer;
}

TEST_F(ThumbnailMakers, ASecondRunOfTheProviderAnswersFromTheCache)
{
    const QStringList good{files().photo, files().clip, files().shortClip, files().oddName};
    const QStringList bad{files().brokenVideo, files().brokenPhoto};
    {
        // This provider ends with the block, so the second one can draw on nothing but the files
        // on disk.
        ThumbnailProvider provider(&makeMediaThumbnail);
        for (const QString &path : good) {
            const Answer answer = request(provider, path);
            EXPECT_TRUE(answer.finished && !answer.image.isNull() && answer.error.isEmpty()) << path.toStdString();
        }
        for (const QString &path : bad) {
            const Answer answer = request(provider, path);
            EXPECT_TRUE(answer.finished && answer.image.isNull() && !answer.error.isEmpty()) << path.toStdString();
        }
    }
    // The next run: nothing is made again, good files and failures alike.
    CountingMaker counting;
    ThumbnailProvider provider(counting.maker());
    // All four sources are 4:3 and the default request takes the 256 class, hence one size for
    // all. The counting maker would have given 40 x 30.
    for (const QString &path : good)
        EXPECT_EQ(request(provider, path).image.size(), QSize(256, 192)) << path.toStdString();
    for (const QString &path : bad)
        EXPECT_TRUE(request(provider, path).image.isNull()) << path.toStdString();
    EXPECT_EQ(*counting.calls, 0);
    // A small request is answered by the stored large one, scaled down: nothing is made.
    EXPECT_EQ(request(provider, files().photo, {100, 100}).image.size(), QSize(128, 96));
    EXPECT_EQ(*counting.calls, 0);
    // A bigger one is made once in its own class, then read from the cache.
    EXPECT_EQ(request(provider, files().photo, {400, 300}).image.size(), QSize(40, 30));
    EXPECT_EQ(request(provider, files().photo, {400, 300}).image.size(), QSize(40, 30));
    EXPECT_EQ(*counting.calls, 1);
}

// A maker that blocks until released, counting how many run at once.
struct BlockingMaker
{
    // It starts without permits, so each maker waits until the test releases one for it.
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>(0);
    std::shared_ptr<std::atomic_int> running = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<std::atomic_int> done = std::make_shared<std::atomic_int>(0);
    ThumbnailMaker maker() const
    {
        // Copies the struct and with it the shared pointers, so the maker on its thread and the
        // test use the same counters even if the struct goes first.
        return [*this](const QString &, int, const ThumbnailCancelled &) {
            ++*running;
            // Bounded, so a failed test cannot leave the provider waiting for ever.
            release->tryAcquire(1, 10000);
            --*running;
            ++*done;
            QImage image(10, 10, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
    }
};

TEST_F(ThumbnailTest, AtMostTwoAreMadeAtOnce)
{
    BlockingMaker blocking;
    ThumbnailProvider provider(blocking.maker());
    std::vector<std::unique_ptr<QQuickImageResponse>> responses;
    int finished = 0;
    for (int i = 0; i < 5; ++i) {
        // Five different files, so each request needs work of its own. The empty size selects the
        // large class.
        responses.emplace_back(provider.requestImageResponse(source(QStringLiteral("f%1.png").arg(i)), {}));
        QObject::connect(responses.back().get(), &QQuickImageResponse::finished, [&finished] { ++finished; });
    }
    // Waiting for exactly two shows that the work does run in parallel, not just that it is
    // limited.
    ASSERT_TRUE(spinUntil([&] { return *blocking.running == 2; }));
    // Two are blocked: a third never starts, however long it is given.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(*blocking.running, 2);
    // One permit for each request; with fewer, the rest would sit out their 10 s.
    blocking.release->release(5);
    ASSERT_TRUE(spinUntil([&] { return finished == 5; }));
    EXPECT_EQ(*blocking.done, 5);
}

TEST_F(ThumbnailTest, ResponsesCancelledOrDeletedDuringTheWorkAreSafe)
{
    BlockingMaker blocking;
    ThumbnailProvider provider(blocking.maker());
    // A plain pointer, because the test deletes this response itself while its maker is still
    // blocked.
    auto *deleted = provider.requestImageResponse(source(QStringLiteral("a.png")), {});
    std::unique_ptr<QQuickImageResponse> cancelled(provider.requestImageResponse(source(QStringLiteral("b.png")), {}));
    bool finished = false;
    QObject::connect(cancelled.get(), &QQuickImageResponse::finished, [&finished] { finished = true; });
    // Both places are taken from here on, so the third request has to wait in the queue and its
    // cancellation comes before its start.
    ASSERT_TRUE(spinUntil([&] { return *blocking.running == 2; }));
    // One deleted while its thumbnail is being made, as the engine may do; one cancelled
    // while made, which must still report finished, as the engine expects.
    delete deleted;
    cancelled->cancel();
    // One cancelled before it started: never made.
    std::unique_ptr<QQuickImageResponse> waiting(provider.requestImageResponse(source(QStringLiteral("c.png")), {}));
    bool waitingFinished = false;
    QObject::connect(waiting.get(), &QQuickImageResponse::finished, [&] { waitingFinished = true; });
    waiting->cancel();
    // Two permits would do. With the third, a cancelled request that ran after all would end at
    // once and show as a third in done.
    blocking.release->release(3);
    ASSERT_TRUE(spinUntil([&] { return finished && waitingFinished && *blocking.done == 2; }));
    // Gives such a third run time to show itself before the count is checked again.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(*blocking.done, 2);
    // A cancelled response still has to tell the engine that there is no picture: an error text
    // and no factory.
    EXPECT_FALSE(waiting->errorString().isEmpty());
    EXPECT_EQ(waiting->textureFactory(), nullptr);
}

// The provider is closed by its destructor, or stopped through the engine while the
// engine may still hold it (the application does so before it leaves the event loop).
class ThumbnailClosing : public ThumbnailTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ThumbnailClosing, ClosingTheProviderStopsWorkInProgress)
{
    const bool throughEngine = GetParam();
    // The maker refers to these counters, so they are declared before the engine and outlive the
    // provider that it owns.
    std::atomic_int started = 0;
    std::atomic_int stopped = 0;
    auto *provider = new ThumbnailProvider([&](const QString &, int, const ThumbnailCancelled &cancelled) {
        ++started;
        // A video that would take forever.
        while (!cancelled())
            QThread::msleep(5);
        ++stopped;
        return QImage();
    });
    QQmlEngine engine;
    // The engine takes ownership of the provider, so the test does not delete it. The plain
    // pointer is good until the provider is removed.
    engine.addImageProvider(QStringLiteral("thumbnail"), provider);
    std::unique_ptr<QQuickImageResponse> response(provider->requestImageResponse(source(QStringLiteral("a.mp4")), {}));
    // The work has to be running before the provider is closed; otherwise the test would just
    // cover a request still in the queue.
    ASSERT_TRUE(spinUntil([&] { return started == 1; }));
    if (throughEngine) {
        stopThumbnailWork(engine);
        // Checked without waiting: the call returns after the running maker has ended, so no
        // thread still uses the test's variables.
        EXPECT_EQ(stopped, 1);
        // Asked again once stopped, it answers at once and starts nothing.
        std::unique_ptr<QQuickImageResponse> late(provider->requestImageResponse(source(QStringLiteral("b.mp4")), {}));
        bool finished = false;
        QObject::connect(late.get(), &QQuickImageResponse::finished, [&finished] { finished = true; });
        EXPECT_TRUE(spinUntil([&] { return finished; }));
        EXPECT_FALSE(late->errorString().isEmpty());
        EXPECT_EQ(started, 1);
    } else {
        // Removing the provider destroys it, and its destructor has to cancel the work and wait
        // for it in the same way.
        engine.removeImageProvider(QStringLiteral("thumbnail"));
        EXPECT_EQ(stopped, 1);
    }
    // Stopped work leaves no failure entry.
    EXPECT_TRUE(cacheFiles().isEmpty());
}

// Runs the test once for each way of closing. The names replace the plain numbers in the test's
// name and may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DestroyedOrStopped, ThumbnailClosing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &param) { return param.param ? "StoppedThroughTheEngine" : "Destroyed"; });

} // namespace
