/*
 * Checks what is done to a recording after the stop: a compressor may replace it, then ffmpeg
 * crops or scales it, and an output takes its place only after it has been checked. The
 * PostProcessing fixture holds the shared state, namely the recording, the tools, the chosen
 * record resolution and the progress seen. A test sets these, runs a step to its end through
 * finish(), and then compares the recording's bytes, the log and the argument lists the fake
 * ffmpeg noted in calls.txt. Separate tests cover the search for ffmpeg, the parsing of its
 * output, and runs with the system's own ffmpeg.
 */
#include "capture/post_processing.h"
#include "platform/video_compressor.h"

#include "event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <signal.h>

using namespace vidora;
using namespace vidora::capture;

namespace {

QByteArray readAll(const QString &path)
{
    // A file that is missing gives the same empty array as an empty one. ffmpegCalls() relies on
    // this when ffmpeg has not run.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT needs a function returning void. It leaves this helper but not the test that called
    // it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeExecutable(const QString &path, const QByteArray &script)
{
    writeFile(path, script);
    // Without the owner's execute bit the script could not be started, and the lookup tests would
    // pass it by.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The videos of these tests are text files that describe themselves, "video WxH SECONDS":
// the fake ffmpeg and the fake compressor write them and read them back.
QByteArray videoFile(QSize size, double seconds)
{
    // Two decimals are fixed so that texts can be compared byte for byte: 1280 x 720 and 2.0 give
    // "video 1280x720 2.00" and a line end.
    return QStringLiteral("video %1x%2 %3\n").arg(size.width()).arg(size.height()).arg(seconds, 0, 'f', 2).toUtf8();
}

// A body for the fake ffmpeg that writes such a video as its output and exits 0.
QByteArray writes(QSize size, double seconds)
{
    // The line end is trimmed here and put back by printf, so the output is byte for byte what
    // videoFile() gives for the same size and length.
    return "printf '" + videoFile(size, seconds).trimmed() + "\\n' > \"$out\"\n";
}

// A fake ffmpeg: appends its arguments (one a line, then "--") to calls.txt beside it.
// The probe ("-i FILE") answers on standard error as ffmpeg does (a Duration line and the
// video stream's line for a described video, "Invalid data" for anything else) and exits
// 1; any other run does `body`, where $out is its last argument.
QString writeFakeFfmpeg(const QString &folder, const QByteArray &body, const QByteArray &interpreter = "/bin/sh")
{
    // The file must be named ffmpeg and have a folder a test can read, because calls.txt is
    // written beside it. A second call for the same folder overwrites the script but leaves
    // calls.txt, so the runs add up.
    const QString path = QDir(folder).filePath(QStringLiteral("ffmpeg"));
    // Two arguments mark the probe. The unquoted cat splits a described video into words, so $1 is
    // "video", $2 the size, $3 the seconds and $4 the path. The probe branch ends with exit 1, so
    // the body that follows it is reached by the other runs alone. The empty loop over the
    // arguments leaves the last one in $out.
    writeExecutable(path, "#!" + interpreter +
                              "\n"
                              "here=$(dirname \"$0\")\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/calls.txt\"; done\n"
                              "echo -- >> \"$here/calls.txt\"\n"
                              "for out; do :; done\n"
                              "if [ \"$#\" -eq 2 ]; then\n"
                              "  set -- $(cat \"$2\" 2>/dev/null) \"$2\"\n"
                              "  if [ \"$1\" = video ]; then\n"
                              "    printf \"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '%s':\\n\" \"$4\" >&2\n"
                              "    printf '  Duration: 00:00:%05.2f, start: 0.000000, bitrate: 10 kb/s\\n' \"$3\" >&2\n"
                              "    printf '  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
                              "yuv420p(progressive), %s [SAR 1:1 DAR 1:1], 10 kb/s, 30 fps, 30 tbr, 15360 tbn (default)\\n' "
                              "\"$2\" >&2\n"
                              "  else\n"
                              "    printf '%s: Invalid data found when processing input\\n' \"${4:-$1}\" >&2\n"
                              "  fi\n"
                              "  exit 1\n"
                              "fi\n" +
                              body);
    return path;
}

std::optional<VideoFileFacts> describedVideo(const QString &path)
{
    // Reads back what videoFile() writes: three words, the first "video". Text such as "half a
    // video" also has three words but starts with another one, so it gives nothing.
    const QStringList words = QString::fromUtf8(readAll(path)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 3 || words[0] != QLatin1String("video"))
        return std::nullopt;
    const QStringList size = words[1].split(QLatin1Char('x'));
    // value() gives an empty string where a number is missing, which becomes 0 instead of an
    // access past the end.
    return VideoFileFacts{words[2].toDouble(), QSize(size.value(0).toInt(), size.value(1).toInt())};
}

// The argument lists of every run of the fake ffmpeg, in order.
QList<QStringList> ffmpegCalls(const QString &ffmpeg)
{
    // Starts with one open list; each "--" closes it and opens the next. The text "-i", "a.mp4",
    // "--" therefore gives one full list and an empty one, and the empty one is dropped at the
    // end. With no calls.txt the first list is dropped and the result is empty.
    QList<QStringList> calls{{}};
    const QString text = QString::fromUtf8(readAll(QFileInfo(ffmpeg).dir().filePath(QStringLiteral("calls.txt"))));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == QLatin1String("--"))
            calls.append(QStringList());
        else
            calls.last().append(line);
    }
    calls.removeLast();
    return calls;
}

// Notes each request and answers what the test has set, without touching the recording itself. A
// test that needs an output file writes it inside `answer`.
class FakeCompressor : public VideoCompressor
{
public:
    struct Call
    {
        QString path;
        VideoQuality quality;
        bool deleteOrigin;
        int frameRate;
    };

    QList<Call> calls;
    // What a compression answers (none unless set); runs before the answer.
    std::function<std::optional<CompressedVideo>(const QString &path)> answer;
    bool busy = false;

