#include "camera_owner.h"

#include "logging/app_log.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace vidora::camera {

namespace {

// A release waits this long for a close at most between two looks (a close that hangs
// must not hold the caller forever).
constexpr auto kSettleWait = std::chrono::seconds(15);

} // namespace

QString textForm(CameraOwner::State state)
{
    switch (state) {
    case CameraOwner::State::Closed: return QStringLiteral("closed");
    case CameraOwner::State::Loading: return QStringLiteral("loading");
    case CameraOwner::State::Streaming: return QStringLiteral("streaming");
    case CameraOwner::State::Busy: return QStringLiteral("busy");
    case CameraOwner::State::Failed: return QStringLiteral("failed");
    }
    return {};
}

CameraOwner::CameraOwner(QObject *parent)
    : QObject(parent)
    , sleeper_([](int ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); })
{
    // Requests of one turn (a screen that goes and one that comes) are handled together.
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, [this] {
        if (running_) {
            runAgain_ = true;
            return;
        }
        // Detached: run() catches what it throws and keeps `this` alive through a
        // QPointer, so dropping its handle is safe.
        (void)run();
    });
    busyTimer_.setSingleShot(true);
    busyTimer_.setInterval(kDefaultBusyRetryIntervalMs);
    connect(&busyTimer_, &QTimer::timeout, this, [this] {
        if (state_ != State::Busy)
            return;
        retryNow_ = true;
        schedule(0);
    });
}

CameraOwner::~CameraOwner()
{
    settleTimer_.stop();
    busyTimer_.stop();
    if (open_) {
        // Nothing can wait here: the camera stops its pipeline as it is deleted. Owners
        // that can wait call release() first.
        disconnect(open_.get(), nullptr, this, nullptr);
        open_.reset();
    }
}

const CameraOwner::Viewer *CameraOwner::current() const
{
    for (auto it = viewers_.rbegin(); it != viewers_.rend(); ++it) {
        if (it->object)
            return &*it;
    }
    return nullptr;
}

QObject *CameraOwner::currentViewer() const
{
    const Viewer *viewer = current();
    return viewer ? viewer->object.data() : nullptr;
}

std::optional<CameraOwner::Wanted> CameraOwner::wanted() const
{
    const Viewer *viewer = current();
    if (!viewer || viewer->cameraId.isEmpty() || viewer->released)
        return std::nullopt;
    return Wanted{viewer->cameraId, viewer->preset};
}

void CameraOwner::request(QObject *viewer, const QString &cameraId, PictureResolution preset, QVideoSink *sink)
{
    if (!viewer)
        return;
    QObject *before = currentViewer();
    const auto found =
        std::find_if(viewers_.begin(), viewers_.end(), [viewer](const Viewer &v) { return v.object == viewer; });
    if (found == viewers_.end()) {
        viewers_.push_back(Viewer{viewer, cameraId, preset, sink, false});
        connect(viewer, &QObject::destroyed, this, [this] {
            // The destroyed viewer's pointer is already cleared: drop every such entry.
            QObject *was = currentViewer();
            std::erase_if(viewers_, [](const Viewer &v) { return !v.object; });
            noteViewerChange(was);
            schedule(wanted() ? 0 : lingerMs_);
        });
        // A screen that comes asks anew: a camera that failed for the last one is tried.
        retryNow_ = true;
    } else {
        if (found->cameraId != cameraId || found->preset != preset)
            found->released = false;
        found->cameraId = cameraId;
        found->preset = preset;
        found->sink = sink;
    }
    noteViewerChange(before);
    applySink();
    schedule(0);
}

void CameraOwner::withdraw(QObject *viewer)
{
    QObject *before = currentViewer();
    const auto gone = std::erase_if(viewers_, [viewer](const Viewer &v) { return !v.object || v.object == viewer; });
    if (gone == 0)
        return;
    if (viewer)
        disconnect(viewer, &QObject::destroyed, this, nullptr);
    noteViewerChange(before);
    applySink();
    schedule(wanted() ? 0 : lingerMs_);
}

