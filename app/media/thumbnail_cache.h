#pragma once

// Thumbnails of media files, kept in the thumbnail cache that file managers share:
//
//   <XDG_CACHE_HOME or ~/.cache>/thumbnails/normal/<md5 of the file URI>.png   (at most 128 px)
//   <XDG_CACHE_HOME or ~/.cache>/thumbnails/large/<md5 of the file URI>.png    (at most 256 px)
//   <XDG_CACHE_HOME or ~/.cache>/thumbnails/fail/vidora-1.0/<md5>.png          (could not be made)
//
// Each PNG carries tEXt chunks Thumb::URI, Thumb::MTime (the file's modification time in
// whole seconds), Thumb::Size and Software. A stored thumbnail counts only while its URI
// and MTime (and Size) still match the file, so a changed file gets a new one; a failure
// entry stops a file that cannot be read from being tried again until it changes. Files
// are written under a temporary name and renamed into place, readable by the user only,
// in directories of mode 0700. Files inside the thumbnail cache are never thumbnailed
// into it. Nothing is stored for a file that is gone by the time its thumbnail is made,
// and a deleted file's thumbnails leave the cache with it (removeThumbnails).
//
// Everything here is synchronous and safe on any thread; the image provider calls it on
// its own thread pool.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>

#include <functional>

namespace vidora {

// The two sizes of the shared cache.
enum class ThumbnailSize { Normal, Large };

// 128 for Normal, 256 for Large: the longest side a thumbnail of that size may have.
int thumbnailEdge(ThumbnailSize size);
// Normal when the requested size fits into 128 x 128, Large for anything bigger and
// for an invalid (unknown) request.
ThumbnailSize thumbnailSizeFor(QSize requested);

// <XDG_CACHE_HOME>/thumbnails, where XDG_CACHE_HOME falls back to ~/.cache when it is
// unset or not an absolute path.
QString thumbnailCacheDir();
// The file's URI as GLib (and so the file managers) writes it: "file://" and the
// absolute, cleaned path, percent-encoded.
QString thumbnailUri(const QString &path);
// The file name of a URI's thumbnail: the lower-case hex MD5 of the URI, then ".png".
QString thumbnailFileName(const QString &uri);
QString thumbnailPath(const QString &uri, ThumbnailSize size);
QString failedThumbnailPath(const QString &uri);

// What a thumbnail file must carry for a source file: the tEXt keys in writing order.
struct ThumbnailKeys
{
    QString uri;
    qint64 mtime = 0; // seconds since the epoch
    qint64 size = 0;  // bytes
    QList<QPair<QByteArray, QByteArray>> entries() const;
};
// The keys of the file at `path` now; uri empty when it is not a readable regular file.
ThumbnailKeys thumbnailKeysOf(const QString &path);

// PNG bytes of `image` with the keys as uncompressed tEXt chunks right after the header
// (a null image gives a 1 x 1 transparent PNG, the failure entry).
QByteArray thumbnailPng(const QImage &image, const ThumbnailKeys &keys);
// The tEXt (and zTXt) chunks of a PNG file before its image data, by key.
QMap<QByteArray, QByteArray> pngTextChunks(const QString &file);
// Whether the thumbnail file at `file` was made from the file the keys describe.
bool thumbnailMatches(const QString &file, const ThumbnailKeys &keys);
// Writes `bytes` to `file` atomically with mode 0600, making the missing cache
// directories with mode 0700; false (and nothing left behind) when it cannot.
bool writeThumbnailFile(const QString &file, const QByteArray &bytes);

// Removes every thumbnail of the file at `path` from the shared cache: each size
// (normal, large, x-large, xx-large) and the failure entries of every program. For a
// file that has been deleted.
void removeThumbnails(const QString &path);

// Asked between the steps of making a thumbnail: true once nobody wants it any more.
using ThumbnailCancelled = std::function<bool()>;

// What a maker answers: the picture, null when the file cannot be read (or the work was
// cancelled); and whether the maker ran out of time. Running out of time says nothing
// about the file (a busy machine, a long video): nothing is stored, and the next request
// tries again; a picture made in the time (a stand-in frame) is still shown.
struct MadeThumbnail
{
    MadeThumbnail(QImage picture = {}, bool outOfTime = false) : image(std::move(picture)), timedOut(outOfTime) {}
    QImage image;
    bool timedOut = false;
};

// Makes the image of a file, at most `edge` pixels on its longest side.
using ThumbnailMaker =
    std::function<MadeThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled)>;

// Where a thumbnail came from.
enum class ThumbnailOrigin {
    Cache,        // a current thumbnail of the cache
    Made,         // made now (and stored, unless the file lies inside the cache)
    Failed,       // the file could not be read now (a failure entry was stored)
    FailedBefore, // a current failure entry: not tried again
    Missing,      // no such file, or it went while its thumbnail was made; nothing stored
    Cancelled,    // nobody wanted it any more; nothing stored
    TimedOut,     // the maker ran out of time; nothing stored
};

struct Thumbnail
{
    QImage image; // null unless Cache or Made, or TimedOut with a stand-in picture
    ThumbnailOrigin origin = ThumbnailOrigin::Missing;
};

// The thumbnail of the file at `path` in the given size: from the cache when a current
// one is there, otherwise made by `make` and stored.
Thumbnail loadThumbnail(const QString &path, ThumbnailSize size, const ThumbnailMaker &make,
                        const ThumbnailCancelled &cancelled = {});

} // namespace vidora