    QCoro::Task<std::optional<CompressedVideo>> compressVideo(QString path, VideoQuality quality, bool deleteOrigin,
                                                              int frameRate, Progress onProgress) override
    {
        // Noted before the busy check, so a refused request is in the list as well.
        calls.append(Call{path, quality, deleteOrigin, frameRate});
        // This is a coroutine because of the co_return below, so the exception is kept in the task
        // and comes out where the task is awaited, not at the call.
        if (busy)
            throw CompressionBusy();
        // One report at the half, enough to see how the caller maps the compressor's progress onto
        // its own.
        if (onProgress)
            onProgress(0.5);
        co_return answer ? answer(path) : std::nullopt;
    }
    bool isCompressing() const override { return false; }
    // Reads the videos these tests describe.
    QCoro::Task<std::optional<VideoFileFacts>> readVideoFacts(QString path) override { co_return describedVideo(path); }
};

// Awaits `task` and notes its end and its exception.
QCoro::Task<void> settle(QCoro::Task<void> task, bool &done, std::exception_ptr &error)
{
    // `done` and `error` are references held over a suspension, so the caller's variables must
    // outlive this coroutine.
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // Set last and on both ways out. Whoever waits for it finds `error` already filled in, and a
    // task that throws ends the wait too.
    done = true;
}

// Runs `task` to its end on the event loop and passes its exception on (QCoro 0.8's
// waitFor never comes back from a task that throws).
void finish(QCoro::Task<void> task)
{
    bool done = false;
    std::exception_ptr error;
    // Kept in a variable for the length of the wait; the coroutine writes to the two locals above.
    QCoro::Task<void> settling = settle(std::move(task), done, error);
    // Turns the event loop until the task has ended. A task that does not end becomes an exception
    // here, so the test fails instead of going on with a step still under way.
    if (!vidora::test::spinUntil([&] { return done; }, 60000))
        throw std::runtime_error("the step did not end");
    if (error)
        std::rethrow_exception(error);
}

// Progress never goes down, starts at 0.05 and passes 0.5.
void expectRising(const QList<double> &progress)
{
    // Must stop here when empty, since first() below needs an element.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.first(), 0.05);
    EXPECT_TRUE(progress.contains(0.5));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
}

// Each test gets a new instance, with new folders, an empty progress list and no record
// resolution. The ffmpeg script lies outside the media folder, so that script and calls.txt do not
// count in expectOnlyTheRecording().
class PostProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media.isValid() && tools.isValid() && otherDisk.isValid());
        recording = media.filePath(QStringLiteral("Video_20240101_120000.mp4"));
        writeFile(recording, original);
        // This default writes no output, which suits tests where ffmpeg should not run or should
        // change nothing. Tests that need more write another script to the same path before they
        // start the step.
        ffmpeg = writeFakeFfmpeg(tools.path(), "exit 0\n");
    }

    PostProcessingEnvironment environment()
    {
        // The record resolution is passed as a function that reads the fixture's member, so a
        // change made while a step runs is seen by that step. The path of ffmpeg is copied now and
        // must be set before this call.
        return {[this] { return record; }, &compressor, {ffmpeg}, nullptr, {}};
    }

    // Runs a step to its end and answers what it logged.
    std::string logged(const std::function<QCoro::Task<void>()> &start)
    {
        ::testing::internal::CaptureStdout();
        // The capture has to be closed on an exception too: GoogleTest allows one capture of
        // standard output at a time, and the next test that starts one would abort the program.
        try {
            finish(start());
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            // Passed on, so that a test can still expect it, as the one for the busy compressor
            // does.
            throw;
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // Runs the whole chain on the recording and answers its log. Progress is added to the list
    // without clearing it, so a second call in one test continues the first one's values.
    std::string postProcess()
    {
        return logged([this] {
            return postProcessRecording(recording, [this](double fraction) { progress.append(fraction); },
                                        environment());
        });
    }

    // The media folder holds the recording and nothing else (no temporary outputs).
    void expectOnlyTheRecording()
    {
        EXPECT_EQ(QDir(media.path()).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
    }

    QTemporaryDir media;
    QTemporaryDir tools;
    // Plays the compressor's own output folder. A compressed file has to leave it, whether it is
    // taken or refused.
    QTemporaryDir otherDisk;
    // 2 s at the camera's 1280 x 720.
    const QByteArray original = videoFile(QSize(1280, 720), 2.0);
    QString recording;
    QString ffmpeg;
    FakeCompressor compressor;
    // While this is empty, the compressor is asked for its default quality and no ffmpeg step
    // follows.
    std::optional<RecordResolution> record;
    QList<double> progress;
};

// ---- A recording made at the record resolution ----------------------------------------

struct PictureCase
{
    const char *name;
    QSize camera;
    RecordResolution record;
    QRect crop; // empty: the whole frame
    QSize size;
};

class FinishedPictures : public ::testing::TestWithParam<PictureCase>
{
};

// What the camera must record for the stop to leave nothing to do: the same picture the
// steps make of a recording at the camera's size.
TEST_P(FinishedPictures, AreWhatTheStepsMakeOfTheCamerasFrame)
{
    const PictureCase &c = GetParam();
    const FinishedPicture picture = finishedPicture(c.camera, c.record);
    // The crop is centred. For square720 from 1280 x 720, 1280 - 720 = 560 columns go, 280 on each
    // side, so it starts at x = 280. From 1920 x 1080 it is (1920 - 1080) / 2 = 420.
    EXPECT_EQ(picture.crop, c.crop);
    // The other sizes are a fit into a box with the aspect kept: 1280 x 720 into 800 x 600 is
    // scaled by 800 / 1280 = 0.625, and 720 * 0.625 = 450.
    EXPECT_EQ(picture.size, c.size);
    // Such a video is left as it is; the camera's own frame is not, unless it is the same.
    VideoFileFacts finished{10.0, c.size};
    // Codec and rate are set to values that pass, so that the size alone decides both checks
    // below.
    finished.codec = QStringLiteral("h264");
    finished.frameRate = 30;
    EXPECT_TRUE(isFinishedVideo(finished, c.record));
    VideoFileFacts camera = finished;
    camera.size = c.camera;
    // P720NeverEnlarged is the case where the two sizes agree, 640 x 480 both times, so there the
    // camera's own frame counts as finished.
    EXPECT_EQ(isFinishedVideo(camera, c.record), c.camera == c.size);
}

INSTANTIATE_TEST_SUITE_P(
    PostProcessing, FinishedPictures,
    ::testing::Values(
        PictureCase{"P720From1080", {1920, 1080}, RecordResolution::p720, {}, {1280, 720}},
        PictureCase{"P720FromSquare", {1080, 1080}, RecordResolution::p720, {}, {720, 720}},
        PictureCase{"P720NeverEnlarged", {640, 480}, RecordResolution::p720, {}, {640, 480}},
        PictureCase{"P640IntoItsBox", {1920, 1080}, RecordResolution::p640, {}, {640, 360}},
        PictureCase{"P800x600", {1280, 720}, RecordResolution::p800x600, {}, {800, 450}},
        PictureCase{"P1024x768EnlargedAsFfmpegScales", {640, 480}, RecordResolution::p1024x768, {}, {1024, 768}},
        PictureCase{"Square720FromTheMiddle", {1280, 720}, RecordResolution::square720, {280, 0, 720, 720}, {720, 720}},
        PictureCase{"Square1080FromTheMiddle", {1920, 1080}, RecordResolution::square1080, {420, 0, 1080, 1080},
                    {1080, 1080}},
        PictureCase{"Square640FromASquare", {1080, 1080}, RecordResolution::square640, {}, {640, 640}}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(FinishedVideo, NeedsH264AtThirtyFramesAndAllowsAPixelOfRounding)
{
    // Builds facts in which one property at a time can differ from the finished 1280 x 720 video
    // of the first check.
    const auto facts = [](QSize size, const char *codec, double rate) {
        VideoFileFacts f{10.0, size};
        f.codec = QString::fromLatin1(codec);
        f.frameRate = rate;
        return f;
    };
    EXPECT_TRUE(isFinishedVideo(facts({1280, 720}, "h264", 30), RecordResolution::p720));
    EXPECT_FALSE(isFinishedVideo(facts({1280, 720}, "h264", 25), RecordResolution::p720));
    // 0 is what the probe parser gives when ffmpeg names no rate. An unknown rate does not count
    // as thirty.
    EXPECT_FALSE(isFinishedVideo(facts({1280, 720}, "h264", 0), RecordResolution::p720));
    EXPECT_FALSE(isFinishedVideo(facts({1280, 720}, "hevc", 30), RecordResolution::p720));
    // The codec and rate are right, but a square record resolution needs a square picture.
    EXPECT_FALSE(isFinishedVideo(facts({1280, 720}, "h264", 30), RecordResolution::square720));
    // 1000 x 750 into 800 x 600 is 800 x 600; recorded at 800 x 599 (odd sizes go one down).
    EXPECT_TRUE(isFinishedVideo(facts({800, 599}, "h264", 30), RecordResolution::p800x600));
}

struct SkipCase
{
    const char *name;
    std::optional<RecordResolution> recordedAt; // what the camera recorded at
    RecordResolution record;                    // the record resolution at the stop
    QSize file;                                 // the recording's frame size
    bool ffmpegThere;
    bool leftAsItIs;
};

// Takes the folders and fakes from PostProcessing and the parameter from WithParamInterface, which
// lets one fixture be used with and without parameters.
class FinishedRecording : public PostProcessing, public ::testing::WithParamInterface<SkipCase>
{
};

// Left as it is only when the camera recorded at the record resolution still chosen and
// the probe finds the finished picture; otherwise the steps run as for any recording.
TEST_P(FinishedRecording, IsLeftAsItIsOnlyWhenTheProbeFindsItFinished)
{
    const SkipCase &c = GetParam();
    record = c.record;
    const QByteArray recorded = videoFile(c.file, 2.0);
    writeFile(recording, recorded);
    // The probe still answers for the described video, but a conversion would fail. So a case that
    // is skipped owes nothing to a successful ffmpeg step.
    ffmpeg = writeFakeFfmpeg(tools.path(), "exit 1\n");
    // A copy that the case changes: recordedAt says at which resolution the camera recorded, apart
    // from `record`, the one chosen at the stop.
    PostProcessingEnvironment env = environment();
    env.recordedAt = c.recordedAt;
    if (!c.ffmpegThere)
        env.ffmpegCandidates = {tools.filePath(QStringLiteral("missing/ffmpeg"))};
    ::testing::internal::CaptureStdout();
    finish(postProcessRecording(recording, [this](double fraction) { progress.append(fraction); }, env));
    const std::string log = ::testing::internal::GetCapturedStdout();

    // In the cases that are not skipped the chosen resolution is p720, which goes to the
    // compressor. An untouched compressor is therefore proof that the steps did not run.
    EXPECT_EQ(compressor.calls.isEmpty(), c.leftAsItIs);
    EXPECT_EQ(log.find("post-processing skipped: ") != std::string::npos, c.leftAsItIs) << log;
    if (c.leftAsItIs) {
        EXPECT_EQ(readAll(recording), recorded);
        // Only the probe ran.
        EXPECT_EQ(ffmpegCalls(ffmpeg), (QList<QStringList>{{"-i", recording}}));
        // From the start straight to the end: the 0.5 that closes the compression does not appear
        // when nothing is compressed.
        EXPECT_EQ(progress, (QList<double>{0.05, 1.0}));
        expectOnlyTheRecording();
    }
}

INSTANTIATE_TEST_SUITE_P(
    PostProcessing, FinishedRecording,
    ::testing::Values(
        SkipCase{"RecordedAtP720", RecordResolution::p720, RecordResolution::p720, {1280, 720}, true, true},
        SkipCase{"RecordedAtSquare720", RecordResolution::square720, RecordResolution::square720, {720, 720}, true,
                 true},
        SkipCase{"RecordedAtP800x600", RecordResolution::p800x600, RecordResolution::p800x600, {800, 450}, true, true},
        SkipCase{"ChangedDuringTheRecording", RecordResolution::p960, RecordResolution::p720, {960, 540}, true, false},
        SkipCase{"NotAtItsSizeAfterAll", RecordResolution::p720, RecordResolution::p720, {1920, 1080}, true, false},
        SkipCase{"RecordedAtTheCamerasSize", std::nullopt, RecordResolution::p720, {1280, 720}, true, false},
        SkipCase{"NoFfmpegToReadIt", RecordResolution::p720, RecordResolution::p720, {1280, 720}, false, false}),
    [](const auto &test) { return std::string(test.param.name); });

// ---- The decision table ---------------------------------------------------------------

enum class Step { none, crop, scale };

// One row per record resolution, with the compressor's preset, the ffmpeg step that follows and
// its traces. No preset means that the compressor is not asked at all, as for the three scaled
// sizes.
struct DecisionCase
{
    const char *name;
    std::optional<RecordResolution> record;
    std::optional<VideoQuality> preset;
    Step step;
    const char *filter;
    const char *logLine;
    QSize output; // what ffmpeg makes of the 1280 x 720 recording
};

class DecisionTable : public PostProcessing, public ::testing::WithParamInterface<DecisionCase>
{
};

TEST_P(DecisionTable, ChoosesThePresetAndTheFfmpegStep)
{
    const DecisionCase &c = GetParam();
    record = c.record;
    // The output has the size the step should produce and the recording's 2 seconds, so it passes
    // the checks and replaces the recording.
    ffmpeg = writeFakeFfmpeg(tools.path(), writes(c.output, 2.0));
    const std::string log = postProcess();

    if (c.preset) {
        ASSERT_EQ(compressor.calls.size(), 1);
        EXPECT_EQ(compressor.calls[0].path, recording);
        EXPECT_EQ(compressor.calls[0].quality, *c.preset);
        // The compressor is told to leave the recording in place, so the original is still there
        // if its output is refused.
        EXPECT_FALSE(compressor.calls[0].deleteOrigin);
        EXPECT_EQ(compressor.calls[0].frameRate, 30);
    } else {
        EXPECT_TRUE(compressor.calls.isEmpty());
    }

    // Read after the step has ended, when the script has noted all its arguments.
    const QList<QStringList> calls = ffmpegCalls(ffmpeg);
    if (c.step == Step::none) {
        // Not even a duration probe, although an ffmpeg is there.
        EXPECT_TRUE(calls.isEmpty()) << ::testing::PrintToString(calls);
        EXPECT_EQ(readAll(recording), original);
        // The compression fills the first half of the progress. Without an ffmpeg step nothing
        // moves it beyond that.
        EXPECT_DOUBLE_EQ(progress.last(), 0.5);
    } else {
        const QString filter = QString::fromLatin1(c.filter);
        // The temporary output lies beside the recording, under its name with a suffix for the
        // step. expectOnlyTheRecording() below shows that it is gone afterwards.
        const QString output = media.filePath(QStringLiteral("Video_20240101_120000") +
                                              (c.step == Step::crop ? "_cropped.mp4" : "_scaled.mp4"));
        // The order of the arguments counts, as the lists are compared whole. Scaling sets 30
        // frames per second with "-r"; cropping has no such option and keeps the rate of its
        // input.
        const QStringList expected =
            c.step == Step::crop
                ? QStringList{"-i", recording, "-vf", filter, "-c:v", "libx264", "-crf", "18", "-preset", "fast",
                              "-c:a", "copy", "-y", output}
                : QStringList{"-i", recording, "-vf", filter, "-r", "30", "-c:v", "libx264", "-crf", "18",
                              "-preset", "fast", "-c:a", "copy", "-y", output};
        // The probe of the recording, the step, the probe of its output.
        ASSERT_EQ(calls.size(), 3);
        EXPECT_EQ(calls[0], (QStringList{"-i", recording}));
        EXPECT_EQ(calls[1], expected);
        EXPECT_EQ(calls[2], (QStringList{"-i", output}));
        // The recording now holds the output's description in place of its own 1280 x 720 one.
        EXPECT_EQ(readAll(recording), videoFile(c.output, 2.0));
        // %1 in the expected line stands for the recording's path, which differs from run to run.
        EXPECT_NE(log.find(QString::fromLatin1(c.logLine).arg(recording).toStdString()), std::string::npos) << log;
        EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    }
    expectRising(progress);
    expectOnlyTheRecording();
}

// The crop filter first covers the square, then cuts it: 1280 x 720 for square640 becomes about
// 1138 x 640, is brought to even sizes, and loses the columns outside 640. The scale filter stays
// inside its box instead: 1280 x 720 into 640 x 480 gives 640 x 360.
INSTANTIATE_TEST_SUITE_P(
    PostProcessing, DecisionTable,
    ::testing::Values(
        DecisionCase{"p640", RecordResolution::p640, VideoQuality::Res640x480, Step::none, "", "", {}},
        DecisionCase{"p960", RecordResolution::p960, VideoQuality::Res960x540, Step::none, "", "", {}},
        DecisionCase{"p720", RecordResolution::p720, VideoQuality::Res1280x720, Step::none, "", "", {}},
        DecisionCase{"square640", RecordResolution::square640, VideoQuality::Res1280x720, Step::crop,
                     "scale=640:640:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=640:640",
                     "macOS video square crop succeeded: %1\n  (cropped to square 640x640)\n", {640, 640}},
        DecisionCase{"square720", RecordResolution::square720, VideoQuality::Res1280x720, Step::crop,
                     "scale=720:720:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=720:720",
                     "macOS video square crop succeeded: %1\n  (cropped to square 720x720)\n", {720, 720}},
        DecisionCase{"square1080", RecordResolution::square1080, VideoQuality::Res1920x1080, Step::crop,
                     "scale=1080:1080:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=1080:"
                     "1080",
                     "macOS video square crop succeeded: %1\n  (cropped to square 1080x1080)\n", {1080, 1080}},
        DecisionCase{"p640x480", RecordResolution::p640x480, std::nullopt, Step::scale,
                     "scale=w=640:h=480:force_original_aspect_ratio=decrease,setsar=1:1",
                     "macOS video scale succeeded: %1 (640x480)\n", {640, 360}},
        DecisionCase{"p800x600", RecordResolution::p800x600, std::nullopt, Step::scale,
                     "scale=w=800:h=600:force_original_aspect_ratio=decrease,setsar=1:1",
                     "macOS video scale succeeded: %1 (800x600)\n", {800, 450}},
        DecisionCase{"p1024x768", RecordResolution::p1024x768, std::nullopt, Step::scale,
                     "scale=w=1024:h=768:force_original_aspect_ratio=decrease,setsar=1:1",
                     "macOS video scale succeeded: %1 (1024x768)\n", {1024, 576}},
        DecisionCase{"noneSet", std::nullopt, VideoQuality::Default, Step::none, "", "", {}}),
    [](const auto &test) { return std::string(test.param.name); });

// The square crop follows the record resolution as it is after the compression.
TEST_F(PostProcessing, TheCropIsDecidedAgainAfterTheCompression)
{
    struct Change
    {
        RecordResolution atStart, duringCompression;
        VideoQuality preset;
        // Counts ffmpeg runs. A crop makes two here, the probe of the recording and the crop
        // itself; the default script writes no output, so there is nothing to probe afterwards.
        int cropCalls;
    };
    for (const Change change : {Change{RecordResolution::square720, RecordResolution::p720, VideoQuality::Res1280x720, 0},
                                Change{RecordResolution::p720, RecordResolution::square640, VideoQuality::Res1280x720, 2}}) {
        SCOPED_TRACE(int(change.atStart));
        // The script appends to this file, and both rounds share one folder. Without the removal
        // the second round would count the runs of the first as well.
        QFile::remove(tools.filePath(QStringLiteral("calls.txt")));
        compressor.calls.clear();
        record = change.atStart;
        // Changes the choice in the middle of the compression. Answering nothing keeps the
        // recording as it is, so the new choice is the one thing that can alter what follows.
        compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
            record = change.duringCompression;
            return std::nullopt;
        };
        postProcess();
        ASSERT_EQ(compressor.calls.size(), 1);
        // The preset was picked before the change and follows the resolution at the start.
        EXPECT_EQ(compressor.calls[0].quality, change.preset);
        const QList<QStringList> calls = ffmpegCalls(ffmpeg);
        ASSERT_EQ(calls.size(), change.cropCalls);
        if (change.cropCalls) {
            // The last run is the crop, and its filter must carry the 640 chosen during the
            // compression.
            EXPECT_TRUE(calls.last().contains(QStringLiteral(
                "scale=640:640:force_original_aspect_ratio=increase,scale=trunc(iw/2)*2:trunc(ih/2)*2,crop=640:640")));
        }
    }
}

TEST_F(PostProcessing, WithoutACompressorTheInstalledOneIsUsed)
{
    auto installed = std::make_unique<FakeCompressor>();
    // Ownership moves to VideoCompressor at install(), so this plain pointer is kept to read the
    // calls. It is not used after the installed one is taken away again.
    FakeCompressor *fake = installed.get();
    VideoCompressor::install(std::move(installed));
    record = RecordResolution::p960;
    PostProcessingEnvironment withoutCompressor = environment();
    withoutCompressor.compressor = nullptr;
    finish(postProcessRecording(recording, {}, withoutCompressor));
    ASSERT_EQ(fake->calls.size(), 1);
    EXPECT_EQ(fake->calls[0].quality, VideoQuality::Res960x540);
    // The fixture's own compressor is still alive but no longer named in the environment, so it
    // must not be asked.
    EXPECT_TRUE(compressor.calls.isEmpty());
    // The installed compressor is shared by the whole program; left in place it would reach the
    // tests that run after this one.
    VideoCompressor::install(nullptr);
}

// ---- The compressor's answers ---------------------------------------------------------

TEST_F(PostProcessing, ACompressedFileReplacesTheRecordingAndLeavesTheCompressorsFolder)
{
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(recording, shared);
    // Read back from the file rather than compared with `shared`, because Qt also reports the
    // permissions of the current user, which are not in that set.
    const QFile::Permissions before = QFileInfo(recording).permissions();
    const QString output = otherDisk.filePath(QStringLiteral("compressed.mp4"));
    // 2.03 s differs from the original's text, so a replacement can be seen, and is close enough
    // to 2.00 s to pass as a whole copy.
    const QByteArray compressedVideo = videoFile(QSize(1280, 720), 2.03);
    compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
        writeFile(output, compressedVideo);
        // The reported size agrees with the one written into the file; a difference would have the
        // file refused.
        return CompressedVideo{output, QSize(1280, 720), 30, compressedVideo.size(), true};
    };
    record = RecordResolution::p720;
    postProcess();
    EXPECT_EQ(readAll(recording), compressedVideo);
    // The compressed file was made with permissions of its own, so the recording's have to be
    // carried over in the replacement.
    EXPECT_EQ(QFileInfo(recording).permissions(), before);
    EXPECT_FALSE(QFile::exists(output));
    expectOnlyTheRecording();
    // The compressor's own 0.5 lies half-way between 0.05 and 0.5: 0.05 + 0.5 * 0.45 = 0.275.
    EXPECT_EQ(progress, (QList<double>{0.05, 0.275, 0.5}));
}

TEST_F(PostProcessing, AnEmptyCompressedFileIsDeletedAndTheRecordingKept)
{
    const QString output = otherDisk.filePath(QStringLiteral("compressed.mp4"));
    compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
        // The file exists with no bytes in it. That is a case apart from no answer at all, because
        // here there is a file to delete.
        writeFile(output, QByteArray());
        return CompressedVideo{output, QSize(1280, 720), 30, 0, true};
    };
    record = RecordResolution::p720;
    const std::string log = postProcess();
    EXPECT_EQ(readAll(recording), original);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_NE(log.find("empty file, replacement skipped"), std::string::npos) << log;
    expectOnlyTheRecording();
}

// A compressed file that is not a whole copy of the recording at the size the compressor
// reports, fitted into the preset, never replaces it; it leaves the compressor's folder all
// the same.
TEST_F(PostProcessing, ACompressedFileThatIsNotAWholeCopyIsNotTaken)
{
    struct Case
    {
        const char *name;
        // What the file really says, apart from `reported`, what the compressor claims about it.
        // Setting the two separately lets each row fail on one check.
        QByteArray written;
        QSize reported;
        const char *why;
    };
    // The first row loses 2.00 - 1.20 = 0.80 s, more than the half second allowed. In the third
    // the file contradicts the report. In the last the two agree, but 1920 x 1080 does not fit the
    // 1280 x 720 of the p720 preset.
    const Case cases[] = {
        {"shorter", videoFile(QSize(1280, 720), 1.2), QSize(1280, 720), "the output lasts 1.20 s, the recording 2.00 s"},
        {"unreadable", "half a video", QSize(1280, 720), "the output is not a readable video"},
        {"not the size it reports", videoFile(QSize(640, 360), 2.0), QSize(1280, 720),
         "the output is 640x360, not 1280x720"},
        {"larger than the preset", videoFile(QSize(1920, 1080), 2.0), QSize(1920, 1080),
         "the output is 1920x1080, larger than the preset's 1280x720"},
    };
    record = RecordResolution::p720;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same path in each round; the check that it no longer exists therefore also clears
        // the way for the next one.
        const QString output = otherDisk.filePath(QStringLiteral("compressed.mp4"));
        compressor.answer = [&](const QString &) -> std::optional<CompressedVideo> {
            writeFile(output, c.written);
            return CompressedVideo{output, c.reported, 30, c.written.size(), true};
        };
        const std::string log = postProcess();
        EXPECT_EQ(readAll(recording), original);
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_NE(log.find(std::string("the compressed video is not a whole copy of the recording (") + c.why), std::string::npos)
            << log;
        expectOnlyTheRecording();
    }
}

