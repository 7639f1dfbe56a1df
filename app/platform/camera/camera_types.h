#pragma once

// Value types of the camera component: presets, modes, listed devices and the results
// of captures. Free of GStreamer so that callers and fakes need nothing but Qt.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

namespace vidora::camera {
Q_NAMESPACE

// The picture-resolution presets a camera is opened with. Each asks for the camera
// mode of a fixed size; Max asks for the largest mode the camera offers.
enum class PictureResolution { Low, Medium, High, VeryHigh, UltraHigh, Max };
Q_ENUM_NS(PictureResolution)

// The size a preset asks for; an invalid size for Max.
QSize presetSize(PictureResolution preset);
// "low", "medium", "high", "veryHigh", "ultraHigh", "max".
QString presetName(PictureResolution preset);
std::optional<PictureResolution> presetFromName(const QString &name);

// One way a camera can deliver frames. `pixelFormat` is the FourCC-like name the
// component uses: "MJPG" for motion JPEG, otherwise a raw format such as "YUY2",
// "NV12" or "I420".
struct CameraMode
{
    int width = 0;
    int height = 0;
    QString pixelFormat;
    double frameRate = 0.0;

    QSize size() const { return QSize(width, height); }
    bool isCompressed() const { return pixelFormat == QLatin1String("MJPG"); }
    friend bool operator==(const CameraMode &, const CameraMode &) = default;
};

// "1920x1080 MJPG 30fps".
QString modeText(const CameraMode &mode);

// A capture device of kind video as the component lists it.
struct CaptureDeviceInfo
{
    QString identifier;
    QString displayName;
    QList<CameraMode> modes;
};

// The mode a camera is opened in for a preset. The size comes first: the preset's exact
// size when offered, otherwise the largest offered size that is not larger (in both
// width and height), otherwise the smallest offered size; Max takes the largest. Among
// the modes of that size the raw one with the highest frame rate is preferred, unless a
// compressed (MJPEG) mode of that size reaches a higher frame rate, since raw frames
// often cannot reach the full rate over USB 2. None for an empty list.
std::optional<CameraMode> selectMode(const QList<CameraMode> &modes, PictureResolution preset);

// What a still photo or a finished recording yields: a file the component wrote, or
// bytes in memory, or both.
struct CapturedFile
{
    QString path;
    QByteArray bytes;
};

// Why a camera could not be opened, or why an open camera stopped. `busy`: another
// program holds the device (the kernel answered EBUSY); `gone`: the device is no longer
// there (unplugged, or never listed); `failed`: anything else (no usable mode, a missing
// element, a pipeline error).
enum class CameraErrorCode { busy, gone, failed };
Q_ENUM_NS(CameraErrorCode)
// "busy", "gone", "failed", as log lines and the control socket write them.
QString textForm(CameraErrorCode code);

struct CameraError
{
    CameraErrorCode code = CameraErrorCode::failed;
    QString message;
    friend bool operator==(const CameraError &, const CameraError &) = default;
};

struct CaptureError
{
    QString code;
    QString message;
    QString details;
};

struct PictureResult
{
    QByteArray tiff; // empty on failure
    QSize size;
    QString error;   // empty on success
    bool ok() const { return !tiff.isEmpty() && error.isEmpty(); }
};

// Frames counted on the recording branch: those that entered it and those the encoder
// turned into video. Once the recording has ended, `framesDropped` is the frames that
// entered and are not in the file: dropped by the branch's queue while the encoder fell
// behind, or still on their way when the branch was cut off.
struct RecordingStats
{
    qint64 framesIn = 0;
    qint64 framesEncoded = 0;
    qint64 framesDropped = 0;
    friend bool operator==(const RecordingStats &, const RecordingStats &) = default;
};

// The counts of a recording that has ended.
RecordingStats endedRecordingStats(qint64 framesIn, qint64 framesEncoded);
// "90 frames in, 60 encoded, 30 dropped", as the log reports a recording's end.
QString recordingStatsText(const RecordingStats &stats);

struct RecordingResult
{
    std::optional<CapturedFile> file;
    std::optional<CaptureError> error;
    // A recording that wrote its file may still have dropped frames: see framesDropped.
    RecordingStats stats;
    bool ok() const { return file.has_value() && !error.has_value(); }
};

struct StartRecordingResult
{
    bool started = false;
    QString error; // why it did not start
};

} // namespace vidora::camera

Q_DECLARE_METATYPE(vidora::camera::CaptureDeviceInfo)
Q_DECLARE_METATYPE(vidora::camera::CameraError)
