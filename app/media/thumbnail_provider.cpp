#include "thumbnail_provider.h"

#include "logging/app_log.h"
#include "thumbnail_maker.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QUrl>

#include <utility>

namespace vidora {

namespace {

const QString kProviderName = QStringLiteral("thumbnail");

class ThumbnailResponse;

// What a response and the work answering it share. The engine deletes a response when
// it pleases (after finished, or after cancel), possibly while the work runs, so the
// work reaches the response only through here, under the mutex; the response's
// destructor takes itself out under the same mutex.
struct Job
{
    QMutex mutex;
    ThumbnailResponse *response = nullptr;
    std::atomic_bool cancelled{false};
};

class ThumbnailResponse : public QQuickImageResponse
{
public:
    explicit ThumbnailResponse(std::shared_ptr<Job> job) : job_(std::move(job)) { job_->response = this; }
    // A response deleted before its answer came means nobody wants it any more.
    ~ThumbnailResponse() override
    {
        job_->cancelled = true;
        const QMutexLocker lock(&job_->mutex);
        job_->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        const QMutexLocker lock(&job_->mutex);
        return image_.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(image_);
    }
    QString errorString() const override
    {
        const QMutexLocker lock(&job_->mutex);
        return error_;
    }
    void cancel() override { job_->cancelled = true; }

    // Worker thread, with the job's mutex held. finished is emitted on the response's
    // own thread: emitted from here it could reach the engine before the engine has
    // connected to it. A response deleted before then takes the posted call with it.
    void deliver(QImage image, QString error)
    {
        image_ = std::move(image);
        error_ = std::move(error);
        QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Job> job_;
    QImage image_;
    QString error_;
};

QString errorFor(ThumbnailOrigin origin, const QString &path)
{
    switch (origin) {
    case ThumbnailOrigin::Cache:
    case ThumbnailOrigin::Made:
        return {};
    case ThumbnailOrigin::Cancelled:
        return QStringLiteral("cancelled");
    case ThumbnailOrigin::TimedOut:
        return QStringLiteral("out of time making a thumbnail of ") + path;
    case ThumbnailOrigin::Missing:
        return QStringLiteral("no such file: ") + path;
    case ThumbnailOrigin::Failed:
    case ThumbnailOrigin::FailedBefore:
        break;
    }
    return QStringLiteral("cannot read ") + path;
}

} // namespace

ThumbnailProvider::ThumbnailProvider(ThumbnailMaker maker)
    : maker_(std::move(maker)), closing_(std::make_shared<std::atomic_bool>(false))
{
    pool_.setMaxThreadCount(kMaxThreads);
    pool_.setObjectName(QStringLiteral("Thumbnails"));
    lookups_.setMaxThreadCount(1);
    lookups_.setObjectName(QStringLiteral("ThumbnailLookups"));
}

ThumbnailProvider::~ThumbnailProvider()
{
    stop();
}

void ThumbnailProvider::stop()
{
    *closing_ = true;
    lookups_.waitForDone();
    pool_.waitForDone();
}

QString ThumbnailProvider::pathOfId(const QString &id)
{
    return QUrl::fromPercentEncoding(id.toUtf8());
}

QQuickImageResponse *ThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto job = std::make_shared<Job>();
    auto *response = new ThumbnailResponse(job);
    if (*closing_) {
        const QMutexLocker lock(&job->mutex);
        response->deliver({}, errorFor(ThumbnailOrigin::Cancelled, {}));
        return response;
    }
    const ThumbnailSize size = thumbnailSizeFor(requestedSize);
    if (id.startsWith(kSmallerPrefix)) {
        const QString path = pathOfId(id.mid(kSmallerPrefix.size()));
        lookups_.start([job, path, size, closing = closing_] {
            Thumbnail thumbnail;
            if (!job->cancelled && !*closing)
                thumbnail = cachedThumbnailBelow(path, size);
            const QString error = thumbnail.image.isNull() ? QStringLiteral("no smaller thumbnail of %1").arg(path)
                                                           : QString();
            const QMutexLocker lock(&job->mutex);
            if (job->response)
                job->response->deliver(std::move(thumbnail.image), error);
        });
        return response;
    }
    const QString path = pathOfId(id);
    pool_.start([job, path, size, maker = maker_, closing = closing_] {
        const ThumbnailCancelled cancelled = [&job, &closing] { return job->cancelled.load() || closing->load(); };
        Thumbnail thumbnail;
        thumbnail.origin = ThumbnailOrigin::Cancelled;
        if (!cancelled())
            thumbnail = loadThumbnail(path, size, maker, cancelled);
        if (thumbnail.origin == ThumbnailOrigin::Failed)
            appLog(QStringLiteral("[Thumbnails] cannot make a thumbnail of %1").arg(path));
        if (thumbnail.origin == ThumbnailOrigin::TimedOut)
            appLog(QStringLiteral("[Thumbnails] out of time making a thumbnail of %1").arg(path));
        // A stand-in picture made in the time shows; without one the item shows its placeholder.
        QString error = thumbnail.image.isNull() ? errorFor(thumbnail.origin, path) : QString();
        const QMutexLocker lock(&job->mutex);
        if (job->response)
            job->response->deliver(std::move(thumbnail.image), std::move(error));
    });
    return response;
}

void installThumbnailProvider(QQmlEngine &engine)
{
    if (engine.imageProvider(kProviderName))
        return;
    engine.addImageProvider(kProviderName, new ThumbnailProvider(&makeMediaThumbnail));
}

void stopThumbnailWork(QQmlEngine &engine)
{
    if (auto *provider = dynamic_cast<ThumbnailProvider *>(engine.imageProvider(kProviderName)))
        provider->stop();
}

} // namespace vidora
