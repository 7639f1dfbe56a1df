#pragma once

// The one owner of an open camera. Previews on screen (viewers) ask for a camera at a
// preset; the owner opens it, hands its frames to the newest viewer's sink and closes it
// when nobody asks any more. One device operation runs at a time: a camera is closed
// (its pipeline has reached NULL, so the device is let go) before any camera is opened,
// so a screen change, a new preset or a reopen never opens a device that is still open.
//
// A camera that another program holds answers busy. A brief hold (the other program is
// letting go) is tried again a few times within a second before it is reported; after
// that the state is `Busy` and the camera is tried again on a timer for as long as a
// viewer asks for it, so the preview starts by itself once the camera is free.

#include "camera_backend.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVideoSink>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vidora::camera {

class CameraOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State {
        Closed,    // no camera open
        Loading,   // opening, or open and waiting for the first frame
        Streaming, // frames arrive
        Busy,      // another program holds the camera; tried again on a timer
        Failed,    // the camera could not be opened or stopped with an error
    };
    Q_ENUM(State)

    // The waits between the quick tries of a busy camera; tests install one that does
    // not sleep, or that lets the camera go meanwhile.
    using Sleeper = std::function<QCoro::Task<>(int milliseconds)>;

    explicit CameraOwner(QObject *parent = nullptr);
    ~CameraOwner() override;

    // The component cameras are opened with; null: the installed one.
    void setBackend(CameraBackend *backend) { backend_ = backend; }
    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
    // The waits before each quick retry of a busy open; empty: report at once.
    void setBusyRetryWaits(std::vector<int> waitsMs) { busyRetryWaits_ = std::move(waitsMs); }
    // How often a camera reported busy is tried again while a viewer asks for it.
    void setBusyRetryIntervalMs(int ms) { busyTimer_.setInterval(ms); }
    // How long the camera stays open after the last viewer went (a screen change brings
    // the next one within this time, and it keeps the running camera).
    void setLingerMs(int ms) { lingerMs_ = ms; }

    // A viewer asks for camera `cameraId` at `preset`, its frames into `sink`; asking
    // again updates what it asks for. The newest viewer decides which camera is open and
    // gets the frames. An empty `cameraId` asks for no camera.
    void request(QObject *viewer, const QString &cameraId, PictureResolution preset, QVideoSink *sink);
    // The viewer no longer asks (it left the screen, or is destroyed).
    void withdraw(QObject *viewer);
    // Closes the open camera; ends once its pipeline has reached NULL. The viewers asking
    // now stay without a camera until they ask for something else, and newer viewers are
    // served as usual.
    QCoro::Task<> release();
    // The open camera is closed and opened again; a camera that failed or is busy is
    // tried again now.
    void reopen();

    State state() const { return state_; }
    // The camera the state is about (opening, open, busy or failed), and its preset.
    QString cameraId() const { return cameraId_; }
    PictureResolution preset() const { return preset_; }
    // Why the camera is busy or failed.
    std::optional<CameraError> error() const { return error_; }
    // The size of the frames once streaming.
    QSize nativeSize() const { return nativeSize_; }
    // The open camera, streaming or not; null while none is open (also while one closes).
    CameraController *controller() const { return open_.get(); }
    // The viewer the frames go to (the newest one asking for a camera), or null.
    QObject *currentViewer() const;
    // True while the runner opens or closes a camera.
    bool isWorking() const { return running_; }

    static constexpr int kDefaultBusyRetryIntervalMs = 1000;
    static constexpr int kDefaultLingerMs = 300;

Q_SIGNALS:
    // The state, its camera or its error changed.
    void stateChanged();
    void currentViewerChanged();
    // The open camera's first frame: it streams at this size.
    void streaming(vidora::camera::CameraController *controller, QSize nativeSize);
    // The owner has done what was asked so far (a camera opened, closed or reported).
    void settled();

private:
    struct Viewer
    {
        QPointer<QObject> object;
        QString cameraId;
        PictureResolution preset = PictureResolution::High;
        QPointer<QVideoSink> sink;
        // Asked before a release: no camera for it until it asks for something else.
        bool released = false;
    };
    struct Wanted
    {
        QString cameraId;
        PictureResolution preset;
        friend bool operator==(const Wanted &, const Wanted &) = default;
    };

    const Viewer *current() const;
    std::optional<Wanted> wanted() const;
    void schedule(int delayMs);
    QCoro::Task<> run();
    QCoro::Task<> closeOpen();
    void adopt(std::unique_ptr<CameraController> camera, const Wanted &wanted);
    void report(const Wanted &wanted, const CameraError &error);
    void applySink();
    void setState(State state, const QString &cameraId, PictureResolution preset,
                  std::optional<CameraError> error = std::nullopt);
    void noteViewerChange(QObject *before);

    CameraBackend *backend_ = nullptr;
    Sleeper sleeper_;
    std::vector<int> busyRetryWaits_{150, 250, 400};
    int lingerMs_ = kDefaultLingerMs;
    std::vector<Viewer> viewers_;

    std::unique_ptr<CameraController> open_;
    std::optional<Wanted> openAs_;
    // The open camera stopped with this error; the runner closes it and reports.
    std::optional<CameraError> openFailure_;
    bool reopenAsked_ = false;
    bool retryNow_ = false;
    // The quick tries made so far of a busy camera, for the camera they were made for;
    // they start again once it streams or is reported.
    std::optional<Wanted> quickFor_;
    std::size_t quickTries_ = 0;

    State state_ = State::Closed;
    QString cameraId_;
    PictureResolution preset_ = PictureResolution::High;
    std::optional<CameraError> error_;
    QSize nativeSize_;

    bool running_ = false;
    bool runAgain_ = false;
    QTimer settleTimer_;
    QTimer busyTimer_;
};

// "closed", "loading", "streaming", "busy", "failed".
QString textForm(CameraOwner::State state);

} // namespace vidora::camera
