#pragma once

// Making the images of thumbnails, synchronously on the calling thread (a worker).

#include "thumbnail_cache.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace vidora {

// `natural` scaled to fit inside `edge` x `edge`, keeping its aspect, never enlarged.
QSize fittedThumbnailSize(QSize natural, int edge);

// A photo decoded straight at its thumbnail size (Qt's readers, EXIF orientation
// applied); TIFF and anything else Qt cannot read goes through decodeImage.
QImage makePhotoThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled = {});

// The frame of a video at 1 s, or its first frame when the video is shorter, at its
// natural (display) size fitted into `edge`. GStreamer decodes the video stream only
// (audio is left alone), prerolls in PAUSED and seeks accurately; the video is never
// played. Gives up once `cancelled` answers true, or after `timeoutMs`: then it answers
// timed out, with the first frame when only the seek to 1 s ran out of time.
MadeThumbnail makeVideoThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled = {},
                                 int timeoutMs = 10000);

// Photo or video by the file name (mediaTypeOf); the ThumbnailMaker of the application.
MadeThumbnail makeMediaThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled);

} // namespace vidora
