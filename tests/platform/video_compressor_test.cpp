// The GStreamer video compressor against small H.264 files like the recorder's
// (fragmented MP4, no audio), a plain MP4 and one whose first track is audio; the
// outputs are read back with ffprobe.
#include "platform/video_compressor.h"

#include "event_loop.h"
#include "video_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

constexpr int kWaitMs = 120'000; // a hung pipeline, not a speed limit

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// How a test input is made.
enum class Kind {
    Recording,  // as the recorder writes: fragments of one second, video only
    Plain,      // one moov at the end
    AudioFirst, // an AAC track before the video track
    Noisy,      // a recording of a test card under heavy noise: costly to encode
};

// 2 s of moving test picture in H.264 as the recorder encodes it (I420, x264 superfast,
// 2 Mbit/s), into an MP4 of the given kind.
void makeInput(const QString &path, int width, int height, int fps, Kind kind = Kind::Recording)
{
    const QString raw = QStringLiteral("video/x-raw,width=%1,height=%2,framerate=%3/1").arg(width).arg(height).arg(fps);
    const QString frames = QStringLiteral("num-buffers=%1").arg(2 * fps);
    const QString encode = QStringLiteral("x264enc tune=zerolatency speed-preset=superfast key-int-max=30 "
                                          "bitrate=2000 ! h264parse ! m.video_0");
    const QString video =
        kind == Kind::Noisy
            ? QStringLiteral("compositor name=c sink_1::alpha=0.2 ! %1,format=I420 ! %2 "
                             "videotestsrc %3 pattern=smpte horizontal-speed=4 ! %1 ! c.sink_0 "
                             "videotestsrc %3 pattern=snow ! %1 ! c.sink_1")
                  .arg(raw, encode, frames)
            : QStringLiteral("videotestsrc %1 pattern=ball ! %2,format=I420 ! %3").arg(frames, raw, encode);
    const QString audio = QStringLiteral("audiotestsrc num-buffers=86 ! audioconvert ! avenc_aac ! m.audio_0");
    const QString mux = QStringLiteral("mp4mux name=m %1 ! filesink location=%2")
                            .arg(kind == Kind::Plain ? QString() : QStringLiteral("fragment-duration=1000"), path);
    const QString line = mux + u' ' + (kind == Kind::AudioFirst ? audio + u' ' + video : video);
    run(QStringLiteral("gst-launch-1.0"), QStringList{QStringLiteral("-q")} + QProcess::splitCommand(line));
}


// Runs a compression to its end on the event loop.
std::optional<CompressedVideo> await(QCoro::Task<std::optional<CompressedVideo>> task)
{
    bool finished = false;
    std::optional<CompressedVideo> result;
    auto wait = [&](QCoro::Task<std::optional<CompressedVideo>> t) -> QCoro::Task<> {
        result = co_await std::move(t);
        finished = true;
    };
    auto waiting = wait(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return finished; }, kWaitMs));
    return result;
}

class VideoCompressorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        inputs_ = new QTemporaryDir;
        makeInput(input("hd1080"), 1920, 1080, 30);
        makeInput(input("square"), 1080, 1080, 25);
        makeInput(input("hd720"), 1280, 720, 30);
        makeInput(input("vga"), 640, 480, 25);
        makeInput(input("plain"), 1280, 720, 30, Kind::Plain);
        makeInput(input("audio_first"), 1280, 720, 30, Kind::AudioFirst);
        makeInput(input("noisy"), 1280, 720, 25, Kind::Noisy);
    }
    static void TearDownTestSuite()
    {
        delete inputs_;
        inputs_ = nullptr;
    }
    static QString input(const char *name) { return inputs_->filePath(QString::fromLatin1(name) + QStringLiteral(".mp4")); }

    QStringList outputs() const { return QDir(outputDir_.path()).entryList(QDir::Files); }

    QTemporaryDir outputDir_;
    std::unique_ptr<VideoCompressor> compressor_ = createGStreamerVideoCompressor(outputDir_.path());

private:
    static QTemporaryDir *inputs_;
};

QTemporaryDir *VideoCompressorTest::inputs_ = nullptr;

