#include "gst_camera_controller.h"

#include "../tiff_writer.h"
#include "logging/app_log.h"
#include "logging/startup_marks.h"

#include <gst/app/gstappsink.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace vidora::camera::gst {

namespace {

constexpr auto kDrainTimeout = std::chrono::seconds(10);

// Camera pipelines made and not yet finalised (see livePipelineCount()).
std::atomic<int> gLivePipelines{0};

// A new, empty pipeline, counted until GLib finalises it. The count drops in a weak
// reference's notification, which runs when the last reference goes, on whichever
// thread releases it.
ElementPtr newPipeline()
{
    ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
    if (!pipeline)
        throw std::runtime_error("GStreamer pipeline cannot be made");
    gLivePipelines.fetch_add(1, std::memory_order_relaxed);
    g_object_weak_ref(
        G_OBJECT(pipeline.get()), [](gpointer, GObject *) { gLivePipelines.fetch_sub(1, std::memory_order_relaxed); },
        nullptr);
    return pipeline;
}

ElementPtr makeElement(const char *factory, const char *name = nullptr)
{
    ElementPtr element = adoptFloating(gst_element_factory_make(factory, name));
    if (!element)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return element;
}

// The caps the source is asked for: the mode's size, format and frame rate.
CapsPtr sourceCaps(const CameraMode &mode)
{
    int num = 0;
    int den = 1;
    gst_util_double_to_fraction(mode.frameRate, &num, &den);
    if (mode.isCompressed()) {
        return adopt(gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, mode.width, "height", G_TYPE_INT,
                                         mode.height, "framerate", GST_TYPE_FRACTION, num, den, nullptr));
    }
    return adopt(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, mode.pixelFormat.toUtf8().constData(),
                                     "width", G_TYPE_INT, mode.width, "height", G_TYPE_INT, mode.height, "framerate",
                                     GST_TYPE_FRACTION, num, den, nullptr));
}

// x264 bitrate in kbit/s: about 0.1 bit per pixel at the frame rate, within 1-20 Mbit/s.
int encoderBitrate(const CameraMode &mode)
{
    const double fps = mode.frameRate > 0 ? mode.frameRate : 30.0;
    const double kbps = double(mode.width) * mode.height * fps * 0.1 / 1000.0;
    return int(std::clamp(kbps, 1000.0, 20000.0));
}

// A recording made at its final size is encoded once: it gets the bits per pixel the
// compressor gives a finished video, so it is not worse than one compressed after the stop.
int finishedBitrate(QSize size, const CameraMode &mode)
{
    const double fps = mode.frameRate > 0 ? mode.frameRate : 30.0;
    const double kbps = double(size.width()) * size.height() * fps * 0.15 / 1000.0;
    return int(std::clamp(kbps, 1000.0, 20000.0));
}

QVideoFrame copyToVideoFrame(GstSample *sample)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    VideoFrameMap in(&info, gst_sample_get_buffer(sample), GST_MAP_READ);
    if (!in.ok())
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_YUV420P));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : (height + 1) / 2;
        const int rowBytes = plane == 0 ? width : (width + 1) / 2;
        const auto *src = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(in.get(), plane));
        const int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(in.get(), plane);
        uchar *dst = frame.bits(plane);
        const int dstStride = frame.bytesPerLine(plane);
        for (int y = 0; y < rows; ++y)
            std::memcpy(dst + std::ptrdiff_t(y) * dstStride, src + std::ptrdiff_t(y) * srcStride, size_t(rowBytes));
    }
    frame.unmap();
    return frame;
}

// Streaming thread: the file starts at time zero with the first frame that reaches the
// branch, whatever the clock says. A source that keeps its rate stamps its frames with
// the clock's time, but one that falls behind (a camera that cannot keep up, a picture
// that is slow to draw) stamps them earlier and earlier: an offset taken from the clock
// when the recording starts would put its first frames before zero, and the muxer drops
// them. The offset goes on the tee's pad while the first frame waits in a blocking
// probe, which runs before the pad sends its pending events again: the segment with the
// offset reaches the branch ahead of that frame.
void startAtFirstFrame(GstPad *teePad)
{
    gst_pad_add_probe(
        teePad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BLOCK),
        [](GstPad *pad, GstPadProbeInfo *info, gpointer) {
            // Frames pushed before the branch is linked go nowhere; the first linked one counts.
            if (!gst_pad_is_linked(pad))
                return GST_PAD_PROBE_PASS;
            GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            const RefPtr<GstEvent> segmentEvent = adopt(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
            if (buffer && GST_BUFFER_PTS_IS_VALID(buffer) && segmentEvent) {
                const GstSegment *segment = nullptr;
                gst_event_parse_segment(segmentEvent.get(), &segment);
                const guint64 running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
                if (GST_CLOCK_TIME_IS_VALID(running))
                    gst_pad_set_offset(pad, -gint64(running));
            }
            return GST_PAD_PROBE_REMOVE;
        },
        nullptr, nullptr);
}

