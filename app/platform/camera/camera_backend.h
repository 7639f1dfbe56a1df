#pragma once

// The camera component: list capture devices of kind video, open one, and operate the
// open camera (preview frames, still photo, recording, zoom, focus, destroy).
//
// `CameraBackend` is the factory; the composition root installs one (the GStreamer
// backend in the application, a fake in tests). `CameraController` is one open camera.
// Everything here is called on the UI thread, and every signal and callback arrives there.

#include "camera_controls.h"
#include "camera_types.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVideoSink;

namespace vidora::camera {

// Called once when a recording ends (stopped, or ended by an error), on the UI thread.
using RecordingFinished = std::function<void(const RecordingResult &)>;

// The picture a recording is made of when it is not the camera's frame as it is: the
// part of the frame taken (empty: all of it), brought to `size` with square pixels.
struct RecordingFrame
{
    QRect crop;
    QSize size;
};

// The scaler the recording branch brings a picture of `from` to `to` with (videoscale's
// method name): plain bilinear for a reduction of up to 1.6x, which costs least and is
// what the compressor uses after the stop; multi-tap bilinear beyond, where two taps
// would skip source lines and alias fine detail.
const char *recordingScaleMethod(QSize from, QSize to);

struct RecordingOptions
{
    // Where the video is written; empty: the staging file (stagingRecordingPath()).
    QString outputPath;
    // None: the recording has the camera's frame size.
    std::optional<RecordingFrame> frame = std::nullopt;
};

class CameraController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraController() override = default;

    virtual QString deviceId() const = 0;
    virtual PictureResolution pictureResolution() const = 0;
    // The mode the camera streams in; frames, photos and recordings have its size.
    virtual CameraMode mode() const = 0;
    // True once the first frame has arrived (the camera is initialised).
    virtual bool isInitialised() const = 0;

    // Frames go to this sink (at most the latest one per turn of the UI event loop).
    // The sink is not owned; a destroyed sink is forgotten.
    virtual void setVideoSink(QVideoSink *sink) = 0;
    // What the sink has been handed so far: the number of frames and the latest one's
    // size (empty before the first). A camera that hands no frames answers none.
    struct DeliveredFrames
    {
        qint64 count = 0;
        QSize size;
    };
    virtual DeliveredFrames deliveredFrames() const { return {}; }

    // The latest frame of the running stream, at the stream's size, as TIFF bytes.
    virtual QCoro::Task<PictureResult> takePicture() = 0;

    // Starts writing H.264 video (no audio) in fragmented MP4. `onFinished` is called
    // once, with the file or an error, when the recording ends.
    virtual QCoro::Task<StartRecordingResult> startRecording(RecordingOptions options,
                                                             RecordingFinished onFinished) = 0;
    // Finishes the file and answers it (path), or an error when no recording ran.
    virtual QCoro::Task<RecordingResult> stopRecording() = 0;
    virtual bool isRecording() const = 0;
    // The running recording's counts so far (nothing counts as dropped until it ends),
    // otherwise those of the last recording that ended.
    virtual RecordingStats recordingStats() const = 0;

    // Zoom factor from 1.0: the camera's own zoom control where it has one, otherwise a
    // digital zoom (centre crop scaled back to the stream size) applied alike to the
    // preview, photos and recordings. Returns at once; false when it cannot be applied.
    virtual bool setZoom(double factor) = 0;
    virtual double zoom() const = 0;

    // Focus at a point given as fractions (0..1) of the frame; false where unsupported.
    virtual bool focusSupported() const = 0;
    virtual bool setFocusPoint(QPointF point) = 0;

    // The camera's picture controls (exposure, focus, white balance, picture
    // adjustments) with their current values; empty when it has none.
    virtual QList<ControlInfo> controls() { return {}; }
    // Sets one control on the running camera: the picture changes from the next frames,
    // and a recording goes on.
    virtual ControlResult setControl(ControlId, int) { return {ControlOutcome::unsupported, {}}; }

    // Stops the camera and releases the device; a running recording is finished first.
    virtual QCoro::Task<void> destroy() = 0;

Q_SIGNALS:
    // The first frame arrived: the camera is initialised with this native frame size.
    void initialised(QSize nativeSize);
    // The camera stopped with an error: busy (another program holds the device; a real
    // camera may answer so only once it starts streaming), gone, or failed.
    void failed(const vidora::camera::CameraError &error);
};

class CameraBackend
{
public:
    virtual ~CameraBackend() = default;

    // The capture devices of kind video, virtual cameras included. Never throws; an
    // empty list when nothing can be listed.
    virtual QList<CaptureDeviceInfo> listVideoDevices() = 0;

    // Opens the device in the mode the preset selects and starts streaming. Null (and a
    // log line) for an unknown identifier or a camera that cannot start.
    virtual std::unique_ptr<CameraController> open(const QString &identifier, PictureResolution preset) = 0;

    // As open(), and when no camera comes of it, why: `busy` when another program holds
    // the device (a device is opened by one program at a time), `gone` when it is not
    // listed, `failed` otherwise. The default says `failed` for every refusal.
    struct OpenResult
    {
        std::unique_ptr<CameraController> camera;
        CameraError error; // when there is no camera
    };
    virtual OpenResult openCamera(const QString &identifier, PictureResolution preset);

    // The backend the application uses, installed by the composition root (or a test).
    // Installing replaces (and deletes) the previous one. Null until installed.
    static void install(std::unique_ptr<CameraBackend> backend);
    static CameraBackend *installed();
};

// The GStreamer backend: v4l2src (Linux) or avfvideosrc (macOS) for real cameras,
// videotestsrc for virtual ones.
std::unique_ptr<CameraBackend> createGStreamerCameraBackend();

// Camera pipelines the GStreamer backend has made and GLib has not yet finalised: one
// per open camera, and none once every camera is destroyed. A figure that keeps growing
// while cameras are opened and closed is a leak. Safe to call from any thread.
int livePipelineCount();

// "output.mp4" in the parent of the application's cache directory.
QString stagingRecordingPath();

} // namespace vidora::camera
