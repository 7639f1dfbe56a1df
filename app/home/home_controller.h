#pragma once

#include "core/navigator.h"
#include "devices/camera_session.h"
#include "devices/devices_manager.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQuickItem;

namespace vidora {

// The home screen's controller (it lives and dies with the home page): the photo (the
// delay the delay button cycles through, the countdown, the photo action with its one
// guard), the recording (start, the elapsed seconds, the automatic stop at the longest
// duration, the stop with its saving overlay, a recording that ends by itself), the
// zoom, the way to the settings and the album, the device choice, and what follows
// the selected device (a lost camera ends the recording and the countdown).
class HomeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int delayOption READ delayOption NOTIFY delayOptionChanged)
    Q_PROPERTY(QString delayIcon READ delayIcon NOTIFY delayOptionChanged)
    Q_PROPERTY(int delayRemaining READ delayRemaining NOTIFY delayRemainingChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY hasCameraChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(int recordSeconds READ recordSeconds NOTIFY recordSecondsChanged)
    Q_PROPERTY(bool previewVisible READ previewVisible NOTIFY previewVisibleChanged)
    Q_PROPERTY(int zoomLevel READ zoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY zoomLevelChanged)
    // Width / height of the preview box: the camera's native frame, else the session's
    // camera resolution, else 4:3.
    Q_PROPERTY(double previewAspect READ previewAspect NOTIFY previewAspectChanged)
public:
    // The countdown's tick: one second.
    static constexpr int kDelayTickMs = 1000;
    // The recording timer's tick, and the longest recording in ticks.
    static constexpr int kRecordTickMs = 1000;
    static constexpr int kMaxRecordSeconds = 900;
    // A recording is not started with less free space than this for it.
    static constexpr qint64 kMinFreeBytes = 100LL * 1024 * 1024;
    // How long a camera's failure during a recording waits for the device's USB removal
    // before it is told: a camera pulled out reports its failure first.
    static constexpr int kCameraGoneWaitMs = 2000;

    // Zoom steps: the factor sent to the camera for zoom levels 1, 2 and 3.
    static constexpr double kZoomFactors[3] = {1.0, 1.34, 2.0};

    // Sends a zoom factor to the camera; answers false (or throws) when it failed.
    using ZoomSender = std::function<QCoro::Task<bool>(double factor)>;

    explicit HomeController(QObject *parent = nullptr);
    ~HomeController() override;

    // The page is built: the route it lives on, the route changes that show and hide
    // the preview, a device query, and the reaction to the selected device.
    Q_INVOKABLE void onInit();
    // The page goes: the timers stop and the watches end.
    Q_INVOKABLE void onClose();

    int delayOption() const { return delayOption_; }
    // The delay button's icon for the current option.
    QString delayIcon() const;
    int delayRemaining() const { return delayRemaining_; }
    bool hasCamera() const { return hasCamera_; }
    void setHasCamera(bool hasCamera);
    bool isRecording() const { return isRecording_; }
    void setRecording(bool recording);

    // The delay button: off -> 2 s -> 5 s -> 10 s -> off.
    Q_INVOKABLE void cycleDelay();
    // The photo button: a warning without a camera; at once while recording or without
    // a delay; otherwise a countdown (a second press starts it again from the top).
    Q_INVOKABLE void requestPhoto();
    // Takes the photo now; at most one runs at a time (a second one is dropped).
    QCoro::Task<> takePhotoAction();
    // The selected device went away: no countdown, no delay.
    void resetDelay();

    bool previewVisible() const { return previewVisible_; }
    int zoomLevel() const { return zoomLevel_; }
    QString zoomText() const { return QString::number(zoomLevel_) + QLatin1Char('X'); }
    double previewAspect() const;
    // The zoom button: 1X -> 2X -> 3X -> 1X, the factor sent to the camera. A factor
    // asked for while one is being sent waits (replacing any waiting one) and is sent
    // when the first is done; a failed send drops the waiting one.
    Q_INVOKABLE void cycleZoom();
    // The settings button: refused while recording; hides the preview first, then opens
    // the settings with the selected device.
    Q_INVOKABLE void openSettings();
    // The album button: refused while recording.
    Q_INVOKABLE void openAlbum();
    // The device selector: the "insert a device" dialog when none is attached, else the
    // device pop-up below `anchor`. A different device chosen while recording first
    // stops and saves the recording as the stop button does.
    Q_INVOKABLE void chooseDevice(QQuickItem *anchor);
    QCoro::Task<> chooseDeviceTask(QPointer<QQuickItem> anchor);

    int recordSeconds() const { return recordSeconds_; }
    // The record button: starts a recording, or stops the running one.
    Q_INVOKABLE void toggleRecording();
    QCoro::Task<> startRecording();
    // Stops and saves the recording under the saving overlay; one stop at a time (the
    // automatic stop and the user's share the guard).
    QCoro::Task<> stopRecording();
    // The selected device went away while recording: the recording state ends, the
    // camera's recording is stopped and kept, nothing is announced. `cameraId` is the
    // capture device current when the device went (none: nothing to stop).
    void selectedDeviceVanished(const QString &cameraId);

    // The device manager used; the application's by default.
    void setDevicesManager(DevicesManager *manager) { manager_ = manager; }
    // The countdown's tick; tests shorten it.
    void setDelayTickMs(int milliseconds) { tickMs_ = milliseconds; }
    // The recording timer's tick; tests shorten it.
    void setRecordTickMs(int milliseconds) { recordTickMs_ = milliseconds; }
    // The navigator and the route-change broadcast used; the application's by default.
    void setNavigator(Navigator *navigator) { navigator_ = navigator; }
    void setRouteChanges(RouteChangeObserver *routeChanges) { routeChanges_ = routeChanges; }
    // How zoom factors reach the camera; the camera session's by default.
    void setZoomSender(ZoomSender sender) { zoomSender_ = std::move(sender); }
    // The clock that stamps the names of photos and videos; the system's by default.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Bytes free on the disk that holds a path (negative: unknown); the disk's by default.
    using FreeSpaceReader = std::function<qint64(const QString &path)>;
    void setFreeSpaceReader(FreeSpaceReader reader) { freeSpace_ = std::move(reader); }

Q_SIGNALS:
    void delayOptionChanged();
    void delayRemainingChanged();
    void hasCameraChanged();
    void isRecordingChanged();
    void recordSecondsChanged();
    void previewVisibleChanged();
    void zoomLevelChanged();
    void previewAspectChanged();

private:
    Navigator *navigator() const;
    void setPreviewVisible(bool visible);
    void setZoomLevel(int level);
    void applyZoom(double factor);
    QCoro::Task<> sendZoom(double factor);
    // Follows the selected device: hasCamera, and a lost device ends the recording and
    // the countdown and puts the delay and the zoom back.
    void onSelectedDeviceChanged();
    // A preview camera delivered its first frame (a new camera starts at 1X).
    void onPreviewCameraReady();
    QDateTime now() const;
    void updateHasCamera();
    DevicesManager *devicesManager() const;
    void setDelayRemaining(int seconds);
    void stopDelayTimer();
    void onDelayTick();
    void setRecordSeconds(int seconds);
    void stopRecordTimer();
    void onRecordTick();
    void watchRecording(DevicesManager *manager);
    void onRecordingInterrupted(const QString &reason, const QString &savedFile, RecordingEnd end);
    // The user's words for too little room to record (less than kMinFreeBytes on the
    // disk of `folder` or of the staging file), logged after `logAs`; none when there is
    // room.
    std::optional<QString> lowSpaceText(const QString &folder, const QString &staging, const QString &logAs) const;
    // The text of a capture that failed: its cause where it is known (the media folder
    // not writable, the camera held by another program or gone), the generic failure
    // otherwise.
    QString failureText(const QString &folder) const;

    int delayOption_ = 0;
    int delayRemaining_ = 0;
    std::unique_ptr<QTimer> delayTimer_;
    bool takingPhoto_ = false;
    bool hasCamera_ = false;
    bool isRecording_ = false;
    int tickMs_ = kDelayTickMs;
    int recordSeconds_ = 0;
    std::unique_ptr<QTimer> recordTimer_;
    int recordTickMs_ = kRecordTickMs;
    bool stopping_ = false;
    QMetaObject::Connection interruptedWatch_;
    // Runs while a camera failure waits for the device's removal (kCameraGoneWaitMs).
    std::unique_ptr<QTimer> cameraFailureTimer_;
    QPointer<DevicesManager> manager_;

    QPointer<Navigator> navigator_;
    QPointer<RouteChangeObserver> routeChanges_;
    QString homeRoute_;
    bool previewVisible_ = true;
    int zoomLevel_ = 1;
    bool zoomInFlight_ = false;
    std::optional<double> pendingZoom_;
    ZoomSender zoomSender_;
    // The device selected when the selection last changed, to tell a new camera apart.
    QString selectedDeviceId_;
    std::function<QDateTime()> clock_;
    FreeSpaceReader freeSpace_;
    std::vector<QMetaObject::Connection> watches_;
};

// Seconds of delay for a delay option (0 -> 0, 1 -> 2, 2 -> 5, 3 -> 10).
int delaySeconds(int delayOption);

} // namespace vidora
