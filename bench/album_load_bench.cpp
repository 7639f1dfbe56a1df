// The album with a large media folder: how long the media store takes to turn N files
// into records, and the album controller to load them into its grid model.
//
//   bench_album_load [files] [runs]     (default 10000 files, 5 runs)
//
// Half photos, half videos, as hard links of two small files, named as captures are.
#include "media/album_controller.h"
#include "media/media_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace vidora;

namespace {

template<typename T>
T await(QCoro::Task<T> task)
{
    // Spins an event loop until the task is done, so main can time asynchronous loads as if they
    // were plain calls.
    return QCoro::waitFor(std::move(task));
}

// Sorts its own copy, so the caller's timings keep their order. The list must not be empty, which
// main ensures with at least one run. For an even count the upper middle is taken: of 4 values,
// the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object is built, because Qt picks its platform plugin
    // there; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi yields 0 for text that is not a number, which is raised to 2, enough for one photo and
    // one video.
    const int files = argc > 1 ? std::max(2, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vidora"));
    QDir().mkpath(folder);
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(photo);
    const QString video = dir.filePath(QStringLiteral("video.mp4"));
    {
        // The inner block closes the file, so its 4096 bytes are written out before links to it
        // are made.
        QFile f(video);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, '\0'));
    }
    for (int i = 0; i < files; ++i) {
        // Even indexes become photos and odd ones videos; the index in the name keeps the names
        // distinct, so index 3 ends in -3.mp4.
        const bool isVideo = i % 2;
        const QString name = QStringLiteral("%1_%2-%3.%4")
                                 .arg(isVideo ? QStringLiteral("Video") : QStringLiteral("Photo"))
                                 .arg(QStringLiteral("20261216_120000"))
                                 .arg(i)
                                 .arg(isVideo ? QStringLiteral("mp4") : QStringLiteral("png"));
        const QByteArray target = QFile::encodeName(QDir(folder).filePath(name));
        // Hard links need one file system, hence sources and folder share the temporary directory.
        // A file system's limit on links per file also ends the run here.
        if (::link(QFile::encodeName(isVideo ? video : photo).constData(), target.constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", target.constData());
            return 1;
        }
    }

    MediaStore store;
    std::vector<double> storeMs;
    std::vector<double> albumMs;
    qsizetype records = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QList<AlbumModelPtr> list = await(store.loadAlbumModels(folder));
        storeMs.push_back(clock.nsecsElapsed() / 1e6);
        records = list.size();

        // A fresh album for each run, so no run starts with a filled model.
        AlbumController album;
        AlbumController::Services services;
        services.loadAlbumModels = [&store](QString f) { return store.loadAlbumModels(std::move(f)); };
        album.setServices(services);
        clock.restart();
        await(album.loadMediaFiles(folder));
        albumMs.push_back(clock.nsecsElapsed() / 1e6);
        // A partial load would make the timing meaningless, so it ends the benchmark with an
        // error.
        if (album.count() != files) {
            std::fprintf(stderr, "album holds %d of %d\n", album.count(), files);
            return 1;
        }
    }
    std::printf("files=%d records=%lld runs=%d\n", files, static_cast<long long>(records), runs);
    std::printf("media store loadAlbumModels: median %.1f ms (min %.1f, max %.1f)\n", median(storeMs),
                *std::min_element(storeMs.begin(), storeMs.end()), *std::max_element(storeMs.begin(), storeMs.end()));
    std::printf("album loadMediaFiles (records into the grid model): median %.1f ms\n", median(albumMs));
    return 0;
}