TEST_F(PostProcessing, ACompressorErrorPassesOutAndNothingElseRuns)
{
    compressor.busy = true;
    record = RecordResolution::square720;
    // The exception travels from the fake's coroutine through the steps, settle() and finish() to
    // this line.
    EXPECT_THROW(postProcess(), CompressionBusy);
    EXPECT_EQ(readAll(recording), original);
    // square720 would be cropped after a compression, so the empty list shows that the error ended
    // the chain.
    EXPECT_TRUE(ffmpegCalls(ffmpeg).isEmpty());
    expectOnlyTheRecording();
}

// ---- Failed ffmpeg runs ---------------------------------------------------------------

struct FailureCase
{
    const char *name;
    const char *interpreter;
    QByteArray body;
    const char *logLine;
    // Most rows fail in the crop; a row can name another resolution to fail in the scale step
    // instead.
    RecordResolution record = RecordResolution::square720;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class FailedCrop : public PostProcessing, public ::testing::WithParamInterface<FailureCase>
{
};

// Whatever goes wrong, the recording stays byte for byte as it was, the temporary
// output is gone, nothing is reported as a success and the step still ends at 1.0.
TEST_P(FailedCrop, LeavesTheRecordingAsItWas)
{
    const FailureCase &c = GetParam();
    // The interpreter goes into the script's first line. One that does not exist makes the start
    // itself fail although the file is there and executable.
    ffmpeg = writeFakeFfmpeg(tools.path(), c.body, c.interpreter);
    record = c.record;
    const std::string log = postProcess();
    EXPECT_EQ(readAll(recording), original);
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    // The failure line alone would not rule out that a success was logged as well.
    EXPECT_EQ(log.find("succeeded"), std::string::npos) << log;
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    expectOnlyTheRecording();
}

// The rows separate the reasons for a refusal. A whole video with status 1 fails on the status
// alone, a kill ends ffmpeg without an exit status, and an output of 1.40 s misses 0.60 s of the
// recording. The 800 x 600 output has the size of its box, but 1280 x 720 fitted into it with the
// aspect kept is 800 x 450.
INSTANTIATE_TEST_SUITE_P(
    PostProcessing, FailedCrop,
    ::testing::Values(
        FailureCase{"errorWithEmptyOutput", "/bin/sh", ": > \"$out\"\necho 'Conversion failed!' >&2\nexit 1\n",
                    "macOS video square crop: output file is empty or missing, skipped\n"
                    "  (ffmpeg exited with status 1: Conversion failed!)\n"},
        FailureCase{"noOutput", "/bin/sh", "exit 0\n",
                    "macOS video square crop: output file is empty or missing, skipped\n"},
        FailureCase{"killedAfterPartialOutput", "/bin/sh", "printf 'half a video' > \"$out\"\nkill -9 $$\n",
                    "ffmpeg crop error: "},
        FailureCase{"cannotStart", "/nonexistent/interpreter", "", "ffmpeg crop error: cannot start"},
        // As a real ffmpeg that fails half-way leaves it: part of the input, status 1.
        FailureCase{"conversionFailedAfterPartialOutput", "/bin/sh",
                    "head -c 12 \"$2\" > \"$out\"\necho 'Conversion failed!' >&2\nexit 1\n",
                    "ffmpeg crop error: ffmpeg exited with status 1 (Conversion failed!); the recording is kept as it was\n"},
        FailureCase{"statusOneWithAWholeVideo", "/bin/sh", writes(QSize(720, 720), 2.0) + "exit 1\n",
                    "ffmpeg crop error: ffmpeg exited with status 1"},
        FailureCase{"unreadableOutput", "/bin/sh", "printf 'half a video' > \"$out\"\n",
                    "ffmpeg crop error: the output is not a readable video; the recording is kept as it was\n"},
        FailureCase{"wrongSize", "/bin/sh", writes(QSize(640, 640), 2.0),
                    "ffmpeg crop error: the output is 640x640, not 720x720; the recording is kept as it was\n"},
        FailureCase{"lostMoreThanHalfASecond", "/bin/sh", writes(QSize(720, 720), 1.4),
                    "ffmpeg crop error: the output lasts 1.40 s, the recording 2.00 s; the recording is kept as it was\n"},
        FailureCase{"scaleNotFittedKeepingTheAspect", "/bin/sh", writes(QSize(800, 600), 2.0),
                    "ffmpeg scale error: the output is 800x600, not 800x450", RecordResolution::p800x600}),
    [](const auto &test) { return std::string(test.param.name); });

// A frame or two at either end is not a loss: an output within half a second of the
// recording's length is taken.
TEST_F(PostProcessing, AnOutputWithinHalfASecondOfTheRecordingIsTaken)
{
    // 2.00 - 1.60 = 0.40 s is missing, just under the limit. The row with 1.40 s above lies on the
    // other side of it.
    ffmpeg = writeFakeFfmpeg(tools.path(), writes(QSize(720, 720), 1.6));
    record = RecordResolution::square720;
    const std::string log = postProcess();
    EXPECT_EQ(readAll(recording), videoFile(QSize(720, 720), 1.6));
    EXPECT_NE(log.find("macOS video square crop succeeded: "), std::string::npos) << log;
}

// Without the recording's length nothing can say whether the output is whole.
TEST_F(PostProcessing, NoOutputIsTakenWhenTheRecordingCannotBeMeasured)
{
    // Does not begin with "video", so the fake's probe answers "Invalid data". The output written
    // below would pass by itself, which leaves the missing length as the reason for the refusal.
    const QByteArray unreadable = "the camera's file, unreadable to ffmpeg";
    writeFile(recording, unreadable);
    ffmpeg = writeFakeFfmpeg(tools.path(), writes(QSize(720, 720), 2.0));
    record = RecordResolution::square720;
    const std::string log = postProcess();
    EXPECT_EQ(readAll(recording), unreadable);
    EXPECT_NE(log.find("ffmpeg crop error: the recording's length cannot be read"), std::string::npos) << log;
    EXPECT_EQ(log.find("succeeded"), std::string::npos) << log;
    expectOnlyTheRecording();
}

// A running ffmpeg ends with its owner: killed and reaped at once, and the half-written
// output never reaches the recording.
TEST_F(PostProcessing, AnFfmpegStillRunningIsKilledAndReapedWhenItsOwnerGoes)
{
    // The output is written before the pid, so a test that sees the pid knows the partial output
    // is there. exec puts sleep in the place of the shell under the same process number, so $$
    // names the process that is still running.
    ffmpeg = writeFakeFfmpeg(tools.path(), "printf 'half a video' > \"$out\"\necho $$ > \"$here/pid\"\nexec sleep 30\n");
    record = RecordResolution::square720;
    // A plain pointer, because the test deletes it itself in the middle of the run.
    auto *owner = new QObject;
    PostProcessingEnvironment owned = environment();
    owned.owner = owner;
    // Declared before the task that refers to them, so they outlive it.
    bool ended = false;
    std::exception_ptr error;
    ::testing::internal::CaptureStdout();
    // Starts the crop by itself, without a compression before it, and goes on as soon as it waits
    // for ffmpeg. finish() would not do here, since the test has to act while the step is running.
    QCoro::Task<void> running = settle(squareCropVideo(recording, {}, owned), ended, error);
    const QString pidFile = tools.filePath(QStringLiteral("pid"));
    // Waits for content and not just for the file: the shell creates it before echo writes the
    // number.
    ASSERT_TRUE(vidora::test::spinUntil([&] { return !readAll(pidFile).trimmed().isEmpty(); }));
    const pid_t pid = readAll(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists, which shows that it was
    // alive before the deletion.
    ASSERT_EQ(::kill(pid, 0), 0);

    // The event loop does not turn between this line and the check, so the process must be ended
    // and reaped within the deletion itself.
    delete owner;
    // Gone, not a zombie: a zombie still answers signal 0.
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // The coroutine needs the event loop to get to its end, so it is waited for after the process
    // has been checked.
    const bool settled = vidora::test::spinUntil([&] { return ended; });
    // Taken before the ASSERT below, which could leave the test with the capture still open.
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(settled);
    EXPECT_FALSE(error); // logged, not passed out
    EXPECT_NE(log.find("ffmpeg crop error: "), std::string::npos) << log;
    EXPECT_EQ(readAll(recording), original);
    expectOnlyTheRecording();
}

// ---- Finding ffmpeg -------------------------------------------------------------------

struct LookupCase
{
    const char *name;
    // One letter per folder: "r-x" puts a plain file in the first, nothing in the second and an
    // executable in the third, so index 2 must be found.
    const char *present; // per candidate: 'x' executable, 'r' a plain file, '-' nothing
    int found;           // index of the one found, -1 for none
};

class FfmpegLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(FfmpegLookup, TakesTheFirstExecutableInOrder)
{
    const LookupCase &c = GetParam();
    QTemporaryDir folders[3];
    QStringList candidates;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(folders[i].isValid());
        // Added whether or not a file follows, so that the candidates keep the same indexes as the
        // letters.
        candidates << folders[i].filePath(QStringLiteral("ffmpeg"));
        if (c.present[i] == 'x')
            writeExecutable(candidates[i], "#!/bin/sh\n");
        else if (c.present[i] == 'r')
            writeFile(candidates[i], "#!/bin/sh\n");
    }
    // The search must test for the right to execute as well as for existence, since writeFile()
    // sets no execute bit.
    const std::optional<QString> found = findFfmpeg(candidates);
    if (c.found < 0)
        EXPECT_FALSE(found.has_value()) << found->toStdString();
    else
        EXPECT_EQ(found, candidates[c.found]);
}

INSTANTIATE_TEST_SUITE_P(PostProcessing, FfmpegLookup,
                         ::testing::Values(LookupCase{"onlyTheThird", "--x", 2}, LookupCase{"firstAndThird", "x-x", 0},
                                           LookupCase{"allThree", "xxx", 0},
                                           LookupCase{"notExecutableIsPassed", "r-x", 2},
                                           LookupCase{"none", "---", -1}),
                         [](const auto &test) { return std::string(test.param.name); });

// The folder of this test's executable comes from the build; PATH is set to folders of
// the test's own, one with an executable ffmpeg and one without.
TEST(FfmpegCandidates, BesideTheApplicationThenHomebrewThenLocalThenPath)
{
    // The canonical path is compared, so a build folder reached through a symbolic link does not
    // make the two differ.
    const QString beside =
        QDir(QFileInfo(QStringLiteral(VIDORA_TEST_EXECUTABLE_DIR)).canonicalFilePath()).filePath(QStringLiteral("ffmpeg"));
    const QStringList fixed{beside, "/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg"};
    QTemporaryDir withFfmpeg;
    QTemporaryDir without;
    ASSERT_TRUE(withFfmpeg.isValid() && without.isValid());
    writeExecutable(withFfmpeg.filePath(QStringLiteral("ffmpeg")), "#!/bin/sh\n");
    // PATH belongs to the whole process. It is kept here and put back before the checks, so later
    // tests that look for the system's tools still find them.
    const QByteArray path = qgetenv("PATH");
    // The folder without ffmpeg comes first, so the search has to go on to the second entry.
    qputenv("PATH", QFile::encodeName(without.path() + u':' + withFfmpeg.path()));
    const QStringList found = defaultFfmpegCandidates();
    qputenv("PATH", QFile::encodeName(without.path()));
    const QStringList none = defaultFfmpegCandidates();
    qputenv("PATH", path);
    EXPECT_EQ(found, fixed + QStringList{withFfmpeg.filePath(QStringLiteral("ffmpeg"))}) << found.join(u' ').toStdString();
    // Nothing in PATH adds no entry, while the three fixed places are listed whether or not they
    // exist.
    EXPECT_EQ(none, fixed) << none.join(u' ').toStdString();
}

TEST_F(PostProcessing, WithoutFfmpegTheStepIsSkippedAndEndsAtOne)
{
    const QStringList nowhere{tools.filePath(QStringLiteral("missing/ffmpeg"))};
    struct Skip
    {
        // Both steps share this signature, so one loop can run either of them on its own.
        std::function<QCoro::Task<void>(QString, PostProcessingProgress, PostProcessingEnvironment)> step;
        RecordResolution record;
        const char *line;
    };
    for (const Skip &skip : {Skip{squareCropVideo, RecordResolution::square1080, "ffmpeg not found, skipping square crop\n"},
                             Skip{scaleVideo, RecordResolution::p800x600, "ffmpeg not found, skipping scale\n"}}) {
        progress.clear();
        record = skip.record;
        PostProcessingEnvironment without = environment();
        without.ffmpegCandidates = nowhere;
        // Counts how often the step says that ffmpeg is missing. It is captured by reference and
        // declared inside the loop, so each step starts again from 0.
        int missing = 0;
        without.ffmpegMissing = [&missing] { ++missing; };
        const std::string log = logged([&] {
            return skip.step(recording, [this](double fraction) { progress.append(fraction); }, without);
        });
        EXPECT_NE(log.find(skip.line), std::string::npos) << log;
        // A step run on its own reports nothing of the compression, so the 1.0 of its end is the
        // single value.
        EXPECT_EQ(progress, QList<double>{1.0});
        EXPECT_EQ(readAll(recording), original);
        // The recording stays at the camera's size: whoever saves it is told.
        EXPECT_EQ(missing, 1);
        // One the camera made at the record resolution has its size already: nobody is told.
        without.recordedAt = skip.record;
        // Runs the step again with recordedAt equal to the chosen resolution, and with no progress
        // function, which is allowed.
        logged([&] { return skip.step(recording, {}, without); });
        EXPECT_EQ(missing, 1);
    }
}

TEST_F(PostProcessing, ScaleWithoutARecordResolutionDoesNothingAtAll)
{
    record.reset();
    finish(scaleVideo(recording, [this](double fraction) { progress.append(fraction); }, environment()));
    // Not even the final 1.0, unlike a step skipped for want of ffmpeg: with no resolution there
    // is no step to report on.
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(ffmpegCalls(ffmpeg).isEmpty());
    EXPECT_EQ(readAll(recording), original);
}

// ---- Reading ffmpeg's standard error --------------------------------------------------

QByteArray fixture(const char *name)
{
    // A fixture that is not found reads as empty text and shows up as a length of 0 or no facts in
    // the tests.
    return readAll(QStringLiteral(VIDORA_CAPTURE_FIXTURES "/") + QLatin1String(name));
}

TEST(FfmpegDuration, IsReadFromTheProbe)
{
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QString::fromUtf8(fixture("ffmpeg_probe_stderr.txt"))), 8.0);
    // Hours and minutes count too: 1 * 3600 + 2 * 60 + 3.5 = 3723.5.
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QStringLiteral("  Duration: 01:02:03.50, start: 0.000000")), 3723.5);
    // 0 stands for an unknown length, whether ffmpeg says N/A or gives no Duration line. A
    // progress parser made with 0 reports nothing.
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")), 0);
    EXPECT_DOUBLE_EQ(parseFfmpegDuration(QStringLiteral("Video_1.mp4: No such file or directory")), 0);
}

