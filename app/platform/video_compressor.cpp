/*
 * Holds the parts of video compression that do not depend on the encoder: the preset sizes and
 * names, the arithmetic that fits a picture into a box, and the slot that owns the installed
 * compressor.
 */
#include "video_compressor.h"

#include <algorithm>
#include <cmath>

namespace vidora {

namespace {
std::unique_ptr<VideoCompressor> &slot()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::unique_ptr<VideoCompressor> compressor;
    return compressor;
}
} // namespace

QSize fittedVideoSize(double width, double height, QSize box)
{
    if (width <= 0 || height <= 0)
        return {};
    // The 1.0 prevents enlarging. A 1080 x 1920 picture in 1280 x 720 gets the scale 0.375, which
    // is 405 x 720 and becomes 404 x 720.
    const double scale = std::min({1.0, box.width() / width, box.height() / height});
    // The small addition keeps a product such as 719.9999999 at 720 instead of dropping it to 718.
    // Clearing the lowest bit rounds down to even, and 2 is the least.
    const auto even = [](double v) { return std::max(2, int(std::floor(v + 1e-6)) & ~1); };
    return {even(width * scale), even(height * scale)};
}

QSize videoQualitySize(VideoQuality quality)
{
    switch (quality) {
    case VideoQuality::Res640x480:
        return {640, 480};
    case VideoQuality::Res960x540:
        return {960, 540};
    case VideoQuality::Res1280x720:
    case VideoQuality::Default:
        return {1280, 720};
    case VideoQuality::Res1920x1080:
        return {1920, 1080};
    }
    return {1280, 720};
}

QString videoQualityName(VideoQuality quality)
{
    switch (quality) {
    case VideoQuality::Res640x480:
        return QStringLiteral("640x480");
    case VideoQuality::Res960x540:
        return QStringLiteral("960x540");
    case VideoQuality::Res1280x720:
        return QStringLiteral("1280x720");
    case VideoQuality::Res1920x1080:
        return QStringLiteral("1920x1080");
    case VideoQuality::Default:
        return QStringLiteral("default");
    }
    return QStringLiteral("default");
}

void VideoCompressor::install(std::unique_ptr<VideoCompressor> compressor)
{
    // Deletes the previous compressor, so a pointer taken from installed() must not be kept across
    // this call.
    slot() = std::move(compressor);
}

VideoCompressor *VideoCompressor::installed()
{
    return slot().get();
}

} // namespace vidora
