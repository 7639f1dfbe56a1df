#pragma once

#include "../camera_backend.h"
#include "../virtual_cameras.h"
#include "gst_handles.h"
#include "gst_platform.h"

#include <gst/app/gstappsink.h>

#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>
#include <optional>

namespace vidora::camera::gst {

// The element that decodes a camera's MJPEG: VIDORA_MJPEG_DECODER when it names jpegdec or
// avdec_mjpeg and that decoder is installed (to try the other one on a camera whose JPEG
// one of them refuses), else kDefaultMjpegDecoder, the cheaper of the two on this
// platform (bench/uvc_measure.sh).
inline constexpr const char *kDefaultMjpegDecoder = "jpegdec";
QByteArray mjpegDecoder();

// A still: the frame of `sample` converted to RGB and written as an uncompressed TIFF.
// Runs off the streaming thread; the sample is only read.
PictureResult encodeSampleAsTiff(GstSample *sample);

// One open camera: one pipeline.
//
//   source ! caps [! MJPEG decoder] ! videoconvert [! videobalance] ! videocrop ! videoscale ! I420 WxH ! tee
//     tee. ! queue (leaky) ! appsink          preview frames; the latest is kept for a still
//     tee. ! queue ! x264enc ! h264parse ! mp4mux (fragmented) ! filesink   while recording
//
// The videocrop/videoscale pair is the digital zoom (passthrough at 1.0). A simulated
// camera's picture controls are a videobalance (passthrough at its defaults); a real
// camera's are the device's own.
class GstCameraController final : public CameraController
{
    Q_OBJECT
public:
    // `source` is the unlinked source element (v4l2src, avfvideosrc or videotestsrc).
    GstCameraController(QString identifier, PictureResolution preset, CameraMode mode, ElementPtr source,
                        QObject *parent = nullptr);
    ~GstCameraController() override;

    // A simulated camera's lease: held while the pipeline runs, and given back once it
    // has reached NULL, as a real device node is closed then.
    void holdDevice(std::unique_ptr<VirtualCameraLease> lease) { lease_ = std::move(lease); }
    // Builds and starts the pipeline; false (logged) when it cannot, and startError()
    // says why.
    bool start();
    CameraError startError() const { return startError_; }

    QString deviceId() const override { return identifier_; }
    PictureResolution pictureResolution() const override { return preset_; }
    CameraMode mode() const override { return mode_; }
    bool isInitialised() const override { return initialised_; }
    void setVideoSink(QVideoSink *sink) override { sink_ = sink; }
    DeliveredFrames deliveredFrames() const override { return delivered_; }
    QCoro::Task<PictureResult> takePicture() override;
    QCoro::Task<StartRecordingResult> startRecording(RecordingOptions options, RecordingFinished onFinished) override;
    QCoro::Task<RecordingResult> stopRecording() override;
    bool isRecording() const override { return recording_.has_value(); }
    RecordingStats recordingStats() const override;
    bool setZoom(double factor) override;
    double zoom() const override { return zoom_; }
    QList<ControlInfo> controls() override;
    ControlResult setControl(ControlId id, int value) override;
    bool focusSupported() const override { return false; }
    bool setFocusPoint(QPointF) override { return false; }
    QCoro::Task<void> destroy() override;

Q_SIGNALS:
    void recordingDrained();

private:
    struct Recording
    {
        QString path;
        RecordingFinished onFinished;
        // crop, scale and size only when the recording is not the camera's frame as it is.
        ElementPtr queue, crop, scale, size, encoder, parser, muxer, sink;
        PadPtr teePad;
        std::atomic<qint64> framesIn{0};
        std::atomic<qint64> framesEncoded{0};
        std::atomic<bool> drained{false};
        bool stopping = false;
    };

    static GstFlowReturn onNewSample(GstAppSink *sink, gpointer self);
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    void handleSample(SamplePtr sample);
    void deliverFrame();
    void handleError(const CameraError &error);
    void handleRecordingError(const QString &message);
    // Streaming thread: the tee stops feeding the recording branch.
    void cutOffRecordingBranch();
    void stopPipeline();
    void teardownRecording();
    RecordingResult finishedResult(const QString &path, bool drained) const;

    QString identifier_;
    PictureResolution preset_;
    CameraMode mode_;
    ElementPtr source_;
    ElementPtr pipeline_;
    ElementPtr tee_;
    ElementPtr crop_;
    std::optional<HardwareZoom> hardwareZoom_;
    std::unique_ptr<CameraControls> controls_;
    double zoom_ = 1.0;
    bool initialised_ = false;
    bool stopped_ = false;
    QPointer<QVideoSink> sink_;
    DeliveredFrames delivered_; // UI thread

    // Shared with the streaming thread.
    QMutex frameMutex_;
    SamplePtr latestSample_;
    std::optional<QVideoFrame> pendingFrame_;
    std::atomic<bool> framePosted_{false};

    std::unique_ptr<VirtualCameraLease> lease_;
    CameraError startError_;
    // The first error the pipeline posted, read by start() (set on a streaming thread).
    QMutex firstErrorMutex_;
    std::optional<CameraError> firstError_;

    std::optional<Recording> recording_;
    quint64 recordingSerial_ = 0;
    // The tee's pad of the running recording, for the streaming threads.
    QMutex recordingPadMutex_;
    PadPtr recordingTeePad_;
    RecordingStats lastStats_; // of the last recording that ended
};

} // namespace vidora::camera::gst