// What a pipeline error means for the user. v4l2src reports a device that another
// program streams from as a busy resource (EBUSY at S_FMT or REQBUFS), a refused open()
// with the system's text for its errno, and a device pulled out with ENODEV's.
CameraErrorCode classifyError(const GError *error, const char *debug)
{
    if (!error || error->domain != GST_RESOURCE_ERROR)
        return CameraErrorCode::failed;
    if (error->code == GST_RESOURCE_ERROR_BUSY)
        return CameraErrorCode::busy;
    if (error->code == GST_RESOURCE_ERROR_NOT_FOUND)
        return CameraErrorCode::gone;
    const QByteArray details(debug ? debug : "");
    if (details.contains(g_strerror(EBUSY)))
        return CameraErrorCode::busy;
    if (details.contains(g_strerror(ENODEV)))
        return CameraErrorCode::gone;
    return CameraErrorCode::failed;
}

RecordingResult recordingError(const QString &code, const QString &message)
{
    RecordingResult result;
    result.error = CaptureError{code, message, {}};
    return result;
}

// videobalance as a simulated camera's controls, in whole steps: brightness -100..100
// (the element's -1..1), contrast and saturation 0..200 (0..2), 0, 100 and 100 leaving
// the picture as it is (the element then passes frames through untouched).
class BalanceControls final : public CameraControls
{
public:
    explicit BalanceControls(ElementPtr balance) : balance_(std::move(balance)) {}

    QList<ControlInfo> query() override
    {
        QList<ControlInfo> out;
        for (const Property &p : kProperties) {
            double value = 0;
            g_object_get(balance_.get(), p.name, &value, nullptr);
            ControlInfo info;
            info.id = p.id;
            info.kind = ControlKind::range;
            info.minimum = p.minimum;
            info.maximum = p.maximum;
            info.step = 1;
            info.defaultValue = p.defaultValue;
            info.value = int(std::lround(value * 100.0));
            out.append(info);
        }
        return out;
    }

    ControlResult set(ControlId id, int value) override
    {
        for (const Property &p : kProperties) {
            if (p.id == id) {
                const double v = std::clamp(value, p.minimum, p.maximum) / 100.0;
                g_object_set(balance_.get(), p.name, v, nullptr);
                return {ControlOutcome::applied, {}};
            }
        }
        return {ControlOutcome::unsupported, {}};
    }

private:
    struct Property
    {
        ControlId id;
        const char *name;
        int minimum, maximum, defaultValue;
    };
    static constexpr Property kProperties[] = {
        {ControlId::brightness, "brightness", -100, 100, 0},
        {ControlId::contrast, "contrast", 0, 200, 100},
        {ControlId::saturation, "saturation", 0, 200, 100},
    };
    ElementPtr balance_;
};

} // namespace

PictureResult encodeSampleAsTiff(GstSample *sample)
{
    PictureResult result;
    GstVideoInfo in;
    if (!gst_video_info_from_caps(&in, gst_sample_get_caps(sample))) {
        result.error = QStringLiteral("frame without video format");
        return result;
    }
    GstVideoInfo out;
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_RGB, GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in));
    out.fps_n = in.fps_n; // the converter wants equal frame rates
    out.fps_d = in.fps_d;
    const BufferPtr rgb = adopt(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&out), nullptr));
    {
        VideoFrameMap src(&in, gst_sample_get_buffer(sample), GST_MAP_READ);
        VideoFrameMap dst(&out, rgb.get(), GST_MAP_WRITE);
        // The conversion is the still's largest step (about 40 ms for a 1080p frame on one
        // core): it runs in bands, one per core.
        GstStructure *options = gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT,
                                                  guint(std::max(1, QThread::idealThreadCount())), nullptr);
        ConverterPtr converter(gst_video_converter_new(&in, &out, options));
        if (!src.ok() || !dst.ok() || !converter) {
            result.error = QStringLiteral("frame cannot be converted to RGB");
            return result;
        }
        gst_video_converter_frame(converter.get(), src.get(), dst.get());
    }
    VideoFrameMap mapped(&out, rgb.get(), GST_MAP_READ);
    if (!mapped.ok()) {
        result.error = QStringLiteral("frame cannot be read");
        return result;
    }
    result.size = QSize(GST_VIDEO_INFO_WIDTH(&out), GST_VIDEO_INFO_HEIGHT(&out));
    result.tiff = encodeRgbTiff(static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(mapped.get(), 0)),
                                result.size.width(), result.size.height(),
                                GST_VIDEO_FRAME_PLANE_STRIDE(mapped.get(), 0));
    if (result.tiff.isEmpty())
        result.error = QStringLiteral("TIFF encoding failed");
    return result;
}