void CameraOwner::noteViewerChange(QObject *before)
{
    if (currentViewer() != before)
        Q_EMIT currentViewerChanged();
}

void CameraOwner::applySink()
{
    if (!open_)
        return;
    // Frames go to the viewer that asks for exactly this camera; while the next one is
    // on its way they go nowhere.
    const Viewer *viewer = current();
    const bool matches = viewer && openAs_ && viewer->cameraId == openAs_->cameraId && viewer->preset == openAs_->preset;
    open_->setVideoSink(matches ? viewer->sink.data() : nullptr);
}

void CameraOwner::schedule(int delayMs)
{
    if (settleTimer_.isActive() && settleTimer_.remainingTime() <= delayMs)
        return;
    settleTimer_.start(delayMs);
}

void CameraOwner::reopen()
{
    if (open_)
        reopenAsked_ = true;
    else if (state_ == State::Busy || state_ == State::Failed)
        retryNow_ = true;
    schedule(0);
}

QCoro::Task<> CameraOwner::release()
{
    const QPointer<CameraOwner> self(this);
    for (Viewer &viewer : viewers_)
        viewer.released = true;
    busyTimer_.stop();
    if (!running_ && !open_) {
        // Nothing open and nothing under way: every viewer now asks for nothing.
        settleTimer_.stop();
        setState(State::Closed, QString(), preset_);
        co_return;
    }
    schedule(0);
    // The runner closes the camera; this ends once it has settled (a newer viewer may
    // still have a camera open).
    while (self && (self->running_ || self->settleTimer_.isActive())) {
        auto settling = qCoro(self.data(), &CameraOwner::settled, kSettleWait);
        co_await std::move(settling);
    }
}

void CameraOwner::setState(State state, const QString &cameraId, PictureResolution preset,
                           std::optional<CameraError> error)
{
    if (state == state_ && cameraId == cameraId_ && preset == preset_ && error == error_)
        return;
    state_ = state;
    cameraId_ = cameraId;
    preset_ = preset;
    error_ = std::move(error);
    Q_EMIT stateChanged();
}

void CameraOwner::adopt(std::unique_ptr<CameraController> camera, const Wanted &wanted)
{
    open_ = std::move(camera);
    openAs_ = wanted;
    openFailure_.reset();
    nativeSize_ = QSize();
    CameraController *opened = open_.get();
    connect(opened, &CameraController::initialised, this, [this, opened](QSize size) {
        if (open_.get() != opened || !openAs_)
            return;
        nativeSize_ = size;
        quickFor_.reset();
        setState(State::Streaming, openAs_->cameraId, openAs_->preset);
        Q_EMIT streaming(opened, size);
    });
    connect(opened, &CameraController::failed, this, [this, opened](const CameraError &error) {
        if (open_.get() != opened)
            return;
        openFailure_ = error;
        schedule(0);
    });
    applySink();
    setState(State::Loading, wanted.cameraId, wanted.preset);
}

void CameraOwner::report(const Wanted &wanted, const CameraError &error)
{
    quickFor_.reset();
    if (error.code == CameraErrorCode::busy) {
        const bool already = state_ == State::Busy && cameraId_ == wanted.cameraId;
        if (!already) {
            appLog(QStringLiteral("[Camera] %1 is in use by another program; the preview starts once it is free (%2)")
                       .arg(wanted.cameraId, error.message),
                   true);
        }
        setState(State::Busy, wanted.cameraId, wanted.preset, error);
        busyTimer_.start();
        return;
    }
    appLog(QStringLiteral("[Camera] %1 cannot be shown: %2 (%3)")
               .arg(wanted.cameraId, error.message, textForm(error.code)),
           true);
    setState(State::Failed, wanted.cameraId, wanted.preset, error);
}

