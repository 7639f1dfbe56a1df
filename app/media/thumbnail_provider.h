#pragma once

// The "thumbnail" image provider of the QML engine: image://thumbnail/<percent-encoded
// absolute path> gives the file's thumbnail from the shared cache (thumbnail_cache.h),
// made when missing. The size class is the smallest that covers the request's
// sourceSize (normal 128, large 256, x-large 512, xx-large 1024 px). Thumbnails are
// looked up and made on the provider's own thread pool, at most two at a time; a file
// that cannot be read answers with an error, so the Image shows Image.Error and the QML
// item its placeholder.
//
// image://thumbnail/smaller/<percent-encoded absolute path> answers the biggest
// thumbnail already in the cache below the requested class, never made, or an error
// when there is none: what an item shows while its own size is made. These look-ups
// run on a thread of their own, so they are not queued behind thumbnails being made.

#include "thumbnail_cache.h"

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QQmlEngine;

namespace vidora {

class ThumbnailProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr int kMaxThreads = 2;

    explicit ThumbnailProvider(ThumbnailMaker maker);
    // Running work is told to stop and waited for.
    ~ThumbnailProvider() override;

    // Tells running work to stop and waits for it; later requests answer at once with
    // an error. The engine may keep the provider alive past its own end while a
    // response is outstanding, so the application stops the work itself before it
    // leaves the event loop's scope: a thumbnail still being written while the
    // process exits touches the image plug-ins as they are unloaded.
    void stop();

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The path an image id stands for (the id is the percent-encoded path, possibly
    // partly decoded by the engine already).
    static QString pathOfId(const QString &id);
    // The prefix of ids asking for a smaller cached thumbnail only.
    static constexpr QLatin1String kSmallerPrefix{"smaller/"};

private:
    ThumbnailMaker maker_;
    std::shared_ptr<std::atomic_bool> closing_;
    QThreadPool pool_;
    QThreadPool lookups_;
};

// Adds the provider (with the real photo and video maker) to the engine as "thumbnail",
// unless one is there already. The engine owns it.
void installThumbnailProvider(QQmlEngine &engine);
// Stops the engine's thumbnail provider's work (see ThumbnailProvider::stop), if it has one.
void stopThumbnailWork(QQmlEngine &engine);

} // namespace vidora