QByteArray mjpegDecoder()
{
    const QByteArray wanted = qgetenv("VIDORA_MJPEG_DECODER");
    if ((wanted == "jpegdec" || wanted == "avdec_mjpeg") && adopt(gst_element_factory_find(wanted.constData())))
        return wanted;
    return QByteArray(kDefaultMjpegDecoder);
}

GstCameraController::GstCameraController(QString identifier, PictureResolution preset, CameraMode mode,
                                         ElementPtr source, QObject *parent)
    : CameraController(parent), identifier_(std::move(identifier)), preset_(preset), mode_(std::move(mode)),
      source_(std::move(source))
{
}

GstCameraController::~GstCameraController()
{
    // A recording still running keeps what its fragments hold; the pipeline stops here.
    stopPipeline();
}

bool GstCameraController::start()
{
    markStartup(QStringLiteral("camera pipeline starting"));
    try {
        pipeline_ = newPipeline();
        ElementPtr srcCaps = makeElement("capsfilter");
        g_object_set(srcCaps.get(), "caps", sourceCaps(mode_).get(), nullptr);
        ElementPtr decoder;
        if (mode_.isCompressed())
            decoder = makeElement(mjpegDecoder().constData());
        ElementPtr convert = makeElement("videoconvert");
        g_object_set(convert.get(), "n-threads", 2, nullptr);
        // A simulated camera's picture controls: brightness, contrast and saturation.
        ElementPtr balance;
        if (VirtualCameras::numberOf(identifier_))
            balance = makeElement("videobalance");
        crop_ = makeElement("videocrop");
        ElementPtr scale = makeElement("videoscale");
        g_object_set(scale.get(), "n-threads", 2, nullptr);
        ElementPtr outCaps = makeElement("capsfilter");
        const CapsPtr i420 = adopt(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                                       G_TYPE_INT, mode_.width, "height", G_TYPE_INT, mode_.height,
                                                       "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
        g_object_set(outCaps.get(), "caps", i420.get(), nullptr);
        tee_ = makeElement("tee");
        g_object_set(tee_.get(), "allow-not-linked", TRUE, nullptr);
        ElementPtr previewQueue = makeElement("queue");
        g_object_set(previewQueue.get(), "leaky", 2 /* downstream */, "max-size-buffers", 2, "max-size-bytes", 0,
                     "max-size-time", guint64(0), nullptr);
        ElementPtr appsink = makeElement("appsink");
        g_object_set(appsink.get(), "sync", FALSE, "max-buffers", 1, "drop", TRUE, "emit-signals", FALSE, nullptr);

        GstBin *bin = GST_BIN(pipeline_.get());
        std::vector<ElementPtr> chain{source_, srcCaps};
        if (decoder)
            chain.push_back(decoder);
        chain.push_back(convert);
        if (balance)
            chain.push_back(balance);
        for (const ElementPtr &e : {crop_, scale, outCaps, tee_})
            chain.push_back(e);
        for (const ElementPtr &e : chain) {
            if (!addToBin(bin, e))
                throw std::runtime_error("pipeline elements cannot be added");
        }
        if (!addToBin(bin, previewQueue, appsink))
            throw std::runtime_error("preview elements cannot be added");
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            if (!gst_element_link(chain[i].get(), chain[i + 1].get()))
                throw std::runtime_error("pipeline elements cannot be linked");
        }
        if (!gst_element_link_many(tee_.get(), previewQueue.get(), appsink.get(), nullptr))
            throw std::runtime_error("preview branch cannot be linked");

        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstCameraController::onNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(appsink.get()), &callbacks, this, nullptr);
        const BusPtr bus = adopt(gst_element_get_bus(pipeline_.get()));
        gst_bus_set_sync_handler(bus.get(), &GstCameraController::onBusMessage, this, nullptr);

        if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            throw std::runtime_error("camera cannot start streaming");
        hardwareZoom_ = hardwareZoom(source_.get());
        controls_ = balance ? std::make_unique<BalanceControls>(balance) : deviceControls(source_.get(), identifier_);
        appLog(QStringLiteral("[Camera] opened %1 in %2").arg(identifier_, modeText(mode_)));
        return true;
    } catch (const std::exception &e) {
        {
            // The pipeline's own report (posted while the state changed) says more than
            // the step that failed.
            QMutexLocker lock(&firstErrorMutex_);
            startError_ = firstError_.value_or(CameraError{CameraErrorCode::failed, QString::fromUtf8(e.what())});
        }
        // A busy device is the caller's to report (it tries again and says so once).
        if (startError_.code != CameraErrorCode::busy) {
            appLog(QStringLiteral("[Camera] cannot open %1: %2 (%3)")
                       .arg(identifier_, startError_.message, textForm(startError_.code)),
                   true);
        }
        stopPipeline();
        return false;
    }
}

