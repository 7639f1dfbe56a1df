#include "camera_resolution.h"

namespace vidora {

namespace {
struct Row {
    const char *name;
    int width;
    int height;
    camera::PictureResolution preset;
};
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

} // namespace vidora
