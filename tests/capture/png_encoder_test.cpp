/*
 * Encodes generated pictures as PNG and checks the result in two ways: Qt must decode it to the
 * same pixels, and the raw bytes must have the layout the encoder promises. makeImage() supplies
 * the input, chunks() takes the file apart, and the round trip joins the IDAT data and inflates it
 * with zlib to look at the filter byte of each row. Two smaller tests cover the conversion of
 * other pixel formats and the null image.
 */
#include "capture/png_encoder.h"

#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using vidora::capture::encodePng;

namespace {

enum class Content { Noise, CameraLike, Gradient, Sparse };

// Pixels of each kind the encoder meets: full-range noise (incompressible, so stored
// blocks), a gradient with a few levels of noise (a camera frame), a smooth gradient, and
// a flat picture with a few random pixels, whose rare differences get the longest codes
// deflate has (up to 15 bits), which the joining of strips must read.
QImage makeImage(int width, int height, QImage::Format format, Content content)
{
    QImage image(width, height, format);
    // A fixed seed gives the same pixels on each run, so a failing case can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> full(0, 255);
    std::uniform_int_distribution<int> small(-3, 3);
    const int bytesPerPixel = image.depth() / 8;
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < bytesPerPixel; ++c) {
                // A diagonal ramp, shifted by 60 per channel and wrapped at 256. In the middle of
                // a 1280 x 720 picture, channel 1 gets 127 + 127 + 60 = 314, which wraps to 58.
                const int base = (x * 255 / width + y * 255 / height + 60 * c) % 256;
                // Gradient keeps this value. Sparse draws once to decide and a second time for the
                // value: 2 of 256 draws pass, so about one byte in 128 is random and the rest are
                // 128.
                int value = base;
                if (content == Content::Noise)
                    value = full(rng);
                else if (content == Content::CameraLike)
                    value = std::clamp(base + small(rng), 0, 255);
                else if (content == Content::Sparse)
                    value = full(rng) < 2 ? full(rng) : 128;
                row[x * bytesPerPixel + c] = uchar(value);
            }
        }
    }
    return image;
}

struct Chunk
{
    std::string type;
    QByteArray data;
};

