#pragma once
// The video compression component: re-encodes a video file to fit a preset frame size
// at a given frame rate, H.264 in MP4, into an output file of its own. The input file
// is kept unless asked otherwise. One compression runs at a time.
//
// Called on the UI thread; the work runs on the component's own threads and every
// callback arrives on the UI thread.
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vidora {

// The presets, named by the frame size the picture is fitted into.
enum class VideoQuality { Res640x480, Res960x540, Res1280x720, Res1920x1080, Default };

// The frame size a preset fits the picture into; for Default, 1280 x 720.
QSize videoQualitySize(VideoQuality quality);
// The frame size a compression gives a picture `width` x `height` (square pixels) fitted
// into `box`: the largest even size with the picture's shape inside the box, never
// larger than the picture itself.
QSize fittedVideoSize(double width, double height, QSize box);
// "640x480", ..., "1920x1080", "default".
QString videoQualityName(VideoQuality quality);

// What a compression produced.
struct CompressedVideo
{
    QString path;         // the output file (the component's own location)
    QSize size;           // its frame size
    double frameRate = 0; // frames per second
    qint64 fileSize = 0;  // bytes
    bool reencoded = true; // false when the input already had the size and rate and was copied
};

// What a video file holds, as far as it can be read without decoding it: the time from
// its first frame to the end of its last, and the frame size of its video.
struct VideoFileFacts
{
    double durationSeconds = 0;
    QSize size;
    // What a probe that reads them found: the video's codec ("h264") and its frames per
    // second; empty and 0 when unknown.
    QString codec{};
    double frameRate = 0;
};

// Raised by compressVideo when a compression is already running.
class CompressionBusy : public std::runtime_error
{
public:
    CompressionBusy()
        : std::runtime_error("a compression is already running")
    {
    }
};

class VideoCompressor
{
public:
    using Progress = std::function<void(double fraction)>;

    virtual ~VideoCompressor() = default;

    // Compresses `path`: the picture is scaled to fit inside the preset's frame size
    // without distortion (never enlarged), at `frameRate` frames per second. When the
    // input already has that size and rate it is copied, not re-encoded. `onProgress`
    // (optional) receives fractions 0..1 as the work advances. Answers the output file,
    // or none when the input cannot be read or the work fails (logged). Deletes the
    // input afterwards only when `deleteOrigin` is set. Throws CompressionBusy while
    // another compression runs.
    virtual QCoro::Task<std::optional<CompressedVideo>> compressVideo(QString path, VideoQuality quality,
                                                                      bool deleteOrigin, int frameRate,
                                                                      Progress onProgress = {}) = 0;
    virtual bool isCompressing() const = 0;

    // Reads `path` through to its end, frame by frame without decoding (so a file whose
    // header has the wrong length, as a recording cut off mid-way has, still measures
    // right). None when it is not a readable H.264 video. Runs beside a compression.
    virtual QCoro::Task<std::optional<VideoFileFacts>> readVideoFacts(QString path) = 0;

    // The component the application uses, installed by the composition root (or a
    // test); installing replaces (and deletes) the previous one. Null until installed.
    static void install(std::unique_ptr<VideoCompressor> compressor);
    static VideoCompressor *installed();
};

// The GStreamer implementation. Outputs go to `outputFolder` (created when missing);
// empty: "video_compress" in the application's cache directory.
std::unique_ptr<VideoCompressor> createGStreamerVideoCompressor(QString outputFolder = {});

} // namespace vidora