TEST_F(VideoCompressorTest, FitsEachInputInsideThePresetAtThirtyFramesPerSecond)
{
    struct Case
    {
        const char *input;
        VideoQuality quality;
        int width;
        int height;
    };
    const Case cases[] = {
        {"hd1080", VideoQuality::Res1280x720, 1280, 720},
        {"square", VideoQuality::Res1280x720, 720, 720},   // 25 fps in
        {"hd720", VideoQuality::Res640x480, 640, 360},
        {"vga", VideoQuality::Res1920x1080, 640, 480},      // never enlarged
        {"plain", VideoQuality::Res960x540, 960, 540},      // not fragmented
        {"audio_first", VideoQuality::Res640x480, 640, 360}, // audio is track 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString in = input(c.input);
        const qint64 inputSize = QFileInfo(in).size();
        std::vector<double> progress;
        const auto result =
            await(compressor_->compressVideo(in, c.quality, false, 30, [&](double f) { progress.push_back(f); }));
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->reencoded);
        EXPECT_EQ(result->size, QSize(c.width, c.height));
        EXPECT_EQ(result->frameRate, 30);
        EXPECT_EQ(QFileInfo(result->path).absolutePath(), QFileInfo(outputDir_.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(result->path).fileName().startsWith(QString::fromLatin1(c.input) + u'_'));
        EXPECT_EQ(result->fileSize, QFileInfo(result->path).size());
        EXPECT_GT(result->fileSize, 0);
        const test::VideoProbe out = test::probeVideo(result->path);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(out.frameRate, QStringLiteral("30/1"));
        EXPECT_NEAR(out.frames, 60, 1);
        EXPECT_NEAR(out.duration, 2.0, 0.1);
        EXPECT_EQ(QFileInfo(in).size(), inputSize); // the input is kept as it was
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_GE(progress.front(), 0.0);
        EXPECT_EQ(progress.back(), 1.0);
        EXPECT_FALSE(compressor_->isCompressing());
    }
}

// The default preset is 1280 x 720: a 1280 x 720 30 fps recording is copied, frame for
// frame, into a file of its own each time.
TEST_F(VideoCompressorTest, CopiesAnInputThatAlreadyHasTheSizeAndRate)
{
    const QString in = input("hd720");
    const auto first = await(compressor_->compressVideo(in, VideoQuality::Default, false, 30));
    const auto second = await(compressor_->compressVideo(in, VideoQuality::Res1280x720, false, 30));
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(first->reencoded);
    EXPECT_FALSE(second->reencoded);
    EXPECT_NE(first->path, second->path);
    EXPECT_EQ(first->size, QSize(1280, 720));
    const test::VideoProbe source = test::probeVideo(in);
    const test::VideoProbe copy = test::probeVideo(first->path);
    EXPECT_EQ(copy.width, 1280);
    EXPECT_EQ(copy.height, 720);
    EXPECT_EQ(copy.frames, source.frames);
    EXPECT_NEAR(copy.duration, 2.0, 0.1);
    EXPECT_EQ(outputs().size(), 2);
}

// Noise takes every bit the encoder may spend: the rate grows with the frame size and
// stays within about 0.15 bit per pixel.
TEST_F(VideoCompressorTest, TheBitRateFollowsTheFrameSize)
{
    const auto large = await(compressor_->compressVideo(input("noisy"), VideoQuality::Res1280x720, false, 30));
    const auto small = await(compressor_->compressVideo(input("noisy"), VideoQuality::Res640x480, false, 30));
    ASSERT_TRUE(large.has_value());
    ASSERT_TRUE(small.has_value());
    EXPECT_GT(large->fileSize, 2 * small->fileSize);
    const double bitsPerPixel = large->fileSize * 8.0 / (1280.0 * 720 * 60);
    EXPECT_LT(bitsPerPixel, 0.15 * 1.25);
}

TEST_F(VideoCompressorTest, ASecondCompressionWhileOneRunsIsRefused)
{
    auto running = compressor_->compressVideo(input("hd1080"), VideoQuality::Res640x480, false, 30);
    EXPECT_TRUE(compressor_->isCompressing());
    EXPECT_THROW(compressor_->compressVideo(input("hd720"), VideoQuality::Res640x480, false, 30), CompressionBusy);
    EXPECT_TRUE(await(std::move(running)).has_value());
    EXPECT_FALSE(compressor_->isCompressing());
    EXPECT_EQ(outputs().size(), 1);
}

