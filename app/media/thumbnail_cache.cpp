/*
 * Keeps thumbnails as PNG files whose text chunks say which state of which source file they belong
 * to. loadThumbnail() takes the source's keys, looks for a matching picture, then for a matching
 * failure entry, and runs the maker only when neither is there. thumbnailPng() turns the result
 * into bytes and writeThumbnailFile() puts them in place. The keys are taken before the maker
 * runs, so a source modified meanwhile no longer matches its entry and is made again. Files on
 * disk are the only state shared between calls, apart from a constant CRC table.
 */
#include "thumbnail_cache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QtEndian>

#include <glib.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace vidora {

namespace {

const QString kFailFolder = QStringLiteral("fail/vidora-1.0");
const QByteArray kSoftware = QByteArrayLiteral("Vidora");

QString subfolderOf(ThumbnailSize size)
{
    return size == ThumbnailSize::Normal ? QStringLiteral("normal") : QStringLiteral("large");
}

// The CRC-32 of PNG chunks (ISO 3309, reflected polynomial 0xEDB88320).
quint32 crc32(const QByteArray &bytes)
{
    // Built once, on first use. Entry n is byte n after eight shift steps: 128 is shifted down to
    // 1 in seven of them, and the eighth gives 0xEDB88320.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A chunk is length, type, data and CRC. The length counts the data alone while the CRC covers
// type and data, so 10 bytes of data make a 22-byte chunk with 10 in its length field.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + crc;
}

// Makes `dir` with mode 0700 when it is missing; its parent must exist.
bool makePrivateDir(const QString &dir)
{
    // Creating first and checking afterwards lets two processes race: the loser gets EEXIST and
    // accepts the directory. One that already exists keeps its mode.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && QFileInfo(dir).isDir();
}

// The cache directories down to `folder` (below the cache dir), each 0700 when made here.
bool makeCacheDirs(const QString &folder)
{
    const QString root = thumbnailCacheDir();
    // The parents of the cache root are ordinary directories and get default permissions; the
    // private mode starts at the root.
    if (!QDir().mkpath(QFileInfo(root).absolutePath()) || !makePrivateDir(root))
        return false;
    QString dir = root;
    // One level at a time, as mkdir() needs the parent: "fail/vidora-1.0" makes "fail" first, then
    // the folder in it.
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        dir += QLatin1Char('/') + part;
        if (!makePrivateDir(dir))
            return false;
    }
    return true;
}

// Text chunks longer than this are not thumbnail keys.
constexpr quint32 kMaxTextChunk = 64 * 1024;

// zlib data inflated, at most kMaxTextChunk bytes; null when it is not valid.
QByteArray inflated(const QByteArray &data)
{
    // The buffer has a fixed size, so a value that would inflate beyond it makes uncompress() fail
    // and is dropped whole rather than cut.
    QByteArray out(kMaxTextChunk, Qt::Uninitialized);
    uLongf size = out.size();
    if (::uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                     uLong(data.size())) != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

bool insideCache(const QString &absolutePath)
{
    // The slash keeps a sibling such as "thumbnails-old" from counting as inside. The path passed
    // in must already be absolute and cleaned, since this is a plain text comparison.
    const QString root = QDir::cleanPath(thumbnailCacheDir());
    return absolutePath.startsWith(root + QLatin1Char('/'));
}

} // namespace

int thumbnailEdge(ThumbnailSize size)
{
    return size == ThumbnailSize::Normal ? 128 : 256;
}

ThumbnailSize thumbnailSizeFor(QSize requested)
{
    const int normal = thumbnailEdge(ThumbnailSize::Normal);
    // 128 x 128 is still Normal and 129 x 20 is Large; a default QSize has sides of -1 and so
    // gives Large.
    if (requested.width() > 0 && requested.height() > 0 && requested.width() <= normal && requested.height() <= normal)
        return ThumbnailSize::Normal;
    return ThumbnailSize::Large;
}

QString thumbnailCacheDir()
{
    QString home = qEnvironmentVariable("XDG_CACHE_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(home) + QStringLiteral("/thumbnails");
}

QString thumbnailUri(const QString &path)
{
    // Different spellings such as "a/../b.jpg" and "b.jpg" must give one URI, because the URI is
    // hashed into the file name. Symbolic links are not resolved, and the file need not exist,
    // which removeThumbnails() depends on.
    const QByteArray local = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(local.constData(), nullptr, nullptr),
                                                         &g_free);
    return uri ? QString::fromUtf8(uri.get()) : QString();
}

