#pragma once

// The object behind the camera preview item (CameraPreview.qml): opens the camera named
// by `deviceId` with the preset `pictureResolution`, sends its frames to `videoSink`
// (the VideoOutput's sink) and reports loading, initialised and failure. Changing the
// device or the preset reopens the camera; destroying the view closes it.

#include "camera_backend.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVideoSink>

#include <memory>

namespace vidora::camera {

class CameraView : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(vidora::camera::PictureResolution pictureResolution READ pictureResolution WRITE
                   setPictureResolution NOTIFY pictureResolutionChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool initialised READ initialised NOTIFY initialisedChanged)
    Q_PROPERTY(QSize nativeSize READ nativeSize NOTIFY initialisedChanged)
    Q_PROPERTY(bool focusSupported READ focusSupported NOTIFY initialisedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(vidora::camera::CameraController *controller READ controller NOTIFY controllerChanged)

public:
    // Uses the installed backend unless one is given.
    explicit CameraView(QObject *parent = nullptr);
    CameraView(CameraBackend *backend, QObject *parent);
    ~CameraView() override;

    QString deviceId() const { return deviceId_; }
    void setDeviceId(const QString &id);
    PictureResolution pictureResolution() const { return preset_; }
    void setPictureResolution(PictureResolution preset);
    QVideoSink *videoSink() const { return sink_; }
    void setVideoSink(QVideoSink *sink);
    bool active() const { return active_; }
    void setActive(bool active);

    bool loading() const { return loading_; }
    bool initialised() const { return initialised_; }
    QSize nativeSize() const { return nativeSize_; }
    bool focusSupported() const { return controller_ && controller_->focusSupported(); }
    QString errorText() const { return errorText_; }
    CameraController *controller() const { return controller_.get(); }

    // Focus at a point given as fractions (0..1) of the frame; false where unsupported.
    Q_INVOKABLE bool focusAt(qreal x, qreal y);

Q_SIGNALS:
    void deviceIdChanged();
    void pictureResolutionChanged();
    void videoSinkChanged();
    void activeChanged();
    void loadingChanged();
    void initialisedChanged();
    void errorTextChanged();
    void controllerChanged();
    // The first frame arrived: the camera is ready, with its controller and frame size.
    void cameraInitialised(vidora::camera::CameraController *controller, QSize nativeSize);
    void cameraFailed(const QString &message);

private:
    void scheduleOpen();
    void reopen();
    void close();
    void setLoading(bool loading);
    void setError(const QString &text);

    CameraBackend *backend_ = nullptr;
    bool useInstalled_ = false;
    QString deviceId_;
    PictureResolution preset_ = PictureResolution::High;
    QPointer<QVideoSink> sink_;
    bool active_ = true;
    bool loading_ = false;
    bool initialised_ = false;
    QSize nativeSize_;
    QString errorText_;
    std::unique_ptr<CameraController> controller_;
    QTimer openTimer_;
};

} // namespace vidora::camera
