#include "capture_files.h"

#include "capture_rules.h"
#include "image_decoder.h"
#include "png_encoder.h"

#include "logging/app_log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <functional>
#include <stdexcept>

namespace vidora::capture {

namespace {

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// Encodes by the text after the last "." of the path's file name.
QByteArray encodeFor(const QImage &image, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", 100))
            throw failure(QStringLiteral("cannot encode JPEG"));
        return data;
    }
    QByteArray data = encodePng(image, PhotoPngLevel);
    if (data.isEmpty())
        throw failure(QStringLiteral("cannot encode PNG"));
    return data;
}

} // namespace

void openNewFileBeside(QFile &file, const QString &path)
{
    const QFileInfo target(path);
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    // Created by QFile rather than QTemporaryFile, which makes its files readable by the
    // user alone: a capture is an ordinary document of the user's.
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(stem + QString::number(QRandomGenerator::global()->generate(), 36));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        if (!QFileInfo::exists(file.fileName()))
            break;
    }
    throw failure(QStringLiteral("cannot create a file in %1: %2").arg(target.absolutePath(), file.errorString()));
}

namespace {

// Removes the file it names when it goes, unless released.
struct RemovedUnlessKept
{
    QFile &file;
    bool kept = false;
    ~RemovedUnlessKept()
    {
        if (!kept)
            file.remove();
    }
};

// Fills a new file beside `path` through `fill`, then renames it to `path` or the next
// free name beside it.
QString placeNewFile(const QString &path, const std::function<void(QFile &)> &fill)
{
    QFile temporary;
    openNewFileBeside(temporary, path);
    RemovedUnlessKept cleanUp{temporary};
    fill(temporary);
    if (!temporary.flush())
        throw failure(QStringLiteral("cannot write %1: %2").arg(temporary.fileName(), temporary.errorString()));
    temporary.close();
    // QFile::rename never replaces an existing file: a name taken meanwhile is
    // skipped for the next free one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = unusedPath(path);
        if (QFile::rename(temporary.fileName(), candidate)) {
            cleanUp.kept = true;
            return candidate;
        }
        if (!QFileInfo::exists(candidate))
            throw failure(QStringLiteral("cannot move the file to %1").arg(candidate));
    }
    throw failure(QStringLiteral("no free name for %1").arg(path));
}

// A copy of `source` (a recording can be gigabytes: copied in pieces, never read whole).
QString copyNewFile(const QString &source, const QString &path)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    return placeNewFile(path, [&in](QFile &out) {
        QByteArray piece;
        while (!(piece = in.read(1 << 20)).isEmpty()) {
            if (out.write(piece) != piece.size())
                throw failure(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
        }
        if (in.error() != QFileDevice::NoError)
            throw failure(QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString()));
    });
}

} // namespace

QString writeNewFile(const QString &path, const QByteArray &data)
{
    return placeNewFile(path, [&data](QFile &out) {
        if (out.write(data) != data.size())
            throw failure(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    });
}

QString fitImageToTarget(const QImage &image, const QString &path, int width, int height)
{
    const QSize size = fittedSize(image.size(), width, height);
    const QImage fitted =
        size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (fitted.isNull())
        throw failure(QStringLiteral("cannot fit the image to %1x%2").arg(size.width()).arg(size.height()));
    return writeNewFile(path, encodeFor(fitted, path));
}

namespace {

// Decodes and fits `bytes` into `path`; when fitting, encoding or writing fails, the
// data is kept unchanged through `keepUnchanged` (`what` names the source in the log).
std::optional<QString> fitOrKeep(const QByteArray &bytes, const QString &path, int width, int height,
                                 const char *what, const std::function<QString()> &keepUnchanged)
{
    const QImage image = decodeImage(bytes);
    if (image.isNull()) {
        appLog(QStringLiteral("Failed to decode image"));
        return std::nullopt;
    }
    try {
        return fitImageToTarget(image, path, width, height);
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error processing image %1: ").arg(QLatin1String(what)) + QString::fromUtf8(e.what()));
        return keepUnchanged();
    }
}

} // namespace

std::optional<QString> saveCapturedFileNow(const CapturedFile &file, const QString &path, bool resize, int width,
                                           int height)
{
    try {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw failure(QStringLiteral("cannot create the folder ") + folder);
        if (!file.path.isEmpty()) {
            if (!resize)
                return copyNewFile(file.path, path);
            return fitOrKeep(readFile(file.path), path, width, height, "file",
                             [&] { return copyNewFile(file.path, path); });
        }
        if (!file.bytes.isEmpty()) {
            if (!resize)
                return writeNewFile(path, file.bytes);
            return fitOrKeep(file.bytes, path, width, height, "bytes",
                             [&] { return writeNewFile(path, file.bytes); });
        }
        return std::nullopt;
    } catch (const std::exception &e) {
        appLog(QStringLiteral("Error saving file: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> saveCapturedFile(CapturedFile file, QString path, bool resize, int width,
                                                     int height)
{
    // A named future, awaited on its own: the work owns copies of what it needs.
    QFuture<std::optional<QString>> saving =
        QtConcurrent::run(&saveCapturedFileNow, std::move(file), std::move(path), resize, width, height);
    co_return co_await saving;
}

} // namespace vidora::capture