QString thumbnailFileName(const QString &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString thumbnailPath(const QString &uri, ThumbnailSize size)
{
    return thumbnailCacheDir() + QLatin1Char('/') + subfolderOf(size) + QLatin1Char('/') + thumbnailFileName(uri);
}

QString failedThumbnailPath(const QString &uri)
{
    return thumbnailCacheDir() + QLatin1Char('/') + kFailFolder + QLatin1Char('/') + thumbnailFileName(uri);
}

QList<QPair<QByteArray, QByteArray>> ThumbnailKeys::entries() const
{
    return {
        {QByteArrayLiteral("Thumb::URI"), uri.toUtf8()},
        {QByteArrayLiteral("Thumb::MTime"), QByteArray::number(mtime)},
        {QByteArrayLiteral("Thumb::Size"), QByteArray::number(size)},
        {QByteArrayLiteral("Software"), kSoftware},
    };
}

ThumbnailKeys thumbnailKeysOf(const QString &path)
{
    ThumbnailKeys keys;
    const QFileInfo info(path);
    // Leaving uri empty is the signal for "no usable file" that the callers test for.
    if (!info.isFile() || !info.isReadable())
        return keys;
    keys.uri = thumbnailUri(path);
    keys.mtime = info.lastModified().toSecsSinceEpoch();
    keys.size = info.size();
    return keys;
}

QByteArray thumbnailPng(const QImage &image, const ThumbnailKeys &keys)
{
    QImage picture = image;
    if (picture.isNull()) {
        picture = QImage(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return {};
    // Signature (8 bytes), then IHDR: length, type, 13 bytes of data, CRC.
    constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4;
    // The offset comes to 33 bytes: the signature takes 0 to 7, the IHDR length 8 to 11 and its
    // type 12 to 15. The text has to go in before the image data, because pngTextChunks() stops at
    // the first IDAT.
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray text;
    // The data of a tEXt chunk is key, zero byte, value: "Software" and "Vidora" give 8 + 1 + 6 =
    // 15 bytes, or 27 with length, type and CRC.
    for (const auto &[key, value] : keys.entries())
        text += pngChunk(QByteArrayLiteral("tEXt"), key + '\0' + value);
    png.insert(kAfterHeader, text);
    return png;
}

QMap<QByteArray, QByteArray> pngTextChunks(const QString &file)
{
    QMap<QByteArray, QByteArray> texts;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return texts;
    for (;;) {
        const QByteArray head = f.read(8);
        if (head.size() != 8)
            break;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        // An oversized length ends the scan whatever the chunk's type, which bounds the read
        // below; keys found so far are still returned.
        if (type == "IDAT" || type == "IEND" || length > kMaxTextChunk) {
            break;
        }
        if (type != "tEXt" && type != "zTXt") {
            // The length leaves out the 4-byte CRC, so it is added to land on the next chunk's
            // head.
            if (!f.skip(qint64(length) + 4))
                break;
            continue;
        }
        const QByteArray data = f.read(length);
        // A file cut off inside a chunk ends the scan without that chunk's text.
        if (data.size() != qsizetype(length) || f.read(4).size() != 4)
            break;
        const qsizetype zero = data.indexOf('\0');
        // Covers both a missing separator (-1) and an empty key (0).
        if (zero <= 0)
            continue;
        const QByteArray key = data.left(zero);
        if (type == "tEXt") {
            // A key that occurs twice keeps its last value.
            texts.insert(key, data.mid(zero + 1));
        } else if (data.size() > zero + 1 && data.at(zero + 1) == 0) {
            // zTXt (as Qt's own PNG writer stores long values): method 0, zlib data.
            const QByteArray value = inflated(data.mid(zero + 2));
            if (!value.isNull())
                texts.insert(key, value);
        }
    }
    return texts;
}

bool thumbnailMatches(const QString &file, const ThumbnailKeys &keys)
{
    // Keys without a URI describe no file and match nothing. A missing or unreadable thumbnail
    // yields no texts and fails the URI comparison below.
    if (keys.uri.isEmpty())
        return false;
    // Read from the chunks directly: QImageReader::text() splits keys at ":".
    const QMap<QByteArray, QByteArray> texts = pngTextChunks(file);
    if (texts.value("Thumb::URI") != keys.uri.toUtf8() || texts.value("Thumb::MTime") != QByteArray::number(keys.mtime))
        return false;
    // The size is optional for other writers; when it is there it must agree.
    const QByteArray size = texts.value("Thumb::Size");
    return size.isEmpty() || size == QByteArray::number(keys.size);
}

bool writeThumbnailFile(const QString &file, const QByteArray &bytes)
{
    // thumbnailPng() reports failure as an empty array, which is caught here so that callers can
    // pass its result straight on.
    if (bytes.isEmpty())
        return false;
    const QString dir = QFileInfo(file).absolutePath();
    const QString root = thumbnailCacheDir();
    // Targets outside the cache root are refused. The rest of the path after the root and its
    // slash, such as "large", names the directories to make.
    if (!dir.startsWith(root + QLatin1Char('/')) || !makeCacheDirs(dir.mid(root.size() + 1)))
        return false;
    // QTemporaryFile creates its file with mode 0600.
    QTemporaryFile temporary(dir + QStringLiteral("/.vidora-XXXXXX.png"));
    // Flushing here brings a write error, such as a full disk, to light before the rename replaces
    // a good entry.
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush())
        return false;
    temporary.close();
    // rename(2) replaces an outdated thumbnail in one step.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(file).constData()) != 0)
        return false;
    // Switched off only once the rename has succeeded: on the earlier returns the destructor still
    // deletes the temporary file.
    temporary.setAutoRemove(false);
    return true;
}

void removeThumbnails(const QString &path)
{
    const QString uri = thumbnailUri(path);
    if (uri.isEmpty())
        return;
    const QString name = thumbnailFileName(uri);
    const QDir root(thumbnailCacheDir());
    // Includes sizes that thumbnailPath() never produces, since other programs share the cache. A
    // file that is not there is simply passed over.
    for (const char *size : {"normal", "large", "x-large", "xx-large"})
        QFile::remove(root.filePath(QLatin1String(size) + QLatin1Char('/') + name));
    // Every program keeps its failure entries in a folder of its own under fail/.
    const QDir failures(root.filePath(QStringLiteral("fail")));
    for (const QString &program : failures.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::remove(failures.filePath(program + QLatin1Char('/') + name));
}

namespace {

// Stores a thumbnail (or failure entry) of the file at `path`, unless the file is gone.
// The file is looked at again after the write: a deletion whose clean-up ran before the
// write is found then, and the entry goes again.
void storeUnlessGone(const QString &path, const QString &file, const QByteArray &bytes)
{
    if (thumbnailKeysOf(path).uri.isEmpty() || !writeThumbnailFile(file, bytes))
        return;
    if (thumbnailKeysOf(path).uri.isEmpty())
        QFile::remove(file);
}

} // namespace

Thumbnail loadThumbnail(const QString &path, ThumbnailSize size, const ThumbnailMaker &make,
                        const ThumbnailCancelled &cancelled)
{
    // Calling an empty std::function throws, so a missing callback is tested first and means never
    // cancelled.
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    const ThumbnailKeys keys = thumbnailKeysOf(path);
    if (keys.uri.isEmpty())
        return {{}, ThumbnailOrigin::Missing};

    const QString stored = thumbnailPath(keys.uri, size);
    if (thumbnailMatches(stored, keys)) {
        // A file whose keys match but whose picture does not decode falls through, and a newly
        // made thumbnail can replace it.
        QImage image(stored, "png");
        if (!image.isNull())
            return {image, ThumbnailOrigin::Cache};
    }
    const QString failure = failedThumbnailPath(keys.uri);
    if (thumbnailMatches(failure, keys))
        return {{}, ThumbnailOrigin::FailedBefore};
    if (isCancelled())
        return {{}, ThumbnailOrigin::Cancelled};

    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // An empty `make` gives a null picture and is handled like a file that could not be read.
    MadeThumbnail made = make ? make(absolute, thumbnailEdge(size), cancelled) : MadeThumbnail();
    // A cancelled or timed-out attempt says nothing about the file.
    if (made.image.isNull() && isCancelled())
        return {{}, ThumbnailOrigin::Cancelled};
    // Tested before the failure branch, so a null picture caused by lack of time leaves no failure
    // entry to block later attempts.
    if (made.timedOut)
        return {made.image, ThumbnailOrigin::TimedOut};
    // The source may have vanished while the maker ran; without this check its null picture would
    // be reported as Failed.
    if (thumbnailKeysOf(path).uri.isEmpty())
        return {{}, ThumbnailOrigin::Missing};
    const bool store = !insideCache(absolute);
    if (made.image.isNull()) {
        if (store)
            storeUnlessGone(path, failure, thumbnailPng({}, keys));
        return {{}, ThumbnailOrigin::Failed};
    }
    // Storing is best effort: the picture is returned as Made even if writing it fails, and the
    // next request makes it again.
    if (store)
        storeUnlessGone(path, stored, thumbnailPng(made.image, keys));
    return {made.image, ThumbnailOrigin::Made};
}

} // namespace vidora
