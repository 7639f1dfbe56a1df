#pragma once

#include "capture/camera_resolution.h"
#include "usb_device.h"

#include "platform/camera/camera_backend.h"
#include "platform/camera/camera_owner.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace vidora {

enum class DeviceStatus { disconnected, connecting, connected };
QString textForm(DeviceStatus status);

// Why a recording ended without a stop.
enum class RecordingEnd {
    cameraClosed, // the camera was released (its device closed or unplugged)
    cameraFailed, // the camera stopped with an error (as a camera pulled out does)
    writeFailed,  // the file could not be written (a full disk); the camera streams on
};

// The connection state shown to the user.
class CameraState
{
    Q_GADGET
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString deviceName READ deviceNameText)
    Q_PROPERTY(int status READ statusValue)
public:
    QString deviceId = QStringLiteral("unknown");
    std::optional<QString> deviceName;
    DeviceStatus status = DeviceStatus::disconnected;

    // A copy with the given fields replaced; a field given as none keeps its value.
    CameraState copyWith(std::optional<QString> newDeviceId, std::optional<QString> newDeviceName,
                         std::optional<DeviceStatus> newStatus) const;
    QString deviceNameText() const { return deviceName.value_or(QString()); }
    int statusValue() const { return static_cast<int>(status); }
    bool operator==(const CameraState &) const = default;
};

// True when the lower-cased capture-device name marks a camera that is part of the
// computer or a phone (FaceTime, integrated, Continuity, Desk View, ...).
bool isBuiltInCameraName(const QString &name);

// Bridges USB cameras and the capture devices of the camera component: finds the
// capture device of a USB device, keeps that mapping, owns the open camera (through its
// `CameraOwner`, which the previews on screen ask for the camera), tracks the connection
// state and the native frame size, and releases it.
class CameraSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vidora::camera::CameraOwner *cameraOwner READ cameraOwnerObject CONSTANT)
    Q_PROPERTY(int nativeWidth READ nativeWidth NOTIFY nativeSizeChanged)
    Q_PROPERTY(int nativeHeight READ nativeHeight NOTIFY nativeSizeChanged)
    Q_PROPERTY(vidora::CameraState state READ state NOTIFY stateChanged)
    Q_PROPERTY(int viewGeneration READ viewGeneration NOTIFY viewGenerationChanged)
    Q_PROPERTY(int pictureResolution READ previewPictureResolution NOTIFY pictureResolutionChanged)
