/*
 * Lets a preview ask a CameraOwner for a camera and mirrors the owner's state as properties. A
 * changed setting is stored, shown through refresh() and starts a zero timer; ask() then sends one
 * request() or withdraw() to the serving owner. The owner's signals lead back into refresh(),
 * which compares new values with the stored ones and emits what changed.
 */
#include "camera_view.h"

namespace vidora::camera {

CameraView::CameraView(QObject *parent) : CameraView(nullptr, parent) {}

CameraView::CameraView(CameraBackend *backend, QObject *parent) : QObject(parent), backend_(backend)
{
    // Property changes of one turn (owner, device, preset, sink set by bindings) make
    // one request.
    askTimer_.setSingleShot(true);
    askTimer_.setInterval(0);
    connect(&askTimer_, &QTimer::timeout, this, &CameraView::ask);
}

CameraView::~CameraView()
{
    askTimer_.stop();
    if (watched_) {
        // Disconnected first: withdraw() can emit currentViewerChanged at once, which would call
        // refresh() on a view being destroyed.
        disconnect(watched_, nullptr, this, nullptr);
        watched_->withdraw(this);
    }
}

void CameraView::setOwner(CameraOwner *owner)
{
    if (owner == owner_)
        return;
    if (watched_) {
        disconnect(watched_, nullptr, this, nullptr);
        watched_->withdraw(this);
        watched_ = nullptr;
    }
    owner_ = owner;
    // Kept apart from the pointer, so that servingOwner() can tell an owner that is gone from none
    // given.
    ownerGiven_ = owner != nullptr;
    if (owner_)
        ownOwner_.reset();
    Q_EMIT ownerChanged();
    scheduleAsk();
}

void CameraView::setDeviceId(const QString &id)
{
    if (id == deviceId_)
        return;
    deviceId_ = id;
    Q_EMIT deviceIdChanged();
    scheduleAsk();
}

void CameraView::setPictureResolution(PictureResolution preset)
{
    if (preset == preset_)
        return;
    preset_ = preset;
    Q_EMIT pictureResolutionChanged();
    scheduleAsk();
}

void CameraView::setVideoSink(QVideoSink *sink)
{
    if (sink == sink_)
        return;
    // A new sink does not reopen the camera: the owner compares camera and preset, and just
    // redirects the frames.
    sink_ = sink;
    Q_EMIT videoSinkChanged();
    scheduleAsk();
}

void CameraView::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    Q_EMIT activeChanged();
    scheduleAsk();
}

bool CameraView::focusAt(qreal x, qreal y)
{
    if (!controller_ || !controller_->focusSupported())
        return false;
    // Points outside the picture are clamped: x = 1.2 becomes 1.0.
    return controller_->setFocusPoint(QPointF(qBound(0.0, x, 1.0), qBound(0.0, y, 1.0)));
}

void CameraView::scheduleAsk()
{
    // What the view shows follows at once (loading while a camera is asked for).
    refresh();
    askTimer_.start();
}

CameraOwner *CameraView::servingOwner()
{
    // An owner that was given and is gone (its session ended first) serves nobody.
    if (ownerGiven_)
        return owner_;
    if (!ownOwner_) {
        ownOwner_ = std::make_unique<CameraOwner>();
        ownOwner_->setBackend(backend_);
    }
    return ownOwner_.get();
}

void CameraView::ask()
{
    CameraOwner *owner = servingOwner();
    if (!owner) {
        refresh();
        return;
    }
    if (watched_ != owner) {
        if (watched_) {
            disconnect(watched_, nullptr, this, nullptr);
            watched_->withdraw(this);
        }
        watched_ = owner;
        connect(owner, &CameraOwner::stateChanged, this, &CameraView::refresh);
        connect(owner, &CameraOwner::currentViewerChanged, this, &CameraView::refresh);
    }
    if (active_ && !deviceId_.isEmpty())
        owner->request(this, deviceId_, preset_, sink_);
    else
        owner->withdraw(this);
    refresh();
}

void CameraView::refresh()
{
    const CameraOwner *owner = watched_;
    const bool wanting = active_ && !deviceId_.isEmpty();
    // The owner's state counts just when this view is its newest viewer and camera and preset
    // match. Otherwise a view behind a newer one, or one whose preset has just changed, would show
    // a stream that is not its own.
    const bool mine = wanting && owner && owner->currentViewer() == this && owner->cameraId() == deviceId_ &&
                      owner->preset() == preset_;
    const CameraOwner::State state = mine ? owner->state() : CameraOwner::State::Closed;
    const bool initialised = state == CameraOwner::State::Streaming;
    const bool stopped = state == CameraOwner::State::Busy || state == CameraOwner::State::Failed;
    // The owner reports Closed before it calls destroy() on the camera, so this pointer is cleared
    // first.
    CameraController *controller = initialised ? owner->controller() : nullptr;
    const QSize size = initialised ? owner->nativeSize() : QSize();
    const QString error = stopped && owner->error() ? owner->error()->message : QString();

    // Closed counts as loading while a camera is wanted: the request may still be on its way, or a
    // newer viewer is being served.
    const bool loading = wanting && (state == CameraOwner::State::Loading || state == CameraOwner::State::Closed);
    if (loading != loading_) {
        loading_ = loading;
        Q_EMIT loadingChanged();
    }
    if (controller != controller_) {
        controller_ = controller;
        Q_EMIT controllerChanged();
    }
    // Worked out before initialised_ is overwritten; cameraInitialised goes out last, once the
    // other properties are up to date.
    const bool becameInitialised = initialised && !initialised_;
    if (initialised != initialised_ || size != nativeSize_) {
        initialised_ = initialised;
        nativeSize_ = size;
        Q_EMIT initialisedChanged();
    }
    const bool busy = state == CameraOwner::State::Busy;
    if (busy != busy_) {
        busy_ = busy;
        Q_EMIT busyChanged();
    }
    // An unchanged message is not announced again, so repeated busy tries with the same text give
    // one cameraFailed.
    if (error != errorText_) {
        errorText_ = error;
        Q_EMIT errorTextChanged();
        if (!error.isEmpty())
            Q_EMIT cameraFailed(error);
    }
    if (becameInitialised)
        Q_EMIT cameraInitialised(controller, size);
}

} // namespace vidora::camera