// The size is the video stream's, not a number of the codec tag ("0x31637661") before it.
TEST(FfmpegProbe, ReadsTheLengthAndTheVideoStreamsSize)
{
    const std::optional<VideoFileFacts> facts = parseFfmpegProbe(QString::fromUtf8(fixture("ffmpeg_probe_stderr.txt")));
    ASSERT_TRUE(facts);
    EXPECT_DOUBLE_EQ(facts->durationSeconds, 8.0);
    EXPECT_EQ(facts->size, QSize(1280, 720));
    EXPECT_EQ(facts->codec, QStringLiteral("h264"));
    EXPECT_DOUBLE_EQ(facts->frameRate, 30.0);
    // A rate ffmpeg gives with decimals; none given.
    const auto stream = [](const char *rest) {
        // The head of the output is fixed and the end of the stream line varies. Both the size and
        // the codec tag before it contain digits around an x, so the size must not be taken from
        // the first match.
        return parseFfmpegProbe(QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: 10 kb/s\n"
                                               "  Stream #0:0(und): Video: hevc (Main) (hvc1 / 0x31637668), "
                                               "yuv420p(tv), 640x360 [SAR 1:1 DAR 16:9], ") +
                               QLatin1String(rest));
    };
    // Checked first, because the lines below use the result without looking whether there is one.
    ASSERT_TRUE(stream("25 kb/s, 29.97 fps, 29.97 tbr, 30k tbn\n"));
    EXPECT_EQ(stream("25 kb/s, 29.97 fps, 29.97 tbr, 30k tbn\n")->codec, QStringLiteral("hevc"));
    EXPECT_DOUBLE_EQ(stream("25 kb/s, 29.97 fps, 29.97 tbr, 30k tbn\n")->frameRate, 29.97);
    // With no "fps" in the line, the 90k of the time base must not be read as the frame rate.
    EXPECT_DOUBLE_EQ(stream("25 kb/s, 90k tbn\n")->frameRate, 0);
    // ffmpeg's answer for the output of a conversion that failed half-way.
    EXPECT_FALSE(parseFfmpegProbe(QStringLiteral("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d0c8a1c2c0] moov atom not found\n"
                                                 "Video_1_cropped.mp4: Invalid data found when processing input\n")));
    // Has a length but no video stream, so there is no size to give and the whole answer is empty.
    EXPECT_FALSE(parseFfmpegProbe(QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: 10 kb/s\n"
                                                 "  Stream #0:0(und): Audio: aac (LC), 48000 Hz, stereo, fltp\n")));
}

