#pragma once

// TIFF encoding of 8-bit RGB images in memory (libtiff), uncompressed: a still photo is
// handed on at once and compression is not worth its cost here.

#include <QByteArray>

#include <cstdint>

namespace vidora::camera {

// `rgb` holds `height` rows of `width` RGB triplets, `stride` bytes apart. Empty bytes
// when the image is empty or libtiff fails.
QByteArray encodeRgbTiff(const std::uint8_t *rgb, int width, int height, int stride);

} // namespace vidora::camera