void GstCameraController::stopPipeline()
{
    if (!pipeline_) {
        lease_.reset();
        return;
    }
    // Setting NULL waits for the streaming threads, so no callback runs after this, and
    // closes the device: only now may it be opened again.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    lease_.reset();
    const BusPtr bus = adopt(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    if (recording_) {
        // Cut off with the camera: what was still on its way did not reach the file.
        lastStats_ = endedRecordingStats(recording_->framesIn.load(), recording_->framesEncoded.load());
        appLog(QStringLiteral("[Camera] recording cut off with the camera: %1 (%2)")
                   .arg(recording_->path, recordingStatsText(lastStats_)),
               lastStats_.framesDropped > 0);
    }
    recording_.reset();
    tee_.reset();
    crop_.reset();
    controls_.reset();
    pipeline_.reset();
    stopped_ = true;
    QMutexLocker lock(&frameMutex_);
    latestSample_.reset();
    pendingFrame_.reset();
}

GstFlowReturn GstCameraController::onNewSample(GstAppSink *sink, gpointer self)
{
    if (SamplePtr sample = adopt(gst_app_sink_pull_sample(sink)))
        static_cast<GstCameraController *>(self)->handleSample(std::move(sample));
    return GST_FLOW_OK;
}

// Streaming thread: keep the sample for a still, copy it for the preview and post one
// delivery at a time to the UI thread, which shows whichever frame is latest by then.
void GstCameraController::handleSample(SamplePtr sample)
{
    QVideoFrame frame = copyToVideoFrame(sample.get());
    {
        QMutexLocker lock(&frameMutex_);
        latestSample_ = std::move(sample);
        if (frame.isValid())
            pendingFrame_ = std::move(frame);
    }
    if (!framePosted_.exchange(true))
        QMetaObject::invokeMethod(this, &GstCameraController::deliverFrame, Qt::QueuedConnection);
}

void GstCameraController::deliverFrame()
{
    framePosted_ = false;
    std::optional<QVideoFrame> frame;
    {
        QMutexLocker lock(&frameMutex_);
        frame.swap(pendingFrame_);
    }
    if (!frame)
        return;
    if (sink_) {
        sink_->setVideoFrame(*frame);
        ++delivered_.count;
        delivered_.size = frame->size();
    }
    if (!initialised_) {
        initialised_ = true;
        markFirstCameraPicture();
        Q_EMIT initialised(frame->size());
    }
}

// Streaming threads: every message is handled here and dropped, so each one is ours to
// release. A message keeps the element that posted it alive, and through it the whole
// pipeline, so one left unreleased would keep every closed camera's pipeline in memory.
GstBusSyncReply GstCameraController::onBusMessage(GstBus *, GstMessage *raw, gpointer self)
{
    const MessagePtr message = adopt(raw);
    auto *controller = static_cast<GstCameraController *>(self);
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
        GError *rawError = nullptr;
        gchar *rawDebug = nullptr;
        gst_message_parse_error(message.get(), &rawError, &rawDebug);
        ErrorPtr error(rawError);
        CharPtr debug(rawDebug);
        const QString source = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message.get())));
        const QString text =
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error ? error->message : "unknown error"), source);
        const CameraError cameraError{classifyError(error.get(), debug.get()), text};
        if (source.startsWith(QLatin1String("recording-"))) {
            // The branch failed (a full disk, an encoder error): from now on the tee
            // drops what it would hand the branch, so the failure does not travel up
            // to the camera, and the UI thread ends the recording.
            controller->cutOffRecordingBranch();
            QMetaObject::invokeMethod(
                controller, [controller, text] { controller->handleRecordingError(text); }, Qt::QueuedConnection);
        } else {
            {
                QMutexLocker lock(&controller->firstErrorMutex_);
                if (!controller->firstError_)
                    controller->firstError_ = cameraError;
            }
            QMetaObject::invokeMethod(
                controller, [controller, cameraError] { controller->handleError(cameraError); }, Qt::QueuedConnection);
        }
    } else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_WARNING) {
        GError *rawError = nullptr;
        gst_message_parse_warning(message.get(), &rawError, nullptr);
        ErrorPtr error(rawError);
        appLog(QStringLiteral("[Camera] warning: %1").arg(QString::fromUtf8(error ? error->message : "")));
    }
    return GST_BUS_DROP;
}

