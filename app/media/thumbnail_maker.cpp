// Thumbnail images. A video's frame comes from one short-lived pipeline per file:
//
//   playbin uri=<file> flags=video|native-video
//     video-sink: videoconvert ! video/x-raw,format=RGBx ! appsink
//
// taken to PAUSED (which prerolls the first frame into the appsink), then, for a video
// of at least one second, an accurate flushing seek to 1 s that prerolls again. Bus
// messages are popped on this (worker) thread in short slices, so a file that never
// prerolls ends at the time limit and a cancelled request within one slice.
#include "thumbnail_maker.h"

#include "capture/image_decoder.h"
#include "media_store.h"
#include "platform/camera/gst/gst_handles.h"
#include "platform/camera/media_framework.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <mutex>

namespace vidora {

namespace {

using namespace camera::gst;

// Bigger files are not read whole into memory to try the fallback decoder.
constexpr qint64 kMaxDecodeBytes = 256ll * 1024 * 1024;
// The size a frame is shown at when its stream reports none.
constexpr QSize kUnknownVideoSize{640, 360};
constexpr gint64 kFramePosition = GST_SECOND;

// playbin's flags: decode video only, with no converters of its own (the sink converts).
constexpr guint kPlayFlagVideo = 1u << 0;
constexpr guint kPlayFlagNativeVideo = 1u << 6;

bool isCancelled(const ThumbnailCancelled &cancelled)
{
    return cancelled && cancelled();
}

void ensureGStreamer()
{
    camera::ensureMediaFramework();
}

enum class Preroll { Done, Failed, TimedOut, Cancelled };

// Waits for the pipeline to preroll (ASYNC_DONE); an error or the end of the stream
// before it fails.
Preroll waitForPreroll(GstBus *bus, const QDeadlineTimer &deadline, const ThumbnailCancelled &cancelled)
{
    constexpr GstClockTime kSlice = 50 * GST_MSECOND;
    const auto types = GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS);
    for (;;) {
        if (isCancelled(cancelled))
            return Preroll::Cancelled;
        if (deadline.hasExpired())
            return Preroll::TimedOut;
        const MessagePtr message = adopt(gst_bus_timed_pop_filtered(bus, kSlice, types));
        if (!message)
            continue;
        return GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE ? Preroll::Done : Preroll::Failed;
    }
}

// The frame of a preroll sample at its display size (pixel aspect applied), fitted into `edge`.
QImage frameImage(const SamplePtr &sample, int edge)
{
    if (!sample)
        return {};
    GstCaps *caps = gst_sample_get_caps(sample.get());
    GstBuffer *buffer = gst_sample_get_buffer(sample.get());
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_RGBx)
        return {};
    VideoFrameMap frame(&info, buffer, GST_MAP_READ);
    if (!frame.ok())
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    const QImage view(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(frame.get(), 0)), width, height,
                      GST_VIDEO_FRAME_PLANE_STRIDE(frame.get(), 0), QImage::Format_RGBX8888);
    QSize natural = kUnknownVideoSize;
    const int parN = GST_VIDEO_INFO_PAR_N(&info);
    const int parD = GST_VIDEO_INFO_PAR_D(&info);
    if (width > 0 && height > 0)
        natural = QSize(parN > 0 && parD > 0 ? int(qint64(width) * parN / parD) : width, height);
    const QSize target = fittedThumbnailSize(natural, edge);
    // The view points into the mapped buffer: the result must be a copy of its own.
    if (target == view.size())
        return view.copy();
    return view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Sets the pipeline to NULL (joining its streaming threads) before its last reference goes.
struct StoppedOnExit
{
    ElementPtr pipeline;
    ~StoppedOnExit()
    {
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
};

} // namespace

QSize fittedThumbnailSize(QSize natural, int edge)
{
    if (natural.width() <= 0 || natural.height() <= 0 || edge <= 0)
        return {};
    if (natural.width() <= edge && natural.height() <= edge)
        return natural;
    return natural.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage makePhotoThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled)
{
    QImage image;
    {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(fittedThumbnailSize(size, edge));
        image = reader.read();
    }
    if (image.isNull()) {
        if (isCancelled(cancelled))
            return {};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDecodeBytes)
            return {};
        image = capture::decodeImage(file.readAll());
        if (image.isNull())
            return {};
    }
    if (image.width() > edge || image.height() > edge)
        image = image.scaled(fittedThumbnailSize(image.size(), edge), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

MadeThumbnail makeVideoThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled, int timeoutMs)
{
    ensureGStreamer();
    const QDeadlineTimer deadline(timeoutMs);
    const QString uri = thumbnailUri(path);
    if (uri.isEmpty() || !QFileInfo(path).isFile())
        return {};

    StoppedOnExit run{adoptFloating(gst_element_factory_make("playbin", nullptr))};
    if (!run.pipeline)
        return {};
    GError *rawError = nullptr;
    const ElementPtr sinkBin = adoptFloating(
        gst_parse_bin_from_description("videoconvert ! video/x-raw,format=RGBx ! appsink name=frames", TRUE, &rawError));
    const ErrorPtr error(rawError);
    if (!sinkBin || error)
        return {};
    const ElementPtr appsink = adopt(gst_bin_get_by_name(GST_BIN(sinkBin.get()), "frames"));
    if (!appsink)
        return {};
    g_object_set(appsink.get(), "max-buffers", 1u, "enable-last-sample", FALSE, nullptr);
    // Audio is not decoded; a fake sink keeps playbin from probing the sound devices.
    const ElementPtr noAudio = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    if (!noAudio)
        return {};
    g_object_set(run.pipeline.get(), "uri", uri.toUtf8().constData(), "flags", kPlayFlagVideo | kPlayFlagNativeVideo,
                 "video-sink", sinkBin.get(), "audio-sink", noAudio.get(), nullptr);

    const BusPtr bus = adopt(gst_element_get_bus(run.pipeline.get()));
    if (gst_element_set_state(run.pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return {};
    const Preroll preroll = waitForPreroll(bus.get(), deadline, cancelled);
    if (preroll != Preroll::Done)
        return MadeThumbnail({}, preroll == Preroll::TimedOut);
    GstAppSink *sink = GST_APP_SINK(appsink.get());
    const SamplePtr first = adopt(gst_app_sink_try_pull_preroll(sink, 0));
    if (!first)
        return {};

    gint64 duration = -1;
    if (gst_element_query_duration(run.pipeline.get(), GST_FORMAT_TIME, &duration) && duration >= kFramePosition &&
        gst_element_seek_simple(run.pipeline.get(), GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), kFramePosition)) {
        const Preroll seek = waitForPreroll(bus.get(), deadline, cancelled);
        if (seek == Preroll::Cancelled)
            return {};
        // The first frame shows meanwhile; the frame at 1 s is for a later request.
        if (seek == Preroll::TimedOut)
            return MadeThumbnail(frameImage(first, edge), true);
        // A video of exactly one second may have no frame at 1 s (the seek ends the
        // stream): its first frame stands in.
        if (seek == Preroll::Done) {
            if (const SamplePtr atOneSecond = adopt(gst_app_sink_try_pull_preroll(sink, 0)))
                return frameImage(atOneSecond, edge);
        }
    }
    return frameImage(first, edge);
}

MadeThumbnail makeMediaThumbnail(const QString &path, int edge, const ThumbnailCancelled &cancelled)
{
    if (mediaTypeOf(QFileInfo(path).fileName()) == kVideoFileType)
        return makeVideoThumbnail(path, edge, cancelled);
    return makePhotoThumbnail(path, edge, cancelled);
}

} // namespace vidora