public:
    // Waits between listing attempts; tests install one that does not sleep.
    using Sleeper = std::function<QCoro::Task<>(int milliseconds)>;

    explicit CameraSession(QObject *parent = nullptr);
    ~CameraSession() override;

    void setBackend(camera::CameraBackend *backend);
    camera::CameraBackend *backend() const;
    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }

    // The capture-device identifier for a USB device, or none. Never throws.
    QCoro::Task<std::optional<QString>> convertToUvcCamera(UsbDevice device);
    // Destroys the open camera, forgets the device's mapping; always true.
    QCoro::Task<bool> releaseCamera(QString deviceId);
    // Forgets the device's mapping when it still leads to `cameraId`, leaving the open
    // camera alone; the capture device counts as free again unless another device is
    // mapped to it. For a mapping made by an operation that was overtaken.
    void forgetMapping(const QString &deviceId, const QString &cameraId);
    // Zooms the open camera; false when none is open or it refuses the factor.
    bool setZoom(double factor);
    void setCameraResolution(CameraResolution resolution);
    // A still photo of the open camera at its full size, fitted to width x height (0 x 0:
    // kept) and written as `path` (or the next free name beside it). The file written,
    // or none (no open camera, the camera's error, a picture that cannot be saved).
    QCoro::Task<std::optional<QString>> takePicture(QString path, int width, int height);

    // The one owner of the open camera: the previews (CameraPreview's `owner`) ask it for
    // the camera, it opens and closes it, one operation at a time.
    camera::CameraOwner &cameraOwner() { return owner_; }
    camera::CameraOwner *cameraOwnerObject() { return &owner_; }
    // The camera the captures use: the owner's once it streams. (A camera opened outside
    // the owner and handed over with previewInitialised() when the owner streams none.)
    camera::CameraController *controller() const;

    // A camera opened outside the owner, which the caller keeps and ends (tests hand
    // over their own cameras so): its loading, its first frame with its frame size.
    // The key names the preview generation of a capture device.
    QString previewKey(const QString &cameraId) const;
    void previewLoading(const QString &cameraId);
    void previewInitialised(const QString &cameraId, QObject *controller, QSize nativeSize);
    // The preset the preview opens the camera with, as the component's enum value.
    Q_INVOKABLE int previewPictureResolution() const { return static_cast<int>(pictureResolution_); }

    int nativeWidth() const { return nativeWidth_; }
    int nativeHeight() const { return nativeHeight_; }
    void setNativeSize(int width, int height);
    // A fresh preview: the open camera is closed and opened again (a camera that failed
    // or is busy is tried again now).
    void raiseViewGeneration();
    const CameraState &state() const { return state_; }
    int viewGeneration() const { return viewGeneration_; }
    camera::PictureResolution pictureResolution() const { return pictureResolution_; }
    CameraResolution cameraResolution() const { return cameraResolution_; }
    const QHash<QString, QString> &cameraIdByUsbDevice() const { return cameraIdByUsbDevice_; }
    const QSet<QString> &usedCameraIds() const { return usedCameraIds_; }
    // The mode sizes of a capture device as last listed; empty when unknown.
    QList<QSize> modeSizes(const QString &cameraId) const { return modeSizes_.value(cameraId); }

    // Recording. The camera writes into its staging file; the finished video is moved
    // to the path given at the start (or the next free name beside it).
    using RecordingCallback = std::function<void(const QString &)>;
    // Starts recording the open camera; `onError` receives what went wrong, `onSaved`
    // the file of a recording that ended without a stop (see recordingInterrupted).
    // With a record resolution the camera records the picture post-processing would make
    // at it (capture::finishedPicture of its frame), so nothing is left to do at the stop.
    // False without an open camera or when the camera does not start.
    QCoro::Task<bool> startRecording(QString path, int width, int height, RecordingCallback onError,
                                     RecordingCallback onSaved, std::optional<RecordResolution> record = std::nullopt);
    // Stops the recording and moves its file to the target path. The file, or none
    // when the camera gave none (or cannot be reached).
    QCoro::Task<std::optional<QString>> stopRecording();
    // After a stop that gave no file: the staging file still holds the recording (its
    // fragments are complete on disk), so it is moved to the target path. None when it
    // is empty or missing, or when the camera's report of an interruption kept it.
    QCoro::Task<std::optional<QString>> keepStagedRecording();
    // The record resolution the last recording started was made at by the camera (the
    // picture brought to it while recording); none when it records the frame as it is.
    std::optional<RecordResolution> recordedAt() const { return recordedAt_; }
    // The camera's staging file; tests point it elsewhere.
    QString stagingPath() const;
    void setStagingPath(const QString &path) { stagingPath_ = path; }

    // The target of the current (or last) recording, kept after it ends.
    std::optional<QString> recordingPath;
    int recordingWidth = 0;
    int recordingHeight = 0;

Q_SIGNALS:
    void nativeSizeChanged();
    void stateChanged();
    void viewGenerationChanged();
    void pictureResolutionChanged();
    void cameraResolutionChanged();
    // A preview's camera delivered its first frame: a camera freshly opened, at 1X zoom.
    void previewCameraReady();
    // A recording ended without a stop: the camera failed, was closed or could not write
    // (`end` says which). `reason` is empty when it ended cleanly (the camera was
    // closed); `savedFile` is what was kept of it in the target folder, empty when
    // nothing could be kept.
    void recordingInterrupted(const QString &reason, const QString &savedFile, vidora::RecordingEnd end);

private:
    QCoro::Task<std::optional<QString>> convert(const UsbDevice &device);
    QCoro::Task<QList<camera::CaptureDeviceInfo>> listWithRetries();
    void setState(const CameraState &state);
    void map(const QString &deviceId, const QString &cameraId, bool markUsed);
    QCoro::Task<> keepInterruptedRecording(camera::RecordingResult result, QString target,
                                           RecordingCallback onError, RecordingCallback onSaved);
    void bumpViewGeneration();
    void followOwner();
    void cameraStreaming(const QString &cameraId, QSize size);

    camera::CameraBackend *backend_ = nullptr;
    Sleeper sleeper_;
    int nativeWidth_ = 0;
    int nativeHeight_ = 0;
    QHash<QString, QString> cameraIdByUsbDevice_;
    QSet<QString> usedCameraIds_;
    QHash<QString, QList<QSize>> modeSizes_;
    int viewGeneration_ = 0;
    camera::CameraOwner owner_;
    // A camera handed over by previewInitialised() (owned by the caller).
    QPointer<camera::CameraController> handedOver_;
    CameraState state_;
    camera::PictureResolution pictureResolution_ = camera::PictureResolution::High;
    CameraResolution cameraResolution_ = CameraResolution::high;
    QString stagingPath_;
    std::optional<RecordResolution> recordedAt_;
    // Numbers the recordings; a stop of recording n owns its file, so the camera's
    // report of the same file is not saved a second time.
    quint64 recordingNumber_ = 0;
    std::optional<quint64> stoppingRecording_;
    // The recording whose interruption the camera reported (and whose file was kept).
    std::optional<quint64> interruptedRecording_;
};

} // namespace vidora