// A real ffmpeg run's standard error (an 8 s clip cropped to 720 x 720), fed whole, in
// pieces that split lines and "time=" values, or a byte at a time: the same fractions.
TEST(FfmpegProgress, ReadsEachTimeOnceWhateverTheReadsAre)
{
    const QByteArray recorded = fixture("ffmpeg_crop_stderr.txt");
    ASSERT_FALSE(recorded.isEmpty());
    // The times in the recorded output divided by the clip's 8 seconds; 2.43 s, for example, is
    // 0.30375 of it.
    const QList<double> expected{0.0, 0.43 / 8, 2.43 / 8, 4.40 / 8, 6.33 / 8, 7.90 / 8};
    for (const qsizetype piece : {recorded.size(), qsizetype(1), qsizetype(7), qsizetype(100)}) {
        SCOPED_TRACE(piece);
        // A new parser for each way of cutting, as it keeps an unfinished line from one feed() to
        // the next.
        FfmpegProgressParser parser(8.0);
        QList<double> fractions;
        for (qsizetype at = 0; at < recorded.size(); at += piece)
            fractions += parser.feed(recorded.mid(at, piece));
        fractions += parser.finish();
        // The counts must agree before the loop below uses the same index in both lists.
        ASSERT_EQ(fractions.size(), expected.size()) << ::testing::PrintToString(fractions);
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(fractions[i], expected[i], 1e-9);
    }
}

