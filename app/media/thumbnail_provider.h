#pragma once

// The "thumbnail" image provider of the QML engine: image://thumbnail/<percent-encoded
// absolute path> gives the file's thumbnail from the shared cache (thumbnail_cache.h),
// made when missing. The size class follows the request's sourceSize (up to 128 px
// "normal", above it "large"). Thumbnails are looked up and made on the provider's own
// thread pool, at most two at a time; a file that cannot be read answers with an error,
// so the Image shows Image.Error and the QML item its placeholder.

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

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The path an image id stands for (the id is the percent-encoded path, possibly
    // partly decoded by the engine already).
    static QString pathOfId(const QString &id);

private:
    ThumbnailMaker maker_;
    std::shared_ptr<std::atomic_bool> closing_;
    QThreadPool pool_;
};

// Adds the provider (with the real photo and video maker) to the engine as "thumbnail",
// unless one is there already. The engine owns it.
void installThumbnailProvider(QQmlEngine &engine);

} // namespace vidora
