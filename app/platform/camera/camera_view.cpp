#include "camera_view.h"

#include "logging/app_log.h"

namespace vidora::camera {

CameraView::CameraView(QObject *parent) : CameraView(nullptr, parent)
{
    useInstalled_ = true;
}

CameraView::CameraView(CameraBackend *backend, QObject *parent) : QObject(parent), backend_(backend)
{
    // Property changes of one turn (device, preset, sink set by bindings) open once.
    openTimer_.setSingleShot(true);
    openTimer_.setInterval(0);
    connect(&openTimer_, &QTimer::timeout, this, &CameraView::reopen);
}

CameraView::~CameraView()
{
    openTimer_.stop();
    controller_.reset();
}

void CameraView::setDeviceId(const QString &id)
{
    if (id == deviceId_)
        return;
    deviceId_ = id;
    Q_EMIT deviceIdChanged();
    scheduleOpen();
}

void CameraView::setPictureResolution(PictureResolution preset)
{
    if (preset == preset_)
        return;
    preset_ = preset;
    Q_EMIT pictureResolutionChanged();
    scheduleOpen();
}

void CameraView::setVideoSink(QVideoSink *sink)
{
    if (sink == sink_)
        return;
    sink_ = sink;
    if (controller_)
        controller_->setVideoSink(sink);
    Q_EMIT videoSinkChanged();
}

void CameraView::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    Q_EMIT activeChanged();
    scheduleOpen();
}

bool CameraView::focusAt(qreal x, qreal y)
{
    if (!controller_ || !controller_->focusSupported())
        return false;
    return controller_->setFocusPoint(QPointF(qBound(0.0, x, 1.0), qBound(0.0, y, 1.0)));
}

void CameraView::scheduleOpen()
{
    // Loading starts now; the camera opens on the next turn of the event loop.
    const bool willOpen = active_ && !deviceId_.isEmpty();
    setLoading(willOpen);
    openTimer_.start();
}

void CameraView::close()
{
    if (!controller_)
        return;
    controller_.reset();
    Q_EMIT controllerChanged();
    if (initialised_) {
        initialised_ = false;
        nativeSize_ = QSize();
        Q_EMIT initialisedChanged();
    }
}

void CameraView::reopen()
{
    close();
    setError({});
    if (!active_ || deviceId_.isEmpty()) {
        setLoading(false);
        return;
    }
    CameraBackend *backend = useInstalled_ ? CameraBackend::installed() : backend_;
    if (!backend) {
        setLoading(false);
        setError(QStringLiteral("no camera component installed"));
        appLog(QStringLiteral("[CameraView] no camera component installed"), true);
        Q_EMIT cameraFailed(errorText_);
        return;
    }
    setLoading(true);
    controller_ = backend->open(deviceId_, preset_);
    if (!controller_) {
        setLoading(false);
        setError(QStringLiteral("camera %1 cannot be opened").arg(deviceId_));
        Q_EMIT cameraFailed(errorText_);
        return;
    }
    controller_->setVideoSink(sink_);
    CameraController *controller = controller_.get();
    connect(controller, &CameraController::initialised, this, [this, controller](QSize size) {
        initialised_ = true;
        nativeSize_ = size;
        setLoading(false);
        Q_EMIT initialisedChanged();
        Q_EMIT cameraInitialised(controller, size);
    });
    connect(controller, &CameraController::failed, this, [this](const QString &message) {
        setLoading(false);
        setError(message);
        Q_EMIT cameraFailed(message);
    });
    Q_EMIT controllerChanged();
}

void CameraView::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    Q_EMIT loadingChanged();
}

void CameraView::setError(const QString &text)
{
    if (text == errorText_)
        return;
    errorText_ = text;
    Q_EMIT errorTextChanged();
}

} // namespace vidora::camera
