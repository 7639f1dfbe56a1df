// Time to a thumbnail of one 1080p30 H.264 video (5 s, x264's default keyframe spacing,
// so the frame at 1 s is decoded from the keyframe at 0) and of one 1920 x 1080 PNG:
//   cold:   an empty thumbnail cache, so the frame is decoded, scaled, and stored as PNG
//   cached: the stored thumbnail read back (keys checked, PNG decoded)
//   bench_thumbnail [runs, default 7]
// Prints the median and the slowest milliseconds of each, per size class. The video is
// made with ffmpeg (testsrc2) in a temporary folder; the cache is a temporary one too.

#include "media/thumbnail_cache.h"
#include "media/thumbnail_maker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vidora;

struct Timing
{
    double median = 0;
    double slowest = 0;
};

template<typename Run>
Timing measure(int runs, Run run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    const QString video = dir.filePath(QStringLiteral("video.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=5", "-c:v", "libx264",
                  "-pix_fmt", "yuv420p", video});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return 1;
    }
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    QImage picture(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 1920, y * 255 / 1080, (x ^ y) & 0xFF));
    }
    picture.save(photo);

    std::printf("%-6s %-8s %-7s %10s %10s\n", "file", "size", "cache", "median ms", "slowest ms");
    for (const auto &[name, path] : {std::pair{"video", video}, std::pair{"photo", photo}}) {
        for (const ThumbnailSize size : kThumbnailSizes) {
            const QByteArray sizeName = thumbnailFolder(size).toLatin1();
            const Timing cold = measure(runs, [&] {
                QDir(cache).removeRecursively();
                if (loadThumbnail(path, size, &makeMediaThumbnail).origin != ThumbnailOrigin::Made)
                    std::fprintf(stderr, "not made: %s\n", name);
            });
            const Timing cached = measure(runs, [&] {
                if (loadThumbnail(path, size, &makeMediaThumbnail).origin != ThumbnailOrigin::Cache)
                    std::fprintf(stderr, "not from the cache: %s\n", name);
            });
            std::printf("%-6s %-8s %-7s %10.2f %10.2f\n", name, sizeName.constData(), "cold", cold.median, cold.slowest);
            std::printf("%-6s %-8s %-7s %10.2f %10.2f\n", name, sizeName.constData(), "cached", cached.median,
                        cached.slowest);
        }
    }
    return 0;
}