void GstCameraController::handleError(const CameraError &error)
{
    if (stopped_)
        return;
    const QString &message = error.message;
    appLog(QStringLiteral("[Camera] %1 stopped: %2 (%3)").arg(identifier_, message, textForm(error.code)), true);
    RecordingFinished onFinished;
    QString path;
    if (recording_) {
        onFinished = std::move(recording_->onFinished);
        path = recording_->path;
    }
    stopPipeline();
    if (onFinished) {
        RecordingResult result;
        result.error = CaptureError{QStringLiteral("cameraError"), message, path};
        result.stats = lastStats_;
        onFinished(result);
    }
    Q_EMIT failed(error);
}

void GstCameraController::cutOffRecordingBranch()
{
    QMutexLocker lock(&recordingPadMutex_);
    if (!recordingTeePad_)
        return;
    gst_pad_add_probe(
        recordingTeePad_.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad *, GstPadProbeInfo *, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr, nullptr);
}

// A failure of the recording branch ends the recording and leaves the camera running:
// what the file holds so far stays, and the callback hears the error with the file's path.
void GstCameraController::handleRecordingError(const QString &message)
{
    if (stopped_ || !recording_)
        return;
    const QString path = recording_->path;
    const bool wasStopping = recording_->stopping;
    RecordingFinished onFinished = std::move(recording_->onFinished);
    teardownRecording();
    appLog(QStringLiteral("[Camera] recording to %1 ended by an error: %2 (%3)")
               .arg(path, message, recordingStatsText(lastStats_)),
           true);
    if (onFinished) {
        RecordingResult result;
        result.error = CaptureError{QStringLiteral("writeError"), message, path};
        result.stats = lastStats_;
        onFinished(result);
    }
    // A stop waiting for the branch to drain ends now, finding no recording.
    if (wasStopping)
        Q_EMIT recordingDrained();
}

QCoro::Task<PictureResult> GstCameraController::takePicture()
{
    SamplePtr sample;
    {
        QMutexLocker lock(&frameMutex_);
        sample = latestSample_;
    }
    if (!sample) {
        PictureResult none;
        none.error = stopped_ ? QStringLiteral("camera is closed") : QStringLiteral("no frame yet");
        appLog(QStringLiteral("[Camera] take picture: %1").arg(none.error), true);
        co_return none;
    }
    // Conversion and encoding run on the thread pool, on a reference of their own to the
    // sample, which is only read. The future is named and awaited on its own line: GCC 12
    // destroys the captures of a lambda made inside a co_await expression twice.
    QFuture<PictureResult> encoding = QtConcurrent::run([sample] { return encodeSampleAsTiff(sample.get()); });
    PictureResult result = co_await encoding;
    if (!result.ok())
        appLog(QStringLiteral("[Camera] take picture failed: %1").arg(result.error), true);
    co_return result;
}

RecordingStats GstCameraController::recordingStats() const
{
    if (recording_)
        return RecordingStats{recording_->framesIn.load(), recording_->framesEncoded.load()};
    return lastStats_;
}

