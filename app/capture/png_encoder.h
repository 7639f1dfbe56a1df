#pragma once

#include <QByteArray>
#include <QImage>

namespace vidora::capture {

// Where an encoding's time went. The strip steps run in parallel: their figures are the
// sum over the strips (thread time), the assembly's is wall time on the calling thread.
struct PngEncodeProfile
{
    int strips = 0;
    double filterMs = 0;   // Paeth filtering
    double deflateMs = 0;  // libdeflate
    double checksumMs = 0; // Adler-32 of the filtered rows
    double joinMs = 0;     // finding each strip's last block and re-tailing it
    double assembleMs = 0; // chunks, the joined stream and its CRC
};

// Encodes `image` as PNG: 8-bit RGB (RGBA when the image has an alpha channel), every
// row with the Paeth filter, deflate at `level` (1..12). Decoding the result gives the
// image's pixels exactly. Rows are compressed in strips on the thread pool, so a large
// image is encoded in a fraction of the time of QImage's own PNG writer.
// An empty array for a null image.
// With `profile`, the time of each step is reported there.
QByteArray encodePng(const QImage &image, int level = 6, PngEncodeProfile *profile = nullptr);

} // namespace vidora::capture