TEST(FfmpegProgress, SplitLinesClampingAndUnknownLength)
{
    FfmpegProgressParser parser(2.0);
    // The read ends inside "time=00:00:0". The unfinished line is held back and nothing is
    // reported yet.
    EXPECT_TRUE(parser.feed("Press [q] to stop, [?] for help\nframe=   10 fps=0.0 size=0kB time=00:00:0").isEmpty());
    // The rest of the value joins the part held back: 1.50 s of 2 s is 0.75. The next time, 3.00
    // s, would be 1.5 and is limited to 0.99, so the parser leaves 1.0 to the end of the step.
    EXPECT_EQ(parser.feed("1.50 bitrate=N/A\rframe=   20 time=00:00:03.00 bitrate=N/A\r"), (QList<double>{0.75, 0.99}));
    EXPECT_TRUE(parser.feed("frame=   30 time=00:00:01.00 bitrate=N/A").isEmpty());
    // finish() reads the last line although no line end came: 1.00 / 2 = 0.5. This is below the
    // value before it, so the parser itself does not keep its fractions rising.
    EXPECT_EQ(parser.finish(), QList<double>{0.5});

    // Without a length there is nothing to divide by, so even a full output of a real run gives no
    // fractions.
    FfmpegProgressParser unknown(0);
    EXPECT_TRUE(unknown.feed(fixture("ffmpeg_crop_stderr.txt")).isEmpty());
    EXPECT_TRUE(unknown.finish().isEmpty());
}

