/*
 * Works out the time stamp, a free file name and the pixel size for a capture. The functions share
 * no state. The name search looks at the disk but reserves nothing, so a caller must still create
 * or rename its file without replacing.
 */
#include "capture_rules.h"

#include <QFileInfo>

#include <cmath>

namespace vidora::capture {

QString captureTimestamp(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    return QStringLiteral("%1%2%3-%4")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(local.time().toString(QStringLiteral("HHmmss")));
}

QString unusedPath(const QString &path)
{
    // exists() follows a symbolic link and is false for a dangling one, so the link itself is
    // tested too.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // A dot that opens the file name starts no extension: "/a/.photo" becomes "/a/.photo-2".
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? path.left(dot) : path;
    const QString extension = hasExtension ? path.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + extension;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QSize fittedSize(QSize image, int width, int height)
{
    if (width <= 0 || height <= 0 || image.isEmpty() || image == QSize(width, height))
        return image;
    const double aspect = double(image.width()) / double(image.height());
    if (std::abs(aspect - double(width) / double(height)) > 0.01) {
        // std::lround rounds half away from zero.
        const int fittedHeight = int(std::lround(double(width) / aspect));
        // A 3000 x 2000 image for 1280 x 720 would need a height of 853 at full width, so the
        // height limits it and the result is 1080 x 720.
        if (height < fittedHeight)
            width = int(std::lround(double(height) * aspect));
        else
            height = fittedHeight;
    }
    return {width, height};
}

} // namespace vidora::capture
