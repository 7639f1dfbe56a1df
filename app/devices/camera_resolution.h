#pragma once

#include "platform/camera/camera_types.h"

#include <QSize>
#include <QString>

namespace vidora {

// The frame size asked of the camera; photos are fitted to it.
enum class CameraResolution { low, medium, high, fullHD, ultraHD, square640, square720, square1080, max };

// Width and height (0 x 0 for max: the camera's own size).
QSize cameraResolutionSize(CameraResolution resolution);
// "320 x 240", ..., "Max".
QString cameraResolutionLabel(CameraResolution resolution);
// "CameraResolution.fullHD".
QString textForm(CameraResolution resolution);
// The camera component's picture-resolution preset for a camera resolution.
camera::PictureResolution pictureResolutionFor(CameraResolution resolution);

// The size and aspect that recorded videos get after post-processing.
enum class RecordResolution { p640, p960, p720, p640x480, p800x600, p1024x768, square640, square720, square1080 };

QSize recordResolutionSize(RecordResolution resolution);
// "16:9", "4:3", "1:1".
QString recordResolutionAspect(RecordResolution resolution);
// "1280P 16:9 30fps".
QString recordResolutionLabel(RecordResolution resolution);
QString textForm(RecordResolution resolution);

} // namespace vidora