// Splits a PNG into its chunks without checking the CRCs. The walk starts at 8, behind the
// signature.
std::vector<Chunk> chunks(const QByteArray &png)
{
    std::vector<Chunk> out;
    qsizetype at = 8;
    const auto *bytes = reinterpret_cast<const uchar *>(png.constData());
    // A chunk has 12 bytes around its data: length, type and CRC of 4 each. With fewer left there
    // is no whole chunk, and the reads below would pass the end.
    while (at + 12 <= png.size()) {
        // The length is big-endian. The casts come before the shifts because a byte of 128 or more
        // shifted by 24 does not fit a signed int.
        const qsizetype length = qsizetype(std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                                           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
        out.push_back({std::string(png.constData() + at + 4, 4), png.mid(at + 8, length)});
        // IHDR with its 13 bytes of data moves the position from 8 to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return out;
}

struct Case
{
    const char *name;
    int width;
    int height;
    QImage::Format format;
    Content content;
    int level;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class PngRoundTrip : public ::testing::TestWithParam<Case>
{};

TEST_P(PngRoundTrip, DecodesToTheSamePixelsWithPaethOnEveryRow)
{
    const Case c = GetParam();
    const QImage input = makeImage(c.width, c.height, c.format, c.content);
    const QByteArray png = encodePng(input, c.level);
    ASSERT_FALSE(png.isEmpty());

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    EXPECT_EQ(decoded.size(), input.size());
    // The decoder may choose another pixel format than the input's, so the pixels are compared
    // after a conversion back.
    EXPECT_EQ(decoded.convertToFormat(c.format), input);

    const bool alpha = input.hasAlphaChannel();
    const auto parts = chunks(png);
    // IHDR, at least one IDAT and IEND; the check also guards front() and back() below.
    ASSERT_GE(parts.size(), 3u);
    EXPECT_EQ(parts.front().type, "IHDR");
    EXPECT_EQ(parts.back().type, "IEND");
    const QByteArray &ihdr = parts.front().data;
    ASSERT_EQ(ihdr.size(), 13);
    EXPECT_EQ(uchar(ihdr[8]), 8);              // bit depth
    EXPECT_EQ(uchar(ihdr[9]), alpha ? 6 : 2);  // RGBA / RGB
    EXPECT_EQ(uchar(ihdr[12]), 0);             // not interlaced

    // The IDAT chunks hold one zlib stream that may be cut at any byte, so they are joined before
    // inflating.
    QByteArray zlibStream;
    for (const Chunk &chunk : parts)
        if (chunk.type == "IDAT")
            zlibStream += chunk.data;
    // Each row has one filter byte before its pixels: 1280 RGB pixels give 1280 * 3 + 1 = 3841
    // bytes.
    const size_t rowBytes = size_t(c.width) * (alpha ? 4 : 3) + 1;
    // One spare byte: a stream that holds more than the rows must not fit.
    std::vector<Bytef> raw(rowBytes * size_t(c.height) + 1);
    // Goes in as the room in the buffer and comes back as the number of bytes inflated.
    uLongf rawSize = uLongf(raw.size());
    // uncompress also checks the Adler-32 in the zlib trailer.
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef *>(zlibStream.constData()),
                         uLong(zlibStream.size())),
              Z_OK);
    ASSERT_EQ(rawSize, rowBytes * size_t(c.height));
    // The first byte of a row names its filter, and 4 is Paeth. The rows are a fixed rowBytes
    // apart because the picture is not interlaced.
    for (int y = 0; y < c.height; ++y)
        ASSERT_EQ(raw[size_t(y) * rowBytes], 4) << "row " << y;
}

// The large cases are cut into several strips, whose streams are joined into one.
INSTANTIATE_TEST_SUITE_P(
    Images, PngRoundTrip,
    ::testing::Values(Case{"OnePixel", 1, 1, QImage::Format_RGB888, Content::Noise, 6},
                      Case{"ThreeByTwo", 3, 2, QImage::Format_RGB888, Content::Noise, 6},
                      Case{"OnePixelRgba", 1, 1, QImage::Format_RGBA8888, Content::Noise, 6},
                      Case{"ThreeByTwoRgba", 3, 2, QImage::Format_RGBA8888, Content::Noise, 6},
                      Case{"OddWidth", 1921, 7, QImage::Format_RGB888, Content::CameraLike, 6},
                      Case{"CameraLikeStrips", 1280, 720, QImage::Format_RGB888, Content::CameraLike, 6},
                      Case{"NoiseStrips", 1024, 512, QImage::Format_RGB888, Content::Noise, 6},
                      Case{"GradientStrips", 2001, 301, QImage::Format_RGB888, Content::Gradient, 6},
                      Case{"RgbaStrips", 801, 401, QImage::Format_RGBA8888, Content::CameraLike, 6},
                      Case{"SparseStrips", 1500, 600, QImage::Format_RGB888, Content::Sparse, 6},
                      Case{"FastestLevel", 1280, 720, QImage::Format_RGB888, Content::CameraLike, 1},
                      Case{"SmallestLevel", 640, 480, QImage::Format_RGB888, Content::CameraLike, 12}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(PngEncoder, ConvertsOtherFormatsToRgbOrRgba)
{
    QImage opaque = makeImage(97, 61, QImage::Format_RGB32, Content::CameraLike);
    QImage translucent = makeImage(97, 61, QImage::Format_ARGB32, Content::Noise);
    // Encodes at the default level. The alpha channel must survive for ARGB32 and must not appear
    // for RGB32.
    for (const QImage &input : {opaque, translucent}) {
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(encodePng(input), "PNG"));
        EXPECT_EQ(decoded.hasAlphaChannel(), input.hasAlphaChannel());
        EXPECT_EQ(decoded.convertToFormat(input.format()), input);
    }
}

TEST(PngEncoder, NullImageGivesNothing)
{
    EXPECT_TRUE(encodePng(QImage()).isEmpty());
}

} // namespace
