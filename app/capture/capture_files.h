#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace vidora::capture {

// A file delivered by the camera component: a file it wrote, or bytes in memory (a
// photo arrives as TIFF bytes). Both empty: nothing was delivered.
struct CapturedFile
{
    QString path;
    QByteArray bytes;
};

// Opens `file` for writing as a new, empty file beside `path`, under a hidden name of
// its own (".<name of path>.<random>"), never opening a file that exists. It gets the
// mode any new file of the user gets (0666 less the umask), as a file the camera writes
// does. Throws std::runtime_error when no such file can be made.
void openNewFileBeside(QFile &file, const QString &path);

// Writes `data` as a new file at `path`, or under the next free name beside it
// (unusedPath): written to a temporary file in the same folder, then renamed into
// place without replacing anything, so a crash never leaves a partial file under a
// capture's name. Answers the path written; throws std::runtime_error on failure.
QString writeNewFile(const QString &path, const QByteArray &data);

// The deflate level of a photo's PNG.
inline constexpr int PhotoPngLevel = 6;

// Fits `image` to width x height (fittedSize; nearest-neighbour sampling), encodes it
// by the extension of `path` ("jpg"/"jpeg": JPEG at quality 100; anything else: PNG,
// Paeth, deflate level 6) and writes it with writeNewFile. Answers the path written;
// throws std::runtime_error when encoding or writing fails.
QString fitImageToTarget(const QImage &image, const QString &path, int width, int height);

// Writes a captured file to `path` (or the next free name beside it), fitting and
// re-encoding the image when `resize` is set. The decoding, fitting, encoding and
// writing run on the thread pool. Answers the file written, or none; every failure is
// logged.
QCoro::Task<std::optional<QString>> saveCapturedFile(CapturedFile file, QString path, bool resize, int width,
                                                     int height);

// The same, on the calling thread.
std::optional<QString> saveCapturedFileNow(const CapturedFile &file, const QString &path, bool resize, int width,
                                           int height);

} // namespace vidora::capture
