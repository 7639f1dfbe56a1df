#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace vidora {

// One video file opened for playback: the viewer's player. Every state change is
// reported through stateChanged(); the picture goes to the video output the view hands
// over. Tests substitute their own players through a VideoPlayerFactory.
class VideoPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 position READ position NOTIFY stateChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY stateChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY stateChanged)
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY stateChanged)
public:
    using QObject::QObject;

    // Opens the file; true once the duration is known, false when it cannot be played.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual QCoro::Task<> setLooping(bool looping) = 0;
    // Starts playback; at the end of the video it starts again from the beginning.
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seekTo(qint64 positionMs) = 0;

    // Where the picture is drawn: a QML VideoOutput (or a QVideoSink); null detaches.
    Q_INVOKABLE virtual void setVideoOutput(QObject *output) = 0;

    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool playing() const = 0;
    virtual bool initialized() const = 0;
    // Playback reached the end of the video.
    virtual bool completed() const = 0;
    // The picture's natural size; empty while unknown.
    virtual QSize pictureSize() const = 0;

Q_SIGNALS:
    void stateChanged();
};

// Players are shared between their owner and the operations still waiting on them, and
// deleted through the event loop, never inside one of their own signals.
using VideoPlayerPtr = std::shared_ptr<VideoPlayer>;
using VideoPlayerFactory = std::function<VideoPlayerPtr(const QString &path)>;

VideoPlayerPtr adoptPlayer(VideoPlayer *player);

// The Qt Multimedia player (QMediaPlayer on GStreamer here, AVFoundation on macOS).
// Sound goes to the default audio output when the system has one.
class MultimediaVideoPlayer : public VideoPlayer
{
    Q_OBJECT
public:
    // How long opening a file may take before it counts as unplayable.
    static constexpr int kOpenTimeoutMs = 10000;

    explicit MultimediaVideoPlayer(const QString &path, QObject *parent = nullptr);
    ~MultimediaVideoPlayer() override;

    QCoro::Task<bool> initialize() override;
    QCoro::Task<> setLooping(bool looping) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seekTo(qint64 positionMs) override;
    void setVideoOutput(QObject *output) override;

    qint64 position() const override;
    qint64 duration() const override;
    bool playing() const override;
    bool initialized() const override { return initialized_; }
    bool completed() const override;
    QSize pictureSize() const override;

Q_SIGNALS:
    void openFinished();

private:
    void onMediaStatus();

    bool hasOutput_ = false;
    bool playWhenAttached_ = false;
    QString path_;
    QMediaPlayer *player_ = nullptr;
    QAudioOutput *audio_ = nullptr;
    bool initialized_ = false;
    bool failed_ = false;
};

VideoPlayerPtr makeMultimediaPlayer(const QString &path);

} // namespace vidora
