#pragma once
// Post-processing of a stopped recording: the MP4 copied into the media folder at the
// camera's size is brought to the user's record resolution. Compression presets go
// through the video compression component; square crops and 4:3 scales through an
// ffmpeg found beside the application or on the system.
//
// Everything runs on the UI thread: child processes are awaited, never waited for in a
// blocking call. The recording is only ever replaced by renaming a finished file from
// its own folder over it, and only by one that was checked to be a whole video of the
// expected size, so a failed step leaves it exactly as it was.
#include "capture/camera_resolution.h"
#include "platform/video_compressor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace vidora::capture {

using PostProcessingProgress = std::function<void(double fraction)>;
using RecordResolutionReader = std::function<std::optional<RecordResolution>()>;

struct PostProcessingEnvironment
{
    // Read each time the step needs it (the user may change it while a compression runs).
    // Empty: no record resolution is set.
    RecordResolutionReader recordResolution;
    // Null: VideoCompressor::installed().
    VideoCompressor *compressor = nullptr;
    // Where ffmpeg may be, first existing executable wins. Empty: defaultFfmpegCandidates().
    QStringList ffmpegCandidates;
    // A running ffmpeg is killed and reaped when this object is destroyed. Null: the
    // application object (application exit).
    QObject *owner = nullptr;
    // Told when the record resolution asks for a crop or scale and no ffmpeg is found:
    // the recording keeps the camera's size. May be empty. Not told for a recording the
    // camera made at that record resolution (`recordedAt`): it has its size already.
    std::function<void()> ffmpegMissing{};
    // The record resolution the camera brought the picture to while recording, when it
    // did: such a recording, still at the record resolution read at the start, is checked
    // and left as it is when it is what the steps would make of it.
    std::optional<RecordResolution> recordedAt = std::nullopt;
};

// Brings the recording at `file` to the record resolution read at the start:
//   p640 / p960 / p720        compressed to 640x480 / 960x540 / 1280x720, no ffmpeg step
//   square640 / square720     compressed to 1280x720, then cropped to the square
//   square1080                compressed to 1920x1080, then cropped to the square
//   p640x480 / p800x600 / p1024x768   no compression, scaled with ffmpeg (scaleVideo)
//   none set                  compressed with the default preset, no ffmpeg step
// A recording the camera made at the record resolution read at the start (`recordedAt`)
// that ffmpeg's probe finds already what these steps make of it (isFinishedVideo) is left
// as it is and 1.0 reported at once; any other goes through the steps.
// Whether the square crop runs is decided again after the compression, from the record
// resolution at that moment. The compression keeps the input (30 frames per second); a
// result replaces the recording only when the compressor's measure of it finds a readable
// video of the size it reports (within the preset) and as long as the recording, within
// half a second; it is deleted from the compressor's folder in any case. An ffmpeg step's
// output replaces the recording only when ffmpeg exited with status 0 and a probe of the
// output finds a readable video of the step's size, as long as the recording within half
// a second; otherwise the failure is logged after "ffmpeg crop error: " / "ffmpeg scale
// error: " (an empty or missing output has its own line) and the output is removed.
// `progress` (optional) receives 0.05, the compression to 0.5, then the ffmpeg step to
// 1.0. Errors of the ffmpeg steps are logged; an exception from the compressor (for
// example CompressionBusy) passes out and the recording stays as it was.
QCoro::Task<void> postProcessRecording(QString file, PostProcessingProgress progress,
                                       PostProcessingEnvironment environment);

// Crops the recording to the square of the record resolution (square640, square720,
// square1080) with ffmpeg; any other record resolution leaves it alone without a report.
// Ends with a report of 1.0 (also when ffmpeg is missing).
QCoro::Task<void> squareCropVideo(QString file, PostProcessingProgress progress, PostProcessingEnvironment environment);