QCoro::Task<StartRecordingResult> GstCameraController::startRecording(RecordingOptions options,
                                                                      RecordingFinished onFinished)
{
    StartRecordingResult answer;
    if (!pipeline_ || stopped_) {
        answer.error = QStringLiteral("camera is closed");
    } else if (recording_) {
        answer.error = QStringLiteral("a recording is already running");
    }
    if (!answer.error.isEmpty()) {
        appLog(QStringLiteral("[Camera] start recording: %1").arg(answer.error), true);
        co_return answer;
    }
    const QString path = options.outputPath.isEmpty() ? stagingRecordingPath() : options.outputPath;
    try {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("the recording's folder cannot be created");
        recording_.emplace();
        Recording &rec = *recording_;
        rec.path = path;
        rec.onFinished = std::move(onFinished);
        // Named "recording-..." so that an error of the branch (a full disk) is told
        // apart from one of the camera: it ends the recording, not the camera.
        const QByteArray suffix = QByteArray::number(++recordingSerial_);
        const auto named = [&suffix](const char *factory, const char *role) {
            return makeElement(factory, (QByteArray("recording-") + role + '-' + suffix).constData());
        };
        rec.queue = named("queue", "queue");
        // Up to a second of frames may wait for the encoder; beyond that frames are
        // dropped (and counted) rather than stalling the preview.
        g_object_set(rec.queue.get(), "leaky", 2, "max-size-buffers", 0, "max-size-bytes", 0, "max-size-time",
                     guint64(GST_SECOND), nullptr);
        // The picture brought to its final size on the way to the encoder: part of the
        // frame cut out, then scaled.
        const QRect whole(0, 0, mode_.width, mode_.height);
        const std::optional<RecordingFrame> frame =
            options.frame && options.frame->size.width() >= 2 && options.frame->size.height() >= 2 &&
                    (options.frame->crop.isEmpty() || whole.contains(options.frame->crop))
                ? options.frame
                : std::nullopt;
        if (options.frame && !frame)
            appLog(QStringLiteral("[Camera] recording picture %1x%2 does not fit the frame; recording the frame as it is")
                       .arg(options.frame->size.width())
                       .arg(options.frame->size.height()),
                   true);
        if (frame) {
            const QRect crop = frame->crop.isEmpty() ? whole : frame->crop;
            if (crop != whole) {
                rec.crop = named("videocrop", "crop");
                g_object_set(rec.crop.get(), "left", crop.left(), "top", crop.top(), "right",
                             whole.right() - crop.right(), "bottom", whole.bottom() - crop.bottom(), nullptr);
            }
            rec.scale = named("videoscale", "scale");
            gst_util_set_object_arg(G_OBJECT(rec.scale.get()), "method",
                                    recordingScaleMethod(crop.size(), frame->size));
            rec.size = named("capsfilter", "size");
            const CapsPtr caps = adopt(gst_caps_new_simple(
                "video/x-raw", "width", G_TYPE_INT, frame->size.width() & ~1, "height", G_TYPE_INT,
                frame->size.height() & ~1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
            g_object_set(rec.size.get(), "caps", caps.get(), nullptr);
        }
        rec.encoder = named("x264enc", "encoder");
        gst_util_set_object_arg(G_OBJECT(rec.encoder.get()), "tune", "zerolatency");
        gst_util_set_object_arg(G_OBJECT(rec.encoder.get()), "speed-preset", "superfast");
        const int bitrate = frame ? finishedBitrate(frame->size, mode_) : encoderBitrate(mode_);
        g_object_set(rec.encoder.get(), "bitrate", guint(bitrate), "key-int-max", 30, nullptr);
        rec.parser = named("h264parse", "parser");
        rec.muxer = named("mp4mux", "muxer");
        g_object_set(rec.muxer.get(), "fragment-duration", guint(1000), nullptr);
        rec.sink = named("filesink", "sink");
        g_object_set(rec.sink.get(), "location", QFile::encodeName(path).constData(), "async", FALSE, nullptr);

        std::vector<GstElement *> chain{rec.queue.get()};
        for (const ElementPtr *e : {&rec.crop, &rec.scale, &rec.size})
            if (*e)
                chain.push_back(e->get());
        for (const ElementPtr *e : {&rec.encoder, &rec.parser, &rec.muxer, &rec.sink})
            chain.push_back(e->get());
        for (GstElement *e : chain) {
            if (!gst_bin_add(GST_BIN(pipeline_.get()), e))
                throw std::runtime_error("recording elements cannot be added");
        }
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            if (!gst_element_link(chain[i], chain[i + 1]))
                throw std::runtime_error("recording elements cannot be linked");
        }

        const PadPtr queueSink = adopt(gst_element_get_static_pad(rec.queue.get(), "sink"));
        gst_pad_add_probe(
            queueSink.get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer r) {
                ++static_cast<Recording *>(r)->framesIn;
                return GST_PAD_PROBE_OK;
            },
            &rec, nullptr);
        const PadPtr encoded = adopt(gst_element_get_static_pad(rec.encoder.get(), "src"));
        gst_pad_add_probe(
            encoded.get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer r) {
                ++static_cast<Recording *>(r)->framesEncoded;
                return GST_PAD_PROBE_OK;
            },
            &rec, nullptr);
        const PadPtr fileSink = adopt(gst_element_get_static_pad(rec.sink.get(), "sink"));
        gst_pad_add_probe(
            fileSink.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
            [](GstPad *, GstPadProbeInfo *info, gpointer user) {
                if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
                    auto *controller = static_cast<GstCameraController *>(user);
                    controller->recording_->drained = true;
                    QMetaObject::invokeMethod(controller, &GstCameraController::recordingDrained,
                                              Qt::QueuedConnection);
                }
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);

        for (auto e = chain.rbegin(); e != chain.rend(); ++e)
            gst_element_sync_state_with_parent(*e);

        rec.teePad = adopt(gst_element_request_pad_simple(tee_.get(), "src_%u"));
        if (!rec.teePad)
            throw std::runtime_error("recording branch cannot be attached");
        startAtFirstFrame(rec.teePad.get());
        if (gst_pad_link(rec.teePad.get(), queueSink.get()) != GST_PAD_LINK_OK)
            throw std::runtime_error("recording branch cannot be attached");
        {
            QMutexLocker lock(&recordingPadMutex_);
            recordingTeePad_ = rec.teePad;
        }
        if (frame)
            appLog(QStringLiteral("[Camera] recording %1 to %2 at %3x%4")
                       .arg(modeText(mode_), path)
                       .arg(frame->size.width() & ~1)
                       .arg(frame->size.height() & ~1));
        else
            appLog(QStringLiteral("[Camera] recording %1 to %2").arg(modeText(mode_), path));
        answer.started = true;
    } catch (const std::exception &e) {
        answer.error = QString::fromUtf8(e.what());
        appLog(QStringLiteral("[Camera] start recording failed: %1").arg(answer.error), true);
        teardownRecording();
    }
    co_return answer;
}

