#pragma once

#include "devices/devices_manager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace vidora {

// The home screen's controller (it lives and dies with the home page): the photo (the
// delay the delay button cycles through, the countdown, the photo action with its one
// guard) and the recording (start, the elapsed seconds, the automatic stop at the
// longest duration, the stop with its saving overlay, a recording that ends by itself).
class HomeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int delayOption READ delayOption NOTIFY delayOptionChanged)
    Q_PROPERTY(QString delayIcon READ delayIcon NOTIFY delayOptionChanged)
    Q_PROPERTY(int delayRemaining READ delayRemaining NOTIFY delayRemainingChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera WRITE setHasCamera NOTIFY hasCameraChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(int recordSeconds READ recordSeconds NOTIFY recordSecondsChanged)
public:
    // The countdown's tick: one second.
    static constexpr int kDelayTickMs = 1000;
    // The recording timer's tick, and the longest recording in ticks.
    static constexpr int kRecordTickMs = 1000;
    static constexpr int kMaxRecordSeconds = 900;
    // A recording is not started with less free space than this for it.
    static constexpr qint64 kMinFreeBytes = 100LL * 1024 * 1024;

    explicit HomeController(QObject *parent = nullptr);
    ~HomeController() override;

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

    int recordSeconds() const { return recordSeconds_; }
    // The record button: starts a recording, or stops the running one.
    Q_INVOKABLE void toggleRecording();
    QCoro::Task<> startRecording();
    // Stops and saves the recording under the saving overlay; one stop at a time (the
    // automatic stop and the user's share the guard).
    QCoro::Task<> stopRecording();
    // The selected device went away while recording: the recording state ends, the
    // camera's recording is stopped and kept, nothing is announced.
    void selectedDeviceVanished();

    // The device manager used; the application's by default.
    void setDevicesManager(DevicesManager *manager) { manager_ = manager; }
    // The countdown's tick; tests shorten it.
    void setDelayTickMs(int milliseconds) { tickMs_ = milliseconds; }
    // The recording timer's tick; tests shorten it.
    void setRecordTickMs(int milliseconds) { recordTickMs_ = milliseconds; }

Q_SIGNALS:
    void delayOptionChanged();
    void delayRemainingChanged();
    void hasCameraChanged();
    void isRecordingChanged();
    void recordSecondsChanged();

private:
    DevicesManager *devicesManager() const;
    void setDelayRemaining(int seconds);
    void stopDelayTimer();
    void onDelayTick();
    void setRecordSeconds(int seconds);
    void stopRecordTimer();
    void onRecordTick();
    void watchRecording(DevicesManager *manager);
    void onRecordingInterrupted(const QString &reason, const QString &savedFile);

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
    QMetaObject::Connection vanishWatch_;
    QPointer<DevicesManager> manager_;
};

// Seconds of delay for a delay option (0 -> 0, 1 -> 2, 2 -> 5, 3 -> 10).
int delaySeconds(int delayOption);

} // namespace vidora
