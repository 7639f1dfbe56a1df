/*
 * Keeps playback state in plain members and decodes no video. The player commands change that
 * state, mostly followed by stateChanged, while answerOpen(), advance() and reachEnd() let a test
 * bring in what a real player would report by itself. Public fields such as plays, seeks and
 * looping record what the code under test asked for.
 */
#pragma once

#include "media/video_player.h"

#include <qcoro/qcorosignal.h>

#include <QString>

#include <functional>
#include <vector>

namespace vidora::test {

// A player that opens when the test says so (or at once), plays on request and
// reaches its end when the test says so.
class FakeVideoPlayer : public VideoPlayer
{
    Q_OBJECT
public:
    FakeVideoPlayer(QString file, qint64 durationMs, bool opensAtOnce)
        : path(std::move(file))
        , durationMs_(durationMs)
        , opensAtOnce_(opensAtOnce)
    {
    }

    QCoro::Task<bool> initialize() override
    {
        // An answer given before initialize() runs is kept in answered_, so the coroutine does not
        // wait for a signal that has already gone out.
        if (!opensAtOnce_ && !answered_) {
            auto answer = qCoro(this, &FakeVideoPlayer::openAnswered);
            co_await std::move(answer);
        }
        initialized_ = openOk_;
        Q_EMIT stateChanged();
        co_return openOk_;
    }
    QCoro::Task<> setLooping(bool on) override
    {
        looping = on;
        co_return;
    }
    QCoro::Task<> play() override
    {
        // Playing from the end starts over: after reachEnd() on a 3000 ms video the position goes
        // from 3000 to 0.
        if (position_ >= durationMs_)
            position_ = 0;
        completed_ = false;
        playing_ = true;
        ++plays;
        if (onPlay)
            onPlay(path);
        Q_EMIT stateChanged();
        co_return;
    }
    QCoro::Task<> pause() override
    {
        playing_ = false;
        Q_EMIT stateChanged();
        co_return;
    }
    QCoro::Task<> seekTo(qint64 positionMs) override
    {
        seeks.push_back(positionMs);
        // The position is taken as given, without clamping, and completed_ stays as it was.
        position_ = positionMs;
        Q_EMIT stateChanged();
        co_return;
    }
    void setVideoOutput(QObject *to) override { output = to; }

    qint64 position() const override { return position_; }
    qint64 duration() const override { return initialized_ ? durationMs_ : 0; }
    bool playing() const override { return playing_; }
    bool initialized() const override { return initialized_; }
    bool completed() const override { return completed_; }
    QSize pictureSize() const override { return QSize(640, 360); }

    // The test's side.
    void answerOpen(bool ok)
    {
        // Set before the signal, because the resumed initialize() reads openOk_.
        openOk_ = ok;
        answered_ = true;
        Q_EMIT openAnswered();
    }
    // Playback moved on by itself.
    void advance(qint64 ms)
    {
        position_ += ms;
        Q_EMIT stateChanged();
    }
    void reachEnd()
    {
        position_ = durationMs_;
        playing_ = false;
        completed_ = true;
        Q_EMIT stateChanged();
    }

    QString path;
    // Starts true so that a setLooping(false) call can be seen.
    bool looping = true;
    int plays = 0;
    std::vector<qint64> seeks;
    QObject *output = nullptr;
    std::function<void(const QString &)> onPlay;

Q_SIGNALS:
    void openAnswered();

private:
    qint64 durationMs_;
    bool opensAtOnce_;
    bool answered_ = false;
    bool openOk_ = true;
    bool initialized_ = false;
    bool playing_ = false;
    bool completed_ = false;
    qint64 position_ = 0;
};

} // namespace vidora::test
