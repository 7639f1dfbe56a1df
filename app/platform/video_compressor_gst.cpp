// The GStreamer video compressor. Each compression runs two pipelines one after the
// other on GStreamer's streaming threads, driven from the UI thread:
//
//   probe:     filesrc ! qtdemux  video_0 ! h264parse ! fakesink            (to PAUSED)
//   re-encode: filesrc ! qtdemux  video_0 ! queue ! h264parse ! avdec_h264 ! videorate
//                ! rate caps ! queue ! videoconvert ! videoscale ! I420 WxH caps ! queue
//                ! x264enc ! mp4mux ! filesink
//   copy:      filesrc ! qtdemux  video_0 ! h264parse ! mp4mux ! filesink
//
// The probe prerolls the demuxer and parser only (nothing is decoded) and reads the
// stream's size, pixel aspect and frame rate from the parser's caps; from them the
// output size is chosen, and a stream that already has it and the rate is remuxed.
#include "video_compressor.h"

#include "camera/gst/gst_handles.h"
#include "camera/media_framework.h"
#include "logging/app_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <coroutine>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace vidora {

namespace {

using namespace camera::gst;

constexpr int kProgressIntervalMs = 200;

ElementPtr makeElement(const char *factory, const char *name = nullptr)
{
    ElementPtr element = adoptFloating(gst_element_factory_make(factory, name));
    if (!element)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return element;
}

// How a pipeline run ended.
enum class RunEnd { Pending, Done, Failed, Aborted };

// One pipeline, run until its bus says it is done (EOS, or ASYNC_DONE for a pipeline that
// only prerolls) or failed, or until it is aborted. Bus messages are taken on the
// streaming threads by a sync handler and posted to the UI thread; the coroutine waits
// with `co_await run->ended()` and is resumed there. Lives in a shared pointer: the
// posted calls hold a weak one and do nothing once the run is gone.
class PipelineRun : public std::enable_shared_from_this<PipelineRun>
{
public:
    struct Ended
    {
        PipelineRun *run;
        bool await_ready() const noexcept { return run->end_ != RunEnd::Pending; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { run->waiter_ = waiter; }
        RunEnd await_resume() const noexcept { return run->end_; }
    };

    explicit PipelineRun(GstMessageType doneOn)
        : pipeline_(adoptFloating(gst_pipeline_new(nullptr))), doneOn_(doneOn)
    {
        if (!pipeline_)
            throw std::runtime_error("GStreamer pipeline cannot be made");
    }
    ~PipelineRun() { stop(); }
    PipelineRun(const PipelineRun &) = delete;
    PipelineRun &operator=(const PipelineRun &) = delete;

    GstBin *bin() const { return GST_BIN(pipeline_.get()); }

    // filesrc ! qtdemux, whose first video pad is linked to `head` when it appears; other
    // tracks (audio) stay unlinked and are dropped.
    void addSource(const QString &path, const ElementPtr &head)
    {
        ElementPtr source = makeElement("filesrc", "source");
        g_object_set(source.get(), "location", QFile::encodeName(path).constData(), nullptr);
        demux_ = makeElement("qtdemux", "demux");
        videoHead_ = head;
        if (!addToBin(bin(), source, demux_) || !gst_element_link(source.get(), demux_.get()))
            throw std::runtime_error("the file source cannot be linked to the demuxer");
        g_signal_connect(demux_.get(), "pad-added", G_CALLBACK(&PipelineRun::onPadAdded), this);
        g_signal_connect(demux_.get(), "no-more-pads", G_CALLBACK(&PipelineRun::onNoMorePads), this);
    }

    // Links `elements` in a row, after adding them to the pipeline.
    void addChain(std::initializer_list<ElementPtr> elements)
    {
        const ElementPtr *previous = nullptr;
        for (const ElementPtr &element : elements) {
            if (!addToBin(bin(), element))
                throw std::runtime_error("pipeline elements cannot be added");
            if (previous && !gst_element_link(previous->get(), element.get())) {
                throw std::runtime_error(std::string("cannot link ") + GST_OBJECT_NAME(previous->get()) + " to " +
                                         GST_OBJECT_NAME(element.get()));
            }
            previous = &element;
        }
    }