TEST_F(VideoCompressorTest, UnreadableInputsAnswerNoneAndLeaveNothing)
{
    const QString garbage = outputDir_.filePath(QStringLiteral("garbage.mp4"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    }
    auto missing = compressor_->compressVideo(outputDir_.filePath(QStringLiteral("none.mp4")),
                                              VideoQuality::Default, true, 30);
    EXPECT_TRUE(missing.isReady()); // answered at once
    EXPECT_FALSE(await(std::move(missing)).has_value());
    EXPECT_FALSE(await(compressor_->compressVideo(garbage, VideoQuality::Default, true, 30)).has_value());
    EXPECT_FALSE(compressor_->isCompressing());
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("garbage.mp4")}); // kept, and no partial output
}

TEST_F(VideoCompressorTest, DeleteOriginRemovesTheInputAfterSuccess)
{
    const QString in = outputDir_.filePath(QStringLiteral("take.mp4"));
    ASSERT_TRUE(QFile::copy(input("square"), in));
    const auto result = await(compressor_->compressVideo(in, VideoQuality::Res640x480, true, 30));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(QFileInfo::exists(in));
    EXPECT_EQ(test::probeVideo(result->path).width, 480);
}

// Application exit during a compression: the pipeline stops with the compressor, the
// caller gets none and the partial file is gone.
TEST_F(VideoCompressorTest, DestroyingTheCompressorMidWayAnswersNone)
{
    auto task = compressor_->compressVideo(input("hd1080"), VideoQuality::Res1280x720, false, 30);
    bool finished = false;
    std::optional<CompressedVideo> result;
    auto wait = [&](QCoro::Task<std::optional<CompressedVideo>> t) -> QCoro::Task<> {
        result = co_await std::move(t);
        finished = true;
    };
    auto waiting = wait(std::move(task));
    // The output file is reserved right before the encoding starts, which then takes
    // hundreds of milliseconds: the compressor goes while it runs.
    ASSERT_TRUE(spinUntil([&] { return !outputs().isEmpty() || finished; }, kWaitMs));
    ASSERT_FALSE(finished);
    compressor_.reset();
    EXPECT_TRUE(spinUntil([&] { return finished; }, kWaitMs));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(outputs().isEmpty());
}

// Reading a video through to its end: a recording's fragments, a plain file, one with
// an audio track first, and a recording cut off mid-way, whose header still gives the
// length of its first fragment: the frames themselves say how long it is.
TEST_F(VideoCompressorTest, ReadsAVideosLengthAndSizeFromItsFrames)
{
    const auto facts = [&](const QString &path) {
        bool finished = false;
        std::optional<VideoFileFacts> result;
        auto wait = [&](QCoro::Task<std::optional<VideoFileFacts>> t) -> QCoro::Task<> {
            result = co_await std::move(t);
            finished = true;
        };
        auto waiting = wait(compressor_->readVideoFacts(path));
        EXPECT_TRUE(spinUntil([&] { return finished; }, kWaitMs));
        return result;
    };
    for (const char *name : {"hd720", "plain", "audio_first"}) {
        SCOPED_TRACE(name);
        const std::optional<VideoFileFacts> read = facts(input(name));
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->durationSeconds, 2.0, 0.001);
        EXPECT_EQ(read->size, QSize(1280, 720));
    }

    const QString cut = outputDir_.filePath(QStringLiteral("cut.mp4"));
    {
        QFile whole(input("hd1080"));
        QFile part(cut);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly));
        part.write(whole.read(whole.size() * 3 / 4));
    }
    const test::VideoProbe readable = test::probeVideo(cut);
    ASSERT_GT(readable.frames, 30);
    ASSERT_LT(readable.frames, 60);
    const std::optional<VideoFileFacts> read = facts(cut);
    ASSERT_TRUE(read);
    EXPECT_NEAR(read->durationSeconds, readable.frames / 30.0, 1 / 30.0 + 0.001);
    EXPECT_EQ(read->size, QSize(1920, 1080));

    const QString garbage = outputDir_.filePath(QStringLiteral("garbage.mp4"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    }
    EXPECT_FALSE(facts(garbage));
    EXPECT_FALSE(facts(outputDir_.filePath(QStringLiteral("none.mp4"))));
}

} // namespace
