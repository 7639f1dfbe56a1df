// Runs the application's video compressor once and prints one line:
//   <seconds> <output bytes> <reencoded 0|1> <output path>
//   bench_compress_once <input.mp4> <640x480|960x540|1280x720|1920x1080|default> <output folder> [fps, default 30]
// The time runs from the call to the answer (probe, pipeline and file check included).
// Exits 1 when the compression answers none.

#include "platform/video_compressor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace vidora;

namespace {

std::optional<VideoQuality> qualityNamed(const QString &name)
{
    for (VideoQuality q : {VideoQuality::Res640x480, VideoQuality::Res960x540, VideoQuality::Res1280x720,
                           VideoQuality::Res1920x1080, VideoQuality::Default}) {
        if (videoQualityName(q) == name)
            return q;
    }
    return std::nullopt;
}

QCoro::Task<> compressOnce(VideoCompressor &compressor, QString input, VideoQuality quality, int fps, int &exitCode)
{
    QElapsedTimer clock;
    clock.start();
    auto task = compressor.compressVideo(input, quality, false, fps);
    const std::optional<CompressedVideo> result = co_await std::move(task);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (result) {
        std::printf("%.3f %lld %d %s\n", seconds, static_cast<long long>(result->fileSize), result->reencoded ? 1 : 0,
                    qPrintable(result->path));
        exitCode = 0;
    }
    QCoreApplication::exit(exitCode);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::optional<VideoQuality> quality = args.size() >= 4 ? qualityNamed(args[2]) : std::nullopt;
    if (!quality) {
        std::fprintf(stderr, "usage: %s <input.mp4> <640x480|960x540|1280x720|1920x1080|default> <output folder> [fps]\n",
                     argv[0]);
        return 2;
    }
    const int fps = args.size() >= 5 ? args[4].toInt() : 30;
    const std::unique_ptr<VideoCompressor> compressor = createGStreamerVideoCompressor(args[3]);
    int exitCode = 1;
    QCoro::Task<> running;
    QTimer::singleShot(0, [&] { running = compressOnce(*compressor, args[1], *quality, fps, exitCode); });
    return app.exec();
}