// ---- With the real ffmpeg -------------------------------------------------------------

struct RealCase
{
    const char *name;
    RecordResolution record;
    // A cropped clip keeps the 25 frames per second it was made with; a scaled one comes out at
    // 30, because that step passes "-r 30".
    const char *stream; // ffprobe: width,height,r_frame_rate
};

// The system's ffmpeg and ffprobe, wherever PATH has them.
QString systemTool(const char *name)
{
    // Answers an empty string when the tool is not in PATH, which RealClip::SetUp() turns into a
    // failure with a message.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

class RealClip : public PostProcessing
{
protected:
    void SetUp() override
    {
        // Goes first, since it sets the path of the recording and fills it with a described video,
        // which the real clip then replaces.
        PostProcessing::SetUp();
        ASSERT_FALSE(systemTool("ffmpeg").isEmpty()) << "ffmpeg is part of this machine's set-up";
        ASSERT_FALSE(systemTool("ffprobe").isEmpty()) << "ffprobe is part of this machine's set-up";
        // The exit status of the run that made the clip is not looked at there, so a clip that is
        // absent or has another shape is caught here, before a test uses it.
        ASSERT_EQ(probe(clip()), QStringLiteral("1280,720,25/1"));
        // QFile::copy() does not overwrite, so the text file has to go first.
        QFile::remove(recording);
        ASSERT_TRUE(QFile::copy(clip(), recording));
    }

    // A 2 s 1280 x 720 clip at 25 frames per second, made once for the cases.
    static void SetUpTestSuite()
    {
        // Made with new and held by a static pointer, because the clip is shared by the tests of a
        // suite while each test has its own fixture. GoogleTest calls this once per suite, so
        // RealFfmpeg and RealClip each make their own clip.
        clipFolder = new QTemporaryDir;
        QProcess generate;
        generate.start(systemTool("ffmpeg"),
                       {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25", "-t", "2", "-c:v",
                        "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-y", clip()});
        generate.waitForFinished(60000);
    }
    static void TearDownTestSuite()
    {
        delete clipFolder;
        // Cleared so that the pointer does not outlive its folder between the two suites that use
        // it.
        clipFolder = nullptr;
    }
    static QString clip() { return clipFolder->filePath(QStringLiteral("clip.mp4")); }

    static QString probe(const QString &path)
    {
        QProcess ffprobe;
        ffprobe.start(systemTool("ffprobe"),
                      {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,r_frame_rate",
                       "-of", "csv=p=0", path});
        ffprobe.waitForFinished(30000);
        // Gives one line such as "1280,720,25/1": width, height and frame rate. If ffprobe fails,
        // its standard output holds no such line and the comparison fails.
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
    }

    static inline QTemporaryDir *clipFolder = nullptr;
};

class RealFfmpeg : public RealClip, public ::testing::WithParamInterface<RealCase>
{
};

// The clip goes through a compressor that leaves it as it is, then through the real
// ffmpeg of the system.
TEST_P(RealFfmpeg, BringsAClipToTheRecordResolution)
{
    const RealCase &c = GetParam();
    record = c.record;
    PostProcessingEnvironment real = environment();
    // Replaces the fixture's fake script; the recording and the progress list stay those of the
    // fixture.
    real.ffmpegCandidates = {systemTool("ffmpeg")};
    finish(postProcessRecording(recording, [this](double fraction) { progress.append(fraction); }, real));

    EXPECT_EQ(probe(recording), QString::fromLatin1(c.stream));
    expectRising(progress);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // A value strictly between 0.5 and 1.0 can come neither from the compression nor from the end
    // of the step, so it shows that the real ffmpeg's progress was read while it ran.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double f) { return f > 0.5 && f < 1.0; }))
        << ::testing::PrintToString(progress);
    expectOnlyTheRecording();
}

INSTANTIATE_TEST_SUITE_P(PostProcessing, RealFfmpeg,
                         ::testing::Values(RealCase{"square720", RecordResolution::square720, "720,720,25/1"},
                                           RealCase{"p800x600", RecordResolution::p800x600, "800,450,30/1"},
                                           RealCase{"p1024x768", RecordResolution::p1024x768, "1024,576,30/1"}),
                         [](const auto &test) { return std::string(test.param.name); });

// A stand-in for ffmpeg that probes with the real one but fails its conversion half-way,
// as ffmpeg does when it runs out of disk or meets a frame it cannot decode: it writes
// half of the recording into its output, says "Conversion failed!" and exits 1, or
// exits 0 all the same. The recording stays playable and nothing says "succeeded".
TEST_F(RealClip, AConversionThatFailsHalfWayLeavesTheRecordingPlayable)
{
    // Read once before both rounds. The second round starts from the same recording, because the
    // first must leave it unchanged.
    const QByteArray before = readAll(recording);
    // With status 1 the exit code gives the failure away. With status 0 the check of the output
    // has to find it.
    for (const char *status : {"1", "0"}) {
        SCOPED_TRACE(status);
        // Lies in a folder of its own, so it does not overwrite the fake ffmpeg that SetUp()
        // wrote.
        const QString standIn = tools.filePath(QStringLiteral("failing/ffmpeg"));
        QDir().mkpath(QFileInfo(standIn).path());
        // Two arguments are the probe and go to the real ffmpeg, so the recording's length and the
        // broken output are judged by its true answers. In a conversion $2 is the input, and the
        // first half of its bytes becomes the output. An MP4 as ffmpeg writes it by default has
        // its index at the end, so that half cannot be read.
        writeExecutable(standIn, "#!/bin/sh\n"
                                 "if [ \"$#\" -eq 2 ]; then exec '" + QFile::encodeName(systemTool("ffmpeg")) + "' \"$@\"; fi\n"
                                 "for out; do :; done\n"
                                 "head -c $(( $(stat -c %s \"$2\") / 2 )) \"$2\" > \"$out\"\n"
                                 "echo 'Conversion failed!' >&2\n"
                                 "exit " + QByteArray(status) + "\n");
        record = RecordResolution::square720;
        PostProcessingEnvironment failing = environment();
        failing.ffmpegCandidates = {standIn};
        const std::string log =
            logged([&] { return postProcessRecording(recording, [this](double f) { progress.append(f); }, failing); });
        EXPECT_EQ(readAll(recording), before);
        // Asks ffprobe as well as comparing the bytes, which shows that the clip is still a video
        // with its first size and rate.
        EXPECT_EQ(probe(recording), QStringLiteral("1280,720,25/1"));
        EXPECT_NE(log.find("ffmpeg crop error: "), std::string::npos) << log;
        EXPECT_EQ(log.find("succeeded"), std::string::npos) << log;
        expectOnlyTheRecording();
    }
}

} // namespace
