/*
 * Two constant tables describe the camera resolutions and the record resolutions, and small
 * accessors read a column from them with the enum value as the index. Width to height ratios are
 * sorted into bands of 0.05, and the band of a frame picks its default record resolution. The
 * resolutions offered for a camera are the fixed sizes, filtered first by the frame's ratio and
 * then by the largest mode of that ratio. No state is kept between calls.
 */
#include "camera_resolution.h"

#include <algorithm>
#include <cmath>

namespace vidora {

namespace {
struct Row {
    const char *name;
    int width;
    int height;
    camera::PictureResolution preset;
};
// The enum's value is the index, so the rows must stand in the declaration order of
// CameraResolution; a row moved or left out would silently give wrong sizes. The square sizes
// share the Max preset.
const Row kRows[] = {
    {"low", 320, 240, camera::PictureResolution::Low},
    {"medium", 640, 480, camera::PictureResolution::Medium},
    {"high", 1280, 720, camera::PictureResolution::High},
    {"fullHD", 1920, 1080, camera::PictureResolution::VeryHigh},
    {"ultraHD", 3840, 2160, camera::PictureResolution::UltraHigh},
    {"square640", 640, 640, camera::PictureResolution::Max},
    {"square720", 720, 720, camera::PictureResolution::Max},
    {"square1080", 1080, 1080, camera::PictureResolution::Max},
    {"max", 0, 0, camera::PictureResolution::Max},
};
const Row &row(CameraResolution r)
{
    return kRows[static_cast<int>(r)];
}
} // namespace

QSize cameraResolutionSize(CameraResolution resolution)
{
    return {row(resolution).width, row(resolution).height};
}

QString cameraResolutionLabel(CameraResolution resolution)
{
    // The row of max holds 0 x 0, which would otherwise be shown as a size.
    if (resolution == CameraResolution::max)
        return QStringLiteral("Max");
    return QStringLiteral("%1 x %2").arg(row(resolution).width).arg(row(resolution).height);
}

QString textForm(CameraResolution resolution)
{
    return QStringLiteral("CameraResolution.") + QLatin1String(row(resolution).name);
}

camera::PictureResolution pictureResolutionFor(CameraResolution resolution)
{
    return row(resolution).preset;
}

namespace {
struct RecordRow {
    const char *name;
    int width;
    int height;
    const char *aspect;
    const char *label;
};
// Indexed like kRows, in the order of RecordResolution. The number in a label is the width, so
// p720 (1280 x 720) reads "1280P".
const RecordRow kRecordRows[] = {
    {"p640", 640, 360, "16:9", "640P 16:9 30fps"},
    {"p960", 960, 540, "16:9", "960P 16:9 30fps"},
    {"p720", 1280, 720, "16:9", "1280P 16:9 30fps"},
    {"p640x480", 640, 480, "4:3", "640P 4:3 30fps"},
    {"p800x600", 800, 600, "4:3", "800P 4:3 30fps"},
    {"p1024x768", 1024, 768, "4:3", "1024P 4:3 30fps"},
    {"square640", 640, 640, "1:1", "640P 1:1 30fps"},
    {"square720", 720, 720, "1:1", "720P 1:1 30fps"},
    {"square1080", 1080, 1080, "1:1", "1080P 1:1 30fps"},
};
const RecordRow &recordRow(RecordResolution r)
{
    return kRecordRows[static_cast<int>(r)];
}
} // namespace

QSize recordResolutionSize(RecordResolution resolution)
{
    return {recordRow(resolution).width, recordRow(resolution).height};
}

QString recordResolutionAspect(RecordResolution resolution)
{
    return QLatin1String(recordRow(resolution).aspect);
}

QString recordResolutionLabel(RecordResolution resolution)
{
    return QLatin1String(recordRow(resolution).label);
}

QString textForm(RecordResolution resolution)
{
    return QStringLiteral("RecordResolution.") + QLatin1String(recordRow(resolution).name);
}

AspectClass aspectClassOf(double width, double height)
{
    // Keeps a zero height out of the division below.
    if (width <= 0 || height <= 0)
        return AspectClass::other;
    const double ratio = width / height;
    if (std::abs(ratio - 1.0) < 0.05)
        return AspectClass::square;
    // 1366 x 768 gives 1.779 and counts as wide, while 1280 x 800 gives 1.6 and falls through to
    // other, as does an upright 720 x 1280 (0.5625).
    if (std::abs(ratio - 16.0 / 9.0) < 0.05)
        return AspectClass::wide;
    if (std::abs(ratio - 4.0 / 3.0) < 0.05)
        return AspectClass::fourThree;
    return AspectClass::other;
}

std::optional<RecordResolution> defaultRecordFor(QSize frame)
{
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    switch (aspectClassOf(frame.width(), frame.height())) {
    case AspectClass::square: return RecordResolution::square1080;
    case AspectClass::wide: return RecordResolution::p720;
    case AspectClass::fourThree: return RecordResolution::p1024x768;
    // Leaves the switch for the p720 below, so a 1280 x 800 frame gets the same default as a 16:9
    // one.
    case AspectClass::other: break;
    }
    return RecordResolution::p720;
}

QList<CameraResolution> supportedResolutionsFor(QSize frame, const QList<QSize> &modes)
{
    // The loop divides by each height, so max with its 0 x 0 must stay out of this list.
    constexpr CameraResolution all[] = {CameraResolution::low,       CameraResolution::medium,
                                        CameraResolution::high,      CameraResolution::fullHD,
                                        CameraResolution::ultraHD,   CameraResolution::square640,
                                        CameraResolution::square720, CameraResolution::square1080};
    QList<CameraResolution> offered;
    const bool known = frame.width() >= 1 && frame.height() >= 1;
    const double frameRatio = known ? double(frame.width()) / frame.height() : 0.0;
    for (CameraResolution resolution : all) {
        const QSize size = cameraResolutionSize(resolution);
        const double ratio = double(size.width()) / size.height();
        if (known && std::abs(ratio - frameRatio) >= 0.05)
            continue;
        // An empty list means that the modes are unknown; the ratio alone then decides.
        if (known && !modes.isEmpty()) {
            // The largest mode of this ratio bounds what the camera can deliver.
            qint64 largest = 0;
            for (const QSize &mode : modes) {
                if (mode.height() > 0 && std::abs(double(mode.width()) / mode.height() - ratio) < 0.05)
                    largest = std::max(largest, qint64(mode.width()) * mode.height());
            }
            // Compared by pixel count. For a 16:9 frame with modes 1280 x 720 and 640 x 480,
            // largest is 921600: 1280 x 720 equals it and stays, 1920 x 1080 with 2073600 is
            // dropped. When no mode has the ratio, largest stays 0 and the size is dropped too.
            if (qint64(size.width()) * size.height() > largest)
                continue;
        }
        offered.append(resolution);
    }
    return offered;
}

} // namespace vidora
