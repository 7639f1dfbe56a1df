#pragma once

// TIFF in memory (libtiff): encoding of 8-bit RGB images, uncompressed (a still photo is
// handed on at once and compression is not worth its cost here), and decoding.

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace vidora::camera {

// `rgb` holds `height` rows of `width` RGB triplets, `stride` bytes apart. Empty bytes
// when the image is empty or libtiff fails.
QByteArray encodeRgbTiff(const std::uint8_t *rgb, int width, int height, int stride);

// 8-bit RGB read straight into an RGB888 image; any other layout through libtiff's RGBA
// reader (RGB888 when opaque). A null image when the bytes are no readable TIFF.
QImage decodeTiff(const QByteArray &bytes);

} // namespace vidora::camera