    bool start(GstState state)
    {
        const BusPtr bus = adopt(gst_element_get_bus(pipeline_.get()));
        gst_bus_set_sync_handler(bus.get(), &PipelineRun::onBusMessage, this, nullptr);
        return gst_element_set_state(pipeline_.get(), state) != GST_STATE_CHANGE_FAILURE;
    }

    Ended ended() { return Ended{this}; }
    const QString &errorText() const { return error_; }

    // Reports position / duration to `onProgress` every 200 ms while the run lasts, only
    // when it has grown.
    void reportProgress(VideoCompressor::Progress onProgress)
    {
        if (!onProgress)
            return;
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(kProgressIntervalMs);
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this, onProgress] {
            gint64 position = 0;
            gint64 duration = 0;
            if (!gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &duration) || duration <= 0 ||
                !gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position) || position < 0)
                return;
            const double fraction = std::clamp(double(position) / double(duration), 0.0, 1.0);
            if (fraction > reported_) {
                reported_ = fraction;
                onProgress(fraction);
            }
        });
        timer_->start();
    }
    double reported() const { return reported_; }

    // Sets the pipeline to NULL, which joins its streaming threads: no handler of this run
    // runs afterwards.
    void stop()
    {
        stopTimer();
        if (!pipeline_)
            return;
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        const BusPtr bus = adopt(gst_element_get_bus(pipeline_.get()));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        demux_.reset();
        videoHead_.reset();
        pipeline_.reset();
    }

    // Stops the pipeline and resumes the waiting coroutine with Aborted (at once, here).
    void abort()
    {
        stop();
        finish(RunEnd::Aborted, {});
    }

private:
    void finish(RunEnd end, const QString &text)
    {
        if (end_ != RunEnd::Pending)
            return;
        end_ = end;
        error_ = text;
        stopTimer();
        if (std::coroutine_handle<> waiter = std::exchange(waiter_, {}))
            waiter.resume();
    }

    // Any thread: hands the end of the run to the UI thread.
    void post(RunEnd end, QString text)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [weak = weak_from_this(), end, text = std::move(text)] {
                // Held for the whole call: the resumed coroutine may drop its own reference.
                if (const std::shared_ptr<PipelineRun> run = weak.lock())
                    run->finish(end, text);
            },
            Qt::QueuedConnection);
    }

    // Stopped, not deleted: this may run inside the timer's own callback. The timer goes
    // with the run (Qt allows a sender to be deleted while its signal is delivered).
    void stopTimer()
    {
        if (timer_)
            timer_->stop();
    }

    static void onPadAdded(GstElement *, GstPad *pad, gpointer data)
    {
        auto *run = static_cast<PipelineRun *>(data);
        const CharPtr name(gst_pad_get_name(pad));
        if (!name || std::strcmp(name.get(), "video_0") != 0)
            return;
        const PadPtr sink = adopt(gst_element_get_static_pad(run->videoHead_.get(), "sink"));
        if (!sink || gst_pad_link(pad, sink.get()) != GST_PAD_LINK_OK) {
            run->post(RunEnd::Failed, QStringLiteral("the video track is not H.264"));
            return;
        }
        run->videoLinked_ = true;
    }

    static void onNoMorePads(GstElement *, gpointer data)
    {
        auto *run = static_cast<PipelineRun *>(data);
        if (!run->videoLinked_)
            run->post(RunEnd::Failed, QStringLiteral("the file has no video track"));
    }

    // Streaming threads: every message is dropped here, so each one is ours to release
    // (a message keeps the element that posted it, and so the pipeline, alive).
    static GstBusSyncReply onBusMessage(GstBus *, GstMessage *raw, gpointer data)
    {
        const MessagePtr message = adopt(raw);
        auto *run = static_cast<PipelineRun *>(data);
        const GstMessageType type = GST_MESSAGE_TYPE(message.get());
        if (type == GST_MESSAGE_ERROR) {
            GError *rawError = nullptr;
            gchar *rawDebug = nullptr;
            gst_message_parse_error(message.get(), &rawError, &rawDebug);
            const ErrorPtr error(rawError);
            const CharPtr debug(rawDebug);
            run->post(RunEnd::Failed, QStringLiteral("%1 (%2)").arg(
                                          QString::fromUtf8(error ? error->message : "unknown error"),
                                          QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message.get())))));
        } else if (type == GST_MESSAGE_WARNING) {
            GError *rawError = nullptr;
            gst_message_parse_warning(message.get(), &rawError, nullptr);
            const ErrorPtr error(rawError);
            appLog(QStringLiteral("[VideoCompressor] warning: %1").arg(QString::fromUtf8(error ? error->message : "")));
        } else if (type == run->doneOn_ && GST_MESSAGE_SRC(message.get()) == GST_OBJECT(run->pipeline_.get())) {
            run->post(RunEnd::Done, {});
        }
        return GST_BUS_DROP;
    }

    ElementPtr pipeline_;
    ElementPtr demux_;
    ElementPtr videoHead_;
    std::atomic<bool> videoLinked_{false};
    const GstMessageType doneOn_;
    RunEnd end_ = RunEnd::Pending;
    QString error_;
    std::coroutine_handle<> waiter_;
    std::unique_ptr<QTimer> timer_;
    double reported_ = 0;
};