void GstCameraController::teardownRecording()
{
    if (!recording_)
        return;
    Recording &rec = *recording_;
    lastStats_ = endedRecordingStats(rec.framesIn.load(), rec.framesEncoded.load());
    {
        QMutexLocker lock(&recordingPadMutex_);
        recordingTeePad_.reset();
    }
    if (rec.teePad && tee_) {
        gst_element_release_request_pad(tee_.get(), rec.teePad.get());
    }
    if (pipeline_) {
        for (const ElementPtr *e :
             {&rec.queue, &rec.crop, &rec.scale, &rec.size, &rec.encoder, &rec.parser, &rec.muxer, &rec.sink}) {
            if (!*e)
                continue;
            gst_element_set_state(e->get(), GST_STATE_NULL);
            if (GST_OBJECT_PARENT(e->get()) == GST_OBJECT(pipeline_.get()))
                gst_bin_remove(GST_BIN(pipeline_.get()), e->get());
        }
    }
    recording_.reset();
}

RecordingResult GstCameraController::finishedResult(const QString &path, bool drained) const
{
    RecordingResult result;
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0) {
        result.file = CapturedFile{path, {}};
        if (!drained)
            appLog(QStringLiteral("[Camera] recording did not drain in time; %1 keeps its finished fragments")
                       .arg(path),
                   true);
    } else {
        result.error = CaptureError{QStringLiteral("noFile"), QStringLiteral("the recording wrote no video"), path};
    }
    return result;
}

