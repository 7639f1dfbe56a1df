#pragma once

#include <QByteArray>
#include <QImage>

namespace vidora::capture {

// Encodes `image` as PNG: 8-bit RGB (RGBA when the image has an alpha channel), every
// row with the Paeth filter, deflate at `level` (1..12). Decoding the result gives the
// image's pixels exactly. Rows are compressed in strips on the thread pool, so a large
// image is encoded in a fraction of the time of QImage's own PNG writer.
// An empty array for a null image.
QByteArray encodePng(const QImage &image, int level = 6);

} // namespace vidora::capture