// What the probe read from the input's video stream.
struct StreamFacts
{
    QSize size;
    int parN = 1;
    int parD = 1;
    int rateN = 0; // 0: unknown
    int rateD = 1;
};

std::optional<StreamFacts> factsFrom(GstElement *parser)
{
    const PadPtr pad = adopt(gst_element_get_static_pad(parser, "src"));
    const CapsPtr caps = pad ? adopt(gst_pad_get_current_caps(pad.get())) : CapsPtr();
    if (!caps || gst_caps_is_empty(caps.get()))
        return std::nullopt;
    const GstStructure *s = gst_caps_get_structure(caps.get(), 0);
    StreamFacts facts;
    int width = 0;
    int height = 0;
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height) || width <= 0 ||
        height <= 0)
        return std::nullopt;
    facts.size = QSize(width, height);
    if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &facts.parN, &facts.parD) || facts.parN <= 0 ||
        facts.parD <= 0)
        facts.parN = facts.parD = 1;
    if (!gst_structure_get_fraction(s, "framerate", &facts.rateN, &facts.rateD) || facts.rateD <= 0)
        facts.rateN = 0, facts.rateD = 1;
    return facts;
}

// The picture's shape is its width stretched by the pixels' aspect.
QSize fittedSize(const StreamFacts &in, QSize box)
{
    return fittedVideoSize(double(in.size.width()) * in.parN / in.parD, in.size.height(), box);
}

// A new, empty output file `<folder>/<base>_<time>[-n].mp4`, created here so that no
// other file is ever overwritten. Empty when none can be created.
QString reserveOutput(const QString &folder, const QString &base)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? QStringLiteral("%1_%2.mp4").arg(base, stamp)
                                    : QStringLiteral("%1_%2-%3.mp4").arg(base, stamp).arg(n);
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (!file.exists())
            return {};
    }
    return {};
}

// The pipeline that reads the stream's facts: demuxer and parser to PAUSED.
struct Probe
{
    std::shared_ptr<PipelineRun> run;
    ElementPtr parser;
};

Probe makeProbe(const QString &path)
{
    Probe probe{std::make_shared<PipelineRun>(GST_MESSAGE_ASYNC_DONE), makeElement("h264parse", "parse")};
    ElementPtr sink = makeElement("fakesink", "sink");
    g_object_set(sink.get(), "sync", FALSE, nullptr);
    probe.run->addChain({probe.parser, sink});
    probe.run->addSource(path, probe.parser);
    return probe;
}

std::shared_ptr<PipelineRun> makeCopy(const QString &in, const QString &out)
{
    auto run = std::make_shared<PipelineRun>(GST_MESSAGE_EOS);
    ElementPtr parser = makeElement("h264parse", "parse");
    ElementPtr mux = makeElement("mp4mux", "mux");
    ElementPtr sink = makeElement("filesink", "sink");
    g_object_set(sink.get(), "location", QFile::encodeName(out).constData(), nullptr);
    run->addChain({parser, mux, sink});
    run->addSource(in, parser);
    return run;
}

ElementPtr makeQueue(const char *name)
{
    ElementPtr queue = makeElement("queue", name);
    // Whole frames bound the queues; the byte and time limits would stall at large sizes.
    g_object_set(queue.get(), "max-size-buffers", 8, "max-size-bytes", 0, "max-size-time", guint64(0), nullptr);
    return queue;
}

