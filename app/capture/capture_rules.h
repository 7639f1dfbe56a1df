#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

namespace vidora::capture {

// The stamp in capture file names: local time as yyyyMMdd-HHmmss, the year unpadded.
QString captureTimestamp(const QDateTime &time = QDateTime::currentDateTime());

// `path` when nothing is there yet; otherwise the first of "<stem>-2<ext>",
// "<stem>-3<ext>", ... that is free. A capture never replaces an existing file.
QString unusedPath(const QString &path);

// The size an image of `image` pixels is fitted to for a target of width x height:
// kept for a target of 0 x 0 (the largest) or one it already has; stretched exactly
// when the aspect ratios differ by at most 0.01; otherwise the largest box of the
// image's own aspect inside the target (rounding half away from zero).
QSize fittedSize(QSize image, int width, int height);

} // namespace vidora::capture
