#pragma once

#include "platform/camera/camera_types.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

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

// Aspect classes of a width / height ratio, each a band of 0.05 around 1, 16:9 and 4:3
// (the bands do not overlap).
enum class AspectClass { square, wide, fourThree, other };
AspectClass aspectClassOf(double width, double height);

// The record resolution that suits a frame size: square -> square1080, 16:9 -> p720,
// 4:3 -> p1024x768, anything else -> p720. None for an unknown size (0 or less).
std::optional<RecordResolution> defaultRecordFor(QSize frame);

// The camera resolutions offered for a camera: all but `max` while the frame size is
// unknown; otherwise those whose ratio is within 0.05 of the frame's. When the camera's
// modes are known, a size larger than its largest mode of that ratio is left out (a
// 720p webcam is never offered 3840 x 2160). In declaration order.
QList<CameraResolution> supportedResolutionsFor(QSize frame, const QList<QSize> &modes);

} // namespace vidora