// x264's rate ceiling in kbit/s: 0.15 bit per pixel at the frame rate, within 0.5-20 Mbit/s.
guint rateCeiling(QSize size, int frameRate)
{
    const double kbps = double(size.width()) * size.height() * frameRate * 0.15 / 1000.0;
    return guint(std::clamp(kbps, 500.0, 20000.0));
}

std::shared_ptr<PipelineRun> makeReencode(const QString &in, const QString &out, QSize size, int frameRate)
{
    auto run = std::make_shared<PipelineRun>(GST_MESSAGE_EOS);
    ElementPtr demuxQueue = makeElement("queue", "demuxQueue");
    ElementPtr parser = makeElement("h264parse", "parse");
    ElementPtr decoder = makeElement("avdec_h264", "decode");
    g_object_set(decoder.get(), "max-threads", 0, nullptr); // one per core
    // The rate is set before scaling: frames dropped there are never scaled.
    ElementPtr rate = makeElement("videorate", "rate");
    ElementPtr rateCaps = makeElement("capsfilter", "rateCaps");
    const CapsPtr rateOnly =
        adopt(gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, frameRate, 1, nullptr));
    g_object_set(rateCaps.get(), "caps", rateOnly.get(), nullptr);
    ElementPtr scaleQueue = makeQueue("scaleQueue");
    ElementPtr convert = makeElement("videoconvert", "convert");
    g_object_set(convert.get(), "n-threads", 2, nullptr);
    ElementPtr scale = makeElement("videoscale", "scale");
    // The size is the picture's shape rounded to even numbers: stretch by that part of a
    // pixel rather than add a border.
    g_object_set(scale.get(), "n-threads", 2, "add-borders", FALSE, nullptr);
    ElementPtr outCaps = makeElement("capsfilter", "outCaps");
    const CapsPtr i420 = adopt(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
        size.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, "framerate", GST_TYPE_FRACTION, frameRate, 1,
        nullptr));
    g_object_set(outCaps.get(), "caps", i420.get(), nullptr);
    ElementPtr encodeQueue = makeQueue("encodeQueue");
    ElementPtr encoder = makeElement("x264enc", "encode");
    // Constant quality 20 (libx264's crf 20) at the superfast preset, threads by core: from
    // noisy 1080p to 720p it took 60 % of veryfast's time for the same SSIM (0.989).
    // In this mode x264enc's bitrate is the ceiling of the rate (VBV), so noisy pictures
    // stay within about 0.15 bit per pixel.
    gst_util_set_object_arg(G_OBJECT(encoder.get()), "speed-preset", "superfast");
    gst_util_set_object_arg(G_OBJECT(encoder.get()), "pass", "qual");
    g_object_set(encoder.get(), "quantizer", 20u, "threads", 0u, "bitrate", rateCeiling(size, frameRate), nullptr);
    ElementPtr mux = makeElement("mp4mux", "mux");
    ElementPtr sink = makeElement("filesink", "sink");
    g_object_set(sink.get(), "location", QFile::encodeName(out).constData(), nullptr);
    run->addChain({demuxQueue, parser, decoder, rate, rateCaps, scaleQueue, convert, scale, outCaps, encodeQueue,
                   encoder, mux, sink});
    run->addSource(in, demuxQueue);
    return run;
}

// The span of a file's frames, noted by a probe at the measuring pipeline's sink (on its
// streaming thread; read once the pipeline has stopped).
struct FrameSpan
{
    GstClockTime first = GST_CLOCK_TIME_NONE;
    GstClockTime end = GST_CLOCK_TIME_NONE;
};

GstPadProbeReturn noteFrame(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    FrameSpan &span = **static_cast<std::shared_ptr<FrameSpan> *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstClockTime start = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(start))
        start = GST_BUFFER_DTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(start))
        return GST_PAD_PROBE_OK;
    const GstClockTime end = start + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    if (!GST_CLOCK_TIME_IS_VALID(span.first) || start < span.first)
        span.first = start;
    if (!GST_CLOCK_TIME_IS_VALID(span.end) || end > span.end)
        span.end = end;
    return GST_PAD_PROBE_OK;
}

