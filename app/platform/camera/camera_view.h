#pragma once

// The object behind the camera preview item (CameraPreview.qml): asks the camera's owner
// (`owner`, the session's) for the camera named by `deviceId` at the preset
// `pictureResolution`, with its frames into `videoSink` (the VideoOutput's sink), and
// reports what the owner does for it: loading, initialised, busy (another program holds
// the camera) or failed. The view opens nothing itself: the owner closes one camera
// before it opens the next, whatever the views on screen ask. Without an owner set the
// view keeps one of its own (a preview that no session serves).

#include "camera_backend.h"
#include "camera_owner.h"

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
    Q_PROPERTY(vidora::camera::CameraOwner *owner READ owner WRITE setOwner NOTIFY ownerChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(vidora::camera::PictureResolution pictureResolution READ pictureResolution WRITE
                   setPictureResolution NOTIFY pictureResolutionChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool initialised READ initialised NOTIFY initialisedChanged)
    Q_PROPERTY(QSize nativeSize READ nativeSize NOTIFY initialisedChanged)
    Q_PROPERTY(bool focusSupported READ focusSupported NOTIFY initialisedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(vidora::camera::CameraController *controller READ controller NOTIFY controllerChanged)

public:
    // Uses the installed backend for an owner of its own, unless one is given.
    explicit CameraView(QObject *parent = nullptr);
    CameraView(CameraBackend *backend, QObject *parent);
    ~CameraView() override;

    CameraOwner *owner() const { return owner_; }
    void setOwner(CameraOwner *owner);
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
    bool busy() const { return busy_; }
    QString errorText() const { return errorText_; }
    // The owner's camera while it streams for this view; owned by the owner.
    CameraController *controller() const { return controller_; }

    // Focus at a point given as fractions (0..1) of the frame; false where unsupported.
    Q_INVOKABLE bool focusAt(qreal x, qreal y);

Q_SIGNALS:
    void ownerChanged();
    void deviceIdChanged();
    void pictureResolutionChanged();
    void videoSinkChanged();
    void activeChanged();
    void loadingChanged();
    void initialisedChanged();
    void busyChanged();
    void errorTextChanged();
    void controllerChanged();
    // The first frame arrived: the camera is ready, with its controller and frame size.
    void cameraInitialised(vidora::camera::CameraController *controller, QSize nativeSize);
    // The camera is busy or failed; the message says why.
    void cameraFailed(const QString &message);

private:
    CameraOwner *servingOwner();
    void scheduleAsk();
    void ask();
    void refresh();

    CameraBackend *backend_ = nullptr;
    QPointer<CameraOwner> owner_;
    bool ownerGiven_ = false;
    // The owner of a view that was given none.
    std::unique_ptr<CameraOwner> ownOwner_;
    // The owner this view has asked (and follows).
    QPointer<CameraOwner> watched_;
    QTimer askTimer_;
    QString deviceId_;
    PictureResolution preset_ = PictureResolution::High;
    QPointer<QVideoSink> sink_;
    bool active_ = true;

    bool loading_ = false;
    bool initialised_ = false;
    bool busy_ = false;
    QSize nativeSize_;
    QString errorText_;
    QPointer<CameraController> controller_;
};

} // namespace vidora::camera