QCoro::Task<RecordingResult> GstCameraController::stopRecording()
{
    if (!recording_ || !pipeline_) {
        RecordingResult none;
        none.error = CaptureError{QStringLiteral("notRecording"), QStringLiteral("no recording is running"), {}};
        appLog(QStringLiteral("[Camera] stop recording: no recording is running"), true);
        co_return none;
    }
    Recording &rec = *recording_;
    if (rec.stopping) {
        appLog(QStringLiteral("[Camera] stop recording: already stopping"), true);
        co_return recordingError(QStringLiteral("stopping"), QStringLiteral("the recording is already stopping"));
    }
    rec.stopping = true;
    // Detach the branch from the tee when no buffer is passing, then end its stream so
    // the muxer writes its last fragment.
    gst_pad_add_probe(
        rec.teePad.get(), GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad *pad, GstPadProbeInfo *, gpointer user) {
            const PadPtr peer = adopt(gst_pad_get_peer(pad));
            if (peer) {
                gst_pad_unlink(pad, peer.get());
                gst_pad_send_event(peer.get(), gst_event_new_eos());
            }
            (void)user;
            return GST_PAD_PROBE_REMOVE;
        },
        nullptr, nullptr);

    if (!rec.drained) {
        QPointer<GstCameraController> self(this);
        co_await qCoro(this, &GstCameraController::recordingDrained, kDrainTimeout);
        if (!self) {
            co_return recordingError(QStringLiteral("closed"), QStringLiteral("camera closed while stopping"));
        }
    }
    if (!recording_) {
        // The camera failed while the branch drained; its error went to the callback.
        RecordingResult failed =
            recordingError(QStringLiteral("cameraError"), QStringLiteral("camera stopped while recording"));
        failed.stats = lastStats_;
        co_return failed;
    }
    const bool drained = recording_->drained;
    const QString path = recording_->path;
    RecordingFinished onFinished = std::move(recording_->onFinished);
    teardownRecording();
    RecordingResult result = finishedResult(path, drained);
    result.stats = lastStats_;
    // One line with the frame counts; frames the file lacks make it an error line.
    appLog(QStringLiteral("[Camera] recording stopped: %1 (%2)")
               .arg(result.file ? path : result.error->message, recordingStatsText(result.stats)),
           result.stats.framesDropped > 0);
    if (onFinished)
        onFinished(result);
    co_return result;
}

bool GstCameraController::setZoom(double factor)
{
    if (!pipeline_ || !std::isfinite(factor))
        return false;
    factor = std::max(1.0, factor);
    zoom_ = factor;
    if (hardwareZoom_)
        return applyHardwareZoom(source_.get(), *hardwareZoom_, factor);
    // Digital zoom: crop the centre 1/factor of the frame (even sizes for I420); the
    // scaler brings it back to the stream size.
    const int keepW = std::max(2, int(std::lround(mode_.width / factor)) & ~1);
    const int keepH = std::max(2, int(std::lround(mode_.height / factor)) & ~1);
    const int cropW = mode_.width - keepW;
    const int cropH = mode_.height - keepH;
    const int left = (cropW / 2) & ~1;
    const int top = (cropH / 2) & ~1;
    g_object_set(crop_.get(), "left", left, "right", cropW - left, "top", top, "bottom", cropH - top, nullptr);
    return true;
}

QList<ControlInfo> GstCameraController::controls()
{
    return pipeline_ && controls_ ? controls_->query() : QList<ControlInfo>{};
}

ControlResult GstCameraController::setControl(ControlId id, int value)
{
    if (!pipeline_ || !controls_)
        return {ControlOutcome::unsupported, {}};
    return controls_->set(id, value);
}

QCoro::Task<void> GstCameraController::destroy()
{
    if (recording_ && recording_->stopping && !recording_->drained) {
        // A stop is finishing the file: let it end before the pipeline goes.
        const QPointer<GstCameraController> self(this);
        co_await qCoro(this, &GstCameraController::recordingDrained, kDrainTimeout);
        if (!self)
            co_return;
    } else if (recording_) {
        QCoro::Task<RecordingResult> stopping = stopRecording();
        co_await std::move(stopping);
    }
    if (pipeline_)
        appLog(QStringLiteral("[Camera] closed %1").arg(identifier_));
    stopPipeline();
}

} // namespace vidora::camera::gst

namespace vidora::camera {

int livePipelineCount()
{
    return gst::gLivePipelines.load(std::memory_order_relaxed);
}

} // namespace vidora::camera