// Measures a file by demuxing and parsing it to its end (nothing is decoded): the span
// of its frames and its frame size. The header's length is not trusted: a recording cut
// off mid-way keeps the length of its first fragment there.
QCoro::Task<std::optional<VideoFileFacts>> measure(QString path)
{
    const QFileInfo input(path);
    if (!input.isFile() || !input.isReadable())
        co_return std::nullopt;
    std::shared_ptr<PipelineRun> run;
    ElementPtr parser;
    const auto span = std::make_shared<FrameSpan>();
    try {
        run = std::make_shared<PipelineRun>(GST_MESSAGE_EOS);
        parser = makeElement("h264parse", "parse");
        ElementPtr sink = makeElement("fakesink", "sink");
        g_object_set(sink.get(), "sync", FALSE, nullptr);
        run->addChain({parser, sink});
        run->addSource(path, parser);
        // The probe holds the span for as long as it is attached.
        const PadPtr pad = adopt(gst_element_get_static_pad(sink.get(), "sink"));
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &noteFrame, new std::shared_ptr<FrameSpan>(span),
                          [](gpointer held) { delete static_cast<std::shared_ptr<FrameSpan> *>(held); });
    } catch (const std::exception &e) {
        appLog(QStringLiteral("[VideoCompressor] cannot measure %1: %2").arg(path, QString::fromUtf8(e.what())), true);
        co_return std::nullopt;
    }
    if (!run->start(GST_STATE_PLAYING))
        co_return std::nullopt;
    auto read = run->ended();
    const RunEnd end = co_await std::move(read);
    const std::optional<StreamFacts> facts = end == RunEnd::Done ? factsFrom(parser.get()) : std::nullopt;
    run->stop(); // joins the streaming thread: the span is complete
    if (!facts || !GST_CLOCK_TIME_IS_VALID(span->first) || !GST_CLOCK_TIME_IS_VALID(span->end))
        co_return std::nullopt;
    co_return VideoFileFacts{double(span->end - span->first) / double(GST_SECOND), facts->size};
}

// What the running compression shares with its owner: the owner aborts it from its
// destructor, the coroutine marks it finished. Owned by both, so neither outlives it.
struct Job
{
    bool running = true;
    std::shared_ptr<PipelineRun> run;

    void abort()
    {
        if (const std::shared_ptr<PipelineRun> current = run)
            current->abort();
    }
};

struct Request
{
    QString path;
    QSize box;
    bool deleteOrigin = false;
    int frameRate = 30;
    VideoCompressor::Progress onProgress;
    QString outputFolder;
};

// Sets `running` off when the coroutine ends, whichever way.
struct JobDone
{
    std::shared_ptr<Job> job;
    ~JobDone() { job->running = false; }
};

void logFailure(const QString &path, const QString &why)
{
    appLog(QStringLiteral("[VideoCompressor] cannot compress %1: %2").arg(path, why), true);
}