QCoro::Task<> CameraOwner::closeOpen()
{
    // The camera is no longer offered to anyone from here on; it is deleted only after
    // its destroy() has ended, with the pipeline at NULL and the device let go.
    CameraController *camera = open_.release();
    openAs_.reset();
    openFailure_.reset();
    nativeSize_ = QSize();
    disconnect(camera, nullptr, this, nullptr);
    setState(State::Closed, cameraId_, preset_);
    const QPointer<CameraController> closing(camera);
    try {
        co_await camera->destroy();
    } catch (const std::exception &e) {
        appLog(QStringLiteral("[Camera] closing the camera failed: ") + QString::fromUtf8(e.what()), true);
    } catch (...) {
        appLog(QStringLiteral("[Camera] closing the camera failed"), true);
    }
    // `this` may be gone by now: only the camera is touched.
    if (closing)
        closing->deleteLater();
}

QCoro::Task<> CameraOwner::run()
{
    const QPointer<CameraOwner> self(this);
    running_ = true;
    try {
        for (;;) {
            const std::optional<Wanted> want = wanted();
            std::optional<CameraError> failure;
            std::optional<Wanted> failedFor;
            bool slowRetry = false;
            if (open_) {
                if (!openFailure_ && !reopenAsked_ && want && *want == *openAs_) {
                    applySink();
                    break;
                }
                const std::optional<CameraError> stopped = std::exchange(openFailure_, std::nullopt);
                const Wanted closed = *openAs_;
                reopenAsked_ = false;
                co_await closeOpen();
                if (!self)
                    co_return;
                // A camera that stopped with an error and is still wanted is reported
                // (or, when busy, tried again); anything else goes on to what is wanted.
                if (!stopped || wanted() != closed)
                    continue;
                failure = stopped;
                failedFor = closed;
            } else {
                if (!want) {
                    busyTimer_.stop();
                    setState(State::Closed, QString(), preset_);
                    break;
                }
                const bool waiting = (state_ == State::Busy || state_ == State::Failed) &&
                                     cameraId_ == want->cameraId && preset_ == want->preset;
                if (waiting && !retryNow_)
                    break;
                retryNow_ = false;
                const bool wasBusy = state_ == State::Busy && cameraId_ == want->cameraId;
                if (!waiting)
                    setState(State::Loading, want->cameraId, want->preset);
                CameraBackend *component = backend_ ? backend_ : CameraBackend::installed();
                if (!component) {
                    report(*want, CameraError{CameraErrorCode::failed, QStringLiteral("no camera component installed")});
                    break;
                }
                CameraBackend::OpenResult opened = component->openCamera(want->cameraId, want->preset);
                if (opened.camera) {
                    if (wasBusy)
                        appLog(QStringLiteral("[Camera] %1 is free again; the preview starts").arg(want->cameraId));
                    busyTimer_.stop();
                    adopt(std::move(opened.camera), *want);
                    break;
                }
                failure = opened.error;
                failedFor = *want;
                // A camera already reported busy is tried once per tick of the timer.
                slowRetry = waiting && state_ == State::Busy;
            }
            if (failure->code == CameraErrorCode::busy && !slowRetry) {
                if (quickFor_ != failedFor) {
                    quickFor_ = failedFor;
                    quickTries_ = 0;
                }
                if (quickTries_ < busyRetryWaits_.size()) {
                    const int wait = busyRetryWaits_[quickTries_++];
                    appLog(QStringLiteral("[Camera] %1 is busy; trying again in %2 ms").arg(failedFor->cameraId).arg(wait));
                    setState(State::Loading, failedFor->cameraId, failedFor->preset);
                    co_await sleeper_(wait);
                    if (!self)
                        co_return;
                    continue;
                }
            }
            report(*failedFor, *failure);
            break;
        }
    } catch (const std::exception &e) {
        appLog(QStringLiteral("[Camera] the camera could not be opened or closed: ") + QString::fromUtf8(e.what()), true);
    } catch (...) {
        appLog(QStringLiteral("[Camera] the camera could not be opened or closed"), true);
    }
    if (!self)
        co_return;
    running_ = false;
    if (std::exchange(runAgain_, false))
        schedule(0);
    Q_EMIT settled();
}

} // namespace vidora::camera
