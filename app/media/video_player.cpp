#include "video_player.h"

#include "logging/app_log.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace vidora {

VideoPlayerPtr adoptPlayer(VideoPlayer *player)
{
    return VideoPlayerPtr(player, [](VideoPlayer *p) { p->deleteLater(); });
}

MultimediaVideoPlayer::MultimediaVideoPlayer(const QString &path, QObject *parent)
    : VideoPlayer(parent)
    , path_(path)
    , player_(new QMediaPlayer(this))
{
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
    }
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &MultimediaVideoPlayer::onMediaStatus);
    connect(player_, &QMediaPlayer::positionChanged, this, &VideoPlayer::stateChanged);
    connect(player_, &QMediaPlayer::durationChanged, this, &VideoPlayer::stateChanged);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::stateChanged);
    connect(player_, &QMediaPlayer::metaDataChanged, this, &VideoPlayer::stateChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        appLog(QStringLiteral("[VideoPlayer] %1: %2").arg(path_, text), true);
        if (!initialized_) {
            failed_ = true;
            Q_EMIT openFinished();
        }
        Q_EMIT stateChanged();
    });
}

MultimediaVideoPlayer::~MultimediaVideoPlayer()
{
    // Detach the picture before the pipeline goes, so a view never holds a frame source
    // that is being torn down.
    player_->setVideoOutput(nullptr);
    player_->stop();
}

void MultimediaVideoPlayer::onMediaStatus()
{
    switch (player_->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        if (!initialized_ && !failed_) {
            initialized_ = true;
            Q_EMIT openFinished();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        if (!initialized_ && !failed_) {
            failed_ = true;
            Q_EMIT openFinished();
        }
        break;
    default:
        break;
    }
    Q_EMIT stateChanged();
}

QCoro::Task<bool> MultimediaVideoPlayer::initialize()
{
    if (!initialized_ && !failed_ && player_->source().isEmpty())
        player_->setSource(QUrl::fromLocalFile(path_));
    if (!initialized_ && !failed_) {
        QPointer<MultimediaVideoPlayer> self(this);
        auto opened = qCoro(this, &MultimediaVideoPlayer::openFinished, std::chrono::milliseconds(kOpenTimeoutMs));
        co_await std::move(opened);
        if (!self)
            co_return false;
        if (!initialized_ && !failed_)
            appLog(QStringLiteral("[VideoPlayer] opening %1 timed out").arg(path_), true);
    }
    co_return initialized_;
}

QCoro::Task<> MultimediaVideoPlayer::setLooping(bool looping)
{
    player_->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    co_return;
}

QCoro::Task<> MultimediaVideoPlayer::play()
{
    // A finished video starts again from the beginning.
    if (completed() || (duration() > 0 && position() >= duration()))
        player_->setPosition(0);
    // Qt Multimedia's GStreamer pipeline can stall at the first frame when the picture's
    // output is linked while it plays: without an output, playing waits for one.
    if (!hasOutput_) {
        playWhenAttached_ = true;
        co_return;
    }
    player_->play();
    co_return;
}

QCoro::Task<> MultimediaVideoPlayer::pause()
{
    // At the end of the video the player already rests, paused, on the last picture;
    // pausing a stopped QMediaPlayer would start over from the first one.
    playWhenAttached_ = false;
    if (!completed())
        player_->pause();
    co_return;
}

QCoro::Task<> MultimediaVideoPlayer::seekTo(qint64 positionMs)
{
    // Likewise a seek to the end of a finished video: it is there already.
    if (!(completed() && positionMs >= duration()))
        player_->setPosition(positionMs);
    co_return;
}

void MultimediaVideoPlayer::setVideoOutput(QObject *output)
{
    player_->setVideoOutput(output);
    hasOutput_ = output != nullptr;
    if (hasOutput_ && playWhenAttached_) {
        playWhenAttached_ = false;
        player_->play();
    }
}

qint64 MultimediaVideoPlayer::position() const
{
    return player_->position();
}

qint64 MultimediaVideoPlayer::duration() const
{
    return player_->duration();
}

bool MultimediaVideoPlayer::playing() const
{
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

bool MultimediaVideoPlayer::completed() const
{
    return player_->mediaStatus() == QMediaPlayer::EndOfMedia;
}

QSize MultimediaVideoPlayer::pictureSize() const
{
    return player_->metaData().value(QMediaMetaData::Resolution).toSize();
}

VideoPlayerPtr makeMultimediaPlayer(const QString &path)
{
    return adoptPlayer(new MultimediaVideoPlayer(path));
}

} // namespace vidora