// Never touches the compressor: everything it uses after a suspension lives in its own
// frame or in `job`, so the compressor may go while it waits.
QCoro::Task<std::optional<CompressedVideo>> compress(std::shared_ptr<Job> job, Request request)
{
    const JobDone done{job};
    const QFileInfo input(request.path);
    if (!input.isFile() || !input.isReadable()) {
        logFailure(request.path, QStringLiteral("the file is missing or unreadable"));
        co_return std::nullopt;
    }
    if (request.frameRate <= 0) {
        logFailure(request.path, QStringLiteral("frame rate %1").arg(request.frameRate));
        co_return std::nullopt;
    }
    QElapsedTimer clock;
    clock.start();

    Probe probe;
    try {
        probe = makeProbe(request.path);
    } catch (const std::exception &e) {
        logFailure(request.path, QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    job->run = probe.run;
    if (!probe.run->start(GST_STATE_PAUSED)) {
        logFailure(request.path, QStringLiteral("the file cannot be opened"));
        co_return std::nullopt;
    }
    auto probed = probe.run->ended();
    const RunEnd probeEnd = co_await std::move(probed);
    if (probeEnd != RunEnd::Done) {
        if (probeEnd == RunEnd::Failed)
            logFailure(request.path, probe.run->errorText());
        co_return std::nullopt;
    }
    const std::optional<StreamFacts> facts = factsFrom(probe.parser.get());
    probe.run->stop();
    probe = {};
    if (!facts) {
        logFailure(request.path, QStringLiteral("the video stream has no frame size"));
        co_return std::nullopt;
    }

    const QSize size = fittedSize(*facts, request.box);
    const bool copy = size == facts->size && facts->parN == facts->parD && facts->rateN > 0 &&
                      facts->rateN == request.frameRate * facts->rateD;
    if (!QDir().mkpath(request.outputFolder)) {
        logFailure(request.path, QStringLiteral("the folder %1 cannot be made").arg(request.outputFolder));
        co_return std::nullopt;
    }
    const QString output = reserveOutput(request.outputFolder, input.completeBaseName());
    if (output.isEmpty()) {
        logFailure(request.path, QStringLiteral("no output file can be made in %1").arg(request.outputFolder));
        co_return std::nullopt;
    }

    std::shared_ptr<PipelineRun> run;
    try {
        run = copy ? makeCopy(request.path, output) : makeReencode(request.path, output, size, request.frameRate);
    } catch (const std::exception &e) {
        QFile::remove(output);
        logFailure(request.path, QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    appLog(QStringLiteral("[VideoCompressor] %1 %2 (%3x%4, %5/%6 fps) to %7 (%8x%9, %10 fps)")
               .arg(copy ? QStringLiteral("copying") : QStringLiteral("compressing"), request.path)
               .arg(facts->size.width())
               .arg(facts->size.height())
               .arg(facts->rateN)
               .arg(facts->rateD)
               .arg(output)
               .arg(size.width())
               .arg(size.height())
               .arg(request.frameRate));
    job->run = run;
    if (!run->start(GST_STATE_PLAYING)) {
        run->stop();
        QFile::remove(output);
        logFailure(request.path, QStringLiteral("the pipeline cannot start"));
        co_return std::nullopt;
    }
    run->reportProgress(request.onProgress);
    auto written = run->ended();
    const RunEnd end = co_await std::move(written);
    run->stop();
    if (end != RunEnd::Done) {
        QFile::remove(output);
        if (end == RunEnd::Failed)
            logFailure(request.path, run->errorText());
        else
            appLog(QStringLiteral("[VideoCompressor] compression of %1 stopped").arg(request.path));
        co_return std::nullopt;
    }
    const QFileInfo result(output);
    if (!result.exists() || result.size() <= 0) {
        QFile::remove(output);
        logFailure(request.path, QStringLiteral("the output file is empty"));
        co_return std::nullopt;
    }
    if (request.onProgress && run->reported() < 1.0)
        request.onProgress(1.0);
    if (request.deleteOrigin && !QFile::remove(request.path))
        appLog(QStringLiteral("[VideoCompressor] cannot delete %1").arg(request.path), true);
    appLog(QStringLiteral("[VideoCompressor] wrote %1 (%2 bytes) in %3 ms")
               .arg(output)
               .arg(result.size())
               .arg(clock.elapsed()));
    CompressedVideo video;
    video.path = output;
    video.size = size;
    video.frameRate = request.frameRate;
    video.fileSize = result.size();
    video.reencoded = !copy;
    co_return video;
}

class GstVideoCompressor final : public VideoCompressor
{
public:
    explicit GstVideoCompressor(QString outputFolder) : outputFolder_(std::move(outputFolder)) {}

    // Application exit: the pipeline stops here and the waiting coroutine ends with none.
    ~GstVideoCompressor() override
    {
        if (isCompressing())
            job_->abort();
    }

    QCoro::Task<std::optional<CompressedVideo>> compressVideo(QString path, VideoQuality quality, bool deleteOrigin,
                                                              int frameRate, Progress onProgress) override
    {
        if (isCompressing())
            throw CompressionBusy();
        camera::ensureMediaFramework();
        job_ = std::make_shared<Job>();
        Request request{std::move(path), videoQualitySize(quality), deleteOrigin, frameRate, std::move(onProgress),
                        outputFolder_};
        return compress(job_, std::move(request));
    }

    bool isCompressing() const override { return job_ && job_->running; }

    QCoro::Task<std::optional<VideoFileFacts>> readVideoFacts(QString path) override
    {
        camera::ensureMediaFramework();
        return measure(std::move(path));
    }

private:
    const QString outputFolder_;
    std::shared_ptr<Job> job_;
};

} // namespace

std::unique_ptr<VideoCompressor> createGStreamerVideoCompressor(QString outputFolder)
{
    if (outputFolder.isEmpty()) {
        outputFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                           .filePath(QStringLiteral("video_compress"));
    }
    return std::make_unique<GstVideoCompressor>(std::move(outputFolder));
}

} // namespace vidora