// Scales the recording into the frame size of the record resolution at 30 frames per
// second with ffmpeg, keeping its aspect. Nothing at all happens while no record
// resolution is set. Ends with a report of 1.0.
QCoro::Task<void> scaleVideo(QString file, PostProcessingProgress progress, PostProcessingEnvironment environment);

// What post-processing at `record` makes of a recording whose frames are `input` large,
// as one step: the part of the frame kept (empty: all of it) and the size it is brought
// to. The square sizes keep the middle of the frame; the 16:9 presets fit the frame into
// theirs without enlarging it, as the compressor does; the 4:3 sizes fit it inside theirs,
// as ffmpeg's scale does. A recording made so while it runs needs nothing after the stop.
struct FinishedPicture
{
    QRect crop;
    QSize size;
};
FinishedPicture finishedPicture(QSize input, RecordResolution record);
// True when post-processing at `record` would leave a video with these facts as it is:
// H.264 at 30 frames per second, of a frame size its steps would not change (within a
// pixel: odd sizes are recorded one smaller).
bool isFinishedVideo(const VideoFileFacts &facts, RecordResolution record);

// The places ffmpeg is looked for, in order: beside the application's resolved
// executable, /opt/homebrew/bin, /usr/local/bin, and on Linux the one found on PATH.
QStringList defaultFfmpegCandidates();
// The first candidate that is an executable file, or none.
std::optional<QString> findFfmpeg(const QStringList &candidates);

// The ffmpeg arguments of the square crop to `side` x `side` and of the scale into
// `width` x `height` at 30 frames per second, from `input` to `output`.
QStringList squareCropArguments(const QString &input, const QString &output, int side);
QStringList scaleArguments(const QString &input, const QString &output, int width, int height);

// How an ffmpeg run ended.
struct FfmpegRun
{
    int exitCode = 0;
    // What the probe of the recording before the run found; none when it failed.
    std::optional<VideoFileFacts> input;
    // The last line ffmpeg wrote on its standard error ("Conversion failed!").
    QString lastLine;
};

// Runs ffmpeg with `arguments` (standard input closed). When a probe of `recording`
// ("ffmpeg -i recording") finds its length, the "time=" of each progress line is reported
// as a fraction of it (0..0.99). Answers when ffmpeg has ended, with its exit status.
// Throws std::runtime_error when ffmpeg cannot start, ends by a signal, or is stopped
// because `owner` (null: the application) went away.
QCoro::Task<FfmpegRun> runFfmpeg(QString ffmpegPath, QStringList arguments, QString recording,
                                 PostProcessingProgress progress, QObject *owner = nullptr);

// The length in seconds of the first "Duration: h:mm:ss.ff" in ffmpeg's standard error;
// 0 when there is none.
double parseFfmpegDuration(const QString &standardError);
// The length and the first video stream's frame size in what "ffmpeg -i FILE" wrote on
// its standard error, with its codec and frame rate where they are given; none when the
// length or the size is missing (not a readable video).
std::optional<VideoFileFacts> parseFfmpegProbe(const QString &standardError);
// The size ffmpeg's scale into `box` keeping the aspect (force_original_aspect_ratio=
// decrease) gives a picture of `input`'s size.
QSize scaledSize(QSize input, QSize box);

// Reads ffmpeg's progress from its standard error as it arrives. Progress lines end in
// "\r", several may come in one read and one may be split across reads: text is kept
// until its line ends ("\r" or "\n"), so every line is read once and whole.
class FfmpegProgressParser
{
public:
    // `durationSeconds` 0 or less: no line reports anything.
    explicit FfmpegProgressParser(double durationSeconds);

    // Adds a piece of standard error; answers the fractions (time / duration, clamped to
    // 0..0.99) of the "time=" lines it completed, in order.
    QList<double> feed(const QByteArray &chunk);
    // The same for a last line that came without an end.
    QList<double> finish();

private:
    std::optional<double> fractionOf(const QByteArray &line) const;

    double duration_;
    QByteArray pending_;
};

} // namespace vidora::capture
