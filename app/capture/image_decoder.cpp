/*
 * Sends bytes with a TIFF signature to the TIFF decoder and others to Qt's readers; empty input
 * gives a null image.
 */
#include "image_decoder.h"

#include "platform/camera/tiff_writer.h"

namespace vidora::capture {

namespace {

bool isTiff(const QByteArray &bytes)
{
    // QByteArrayLiteral keeps the embedded zero byte, so all four signature bytes are compared.
    return bytes.startsWith(QByteArrayLiteral("II*\0")) || bytes.startsWith(QByteArrayLiteral("MM\0*"));
}

} // namespace

QImage decodeImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (isTiff(bytes))
        return camera::decodeTiff(bytes);
    return QImage::fromData(bytes);
}

} // namespace vidora::capture
