#pragma once

#include <QByteArray>
#include <QImage>

namespace vidora::capture {

// Decodes image bytes, the format detected from the data. TIFF (what the camera
// component delivers for a photo) is read with libtiff: 8-bit RGB straight into an
// RGB888 image, any other TIFF layout through libtiff's RGBA reader. Other formats go
// to Qt's image readers. A null image when the bytes cannot be decoded.
QImage decodeImage(const QByteArray &bytes);

} // namespace vidora::capture
