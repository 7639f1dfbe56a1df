#pragma once

// A camera component without hardware for the device tests: it lists what the test
// puts in `devices`, counts listings and destroyed cameras, and can hold a destroy back
// forever to model a release that never ends. Its cameras end recordings as the real
// component does: the finished callback hears of every end (a stop, a destroy that
// finishes the running recording first, the camera failing, the file failing), and a
// destroyed or failed camera refuses further work. Its picture controls behave as a
// V4L2 device's: each camera starts from the backend's list (the device's defaults), a
// manual value is refused while its automatic mode is on, and every write is logged.

#include "platform/camera/camera_backend.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

#include <qcoro/qcorosignal.h>

namespace vidora::test {

// A wait the test ends when it chooses: a coroutine awaits `opened`, the test calls
// open(). (A signal of our own: QObject's signals carry a private tag that reaches a
// queued awaiter as a null reference.)
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The picture controls a fake camera starts with, and what it does with writes.
struct FakeControls
{
    QList<camera::ControlInfo> initial;
    // Controls whose every write the device answers with an error.
    QSet<camera::ControlId> refusing;
    // Every write that reached a device, in order, across the cameras opened.
    std::vector<std::pair<camera::ControlId, int>> writes;
};

class FakeCamera : public camera::CameraController
{
public:
    FakeCamera(QString id, int *destroyed, const bool *hang) : id_(std::move(id)), destroyed_(destroyed), hang_(hang) {}

    QString deviceId() const override { return id_; }
    camera::PictureResolution pictureResolution() const override { return camera::PictureResolution::High; }
    camera::CameraMode mode() const override { return {1280, 720, QStringLiteral("YUY2"), 30}; }
    bool isInitialised() const override { return true; }
    void setVideoSink(QVideoSink *) override {}
    QCoro::Task<camera::PictureResult> takePicture() override
    {
        camera::PictureResult answer = picture; // the camera keeps answering the same
        if (closed_)
            answer = camera::PictureResult{{}, {}, QStringLiteral("camera is closed")};
        co_return answer;
    }
    // Recording: a started recording writes `recordingBytes` into `stagingFile` at once;
    // a stop answers that file, unless `failingStops` says the next stops give none (a
    // failed stop leaves the staging file, unless it is one of the first
    // `failedStopsLosingStaging` failed stops).
    QCoro::Task<camera::StartRecordingResult> startRecording(camera::RecordingOptions,
                                                             camera::RecordingFinished onFinished) override
    {
        ++recordingStarts;
        camera::StartRecordingResult answer;
        if (closed_) {
            answer.error = QStringLiteral("camera is closed");
            co_return answer;
        }
        answer.started = startAnswer && !recording_;
        if (answer.started) {
            recording_ = true;
            finished_ = std::move(onFinished);
            QFile file(stagingFile);
            if (file.open(QIODevice::WriteOnly))
                file.write(recordingBytes);
        }
        co_return answer;
    }
    // A stop can be held (`holdStops`) until the test opens `stopGate`, as a camera
    // finishing its file takes a while; a second stop meanwhile is refused.
    QCoro::Task<camera::RecordingResult> stopRecording() override
    {
        camera::RecordingResult result;
        if (!recording_ || stopping_) {
            result.error = stopping_ ? camera::CaptureError{QStringLiteral("stopping"), QStringLiteral("stopping"), {}}
                                     : camera::CaptureError{QStringLiteral("notRecording"), QStringLiteral("no recording"), {}};
            co_return result;
        }
        if (holdStops) {
            stopping_ = true;
            co_await qCoro(&stopGate, &Gate::opened);
            stopping_ = false;
        }
        recording_ = false;
        if (failingStops > 0) {
            --failingStops;
            if (failedStopsLosingStaging > 0) {
                --failedStopsLosingStaging;
                QFile::remove(stagingFile);
            }
            result.error = camera::CaptureError{QStringLiteral("noFile"), QStringLiteral("no video"), stagingFile};
        } else {
            result.file = camera::CapturedFile{stagingFile, {}};
        }
        if (camera::RecordingFinished finished = std::move(finished_))
            finished(result);
        stopAnswered.open();
        co_return result;
    }
    bool isStopping() const { return stopping_; }
    // The recording ends by itself, the camera streaming on (the disk filled up).
    void interruptRecording(const QString &message)
    {
        recording_ = false;
        camera::RecordingResult result;
        result.error = camera::CaptureError{QStringLiteral("writeError"), message, stagingFile};
        if (camera::RecordingFinished finished = std::move(finished_))
            finished(result);
    }
    // The camera stops with an error (a camera pulled out reports this before its USB
    // removal arrives): a running recording ends with the error and the staging file,
    // which holds what was recorded, then the camera reports the failure.
    void failCamera(const QString &message)
    {
        closed_ = true;
        if (recording_) {
            recording_ = false;
            camera::RecordingResult result;
            result.error = camera::CaptureError{QStringLiteral("cameraError"), message, stagingFile};
            if (camera::RecordingFinished finished = std::move(finished_))
                finished(result);
        }
        Q_EMIT failed(camera::CameraError{camera::CameraErrorCode::failed, message});
    }
    bool isRecording() const override { return recording_; }
    camera::RecordingStats recordingStats() const override { return {}; }
    bool setZoom(double factor) override
    {
        zoom_ = factor;
        return true;
    }
    double zoom() const override { return zoom_; }
    bool focusSupported() const override { return false; }
    bool setFocusPoint(QPointF) override { return false; }
    QList<camera::ControlInfo> controls() override { return closed_ ? QList<camera::ControlInfo>{} : controls_; }
    camera::ControlResult setControl(camera::ControlId id, int value) override
    {
        auto it = std::find_if(controls_.begin(), controls_.end(), [id](const auto &c) { return c.id == id; });
        if (closed_ || it == controls_.end())
            return {camera::ControlOutcome::unsupported, {}};
        if (fakeControls_ && fakeControls_->refusing.contains(id))
            return {camera::ControlOutcome::refused, QStringLiteral("Input/output error")};
        if (const auto automatic = camera::automaticOf(id)) {
            for (const auto &c : controls_) {
                if (c.id == *automatic && c.value != 0)
                    return {camera::ControlOutcome::refused, QStringLiteral("Permission denied")};
            }
        }
        it->value = camera::fittedValue(*it, value);
        if (fakeControls_)
            fakeControls_->writes.emplace_back(id, it->value);
        return {camera::ControlOutcome::applied, {}};
    }
    void useControls(FakeControls *controls)
    {
        fakeControls_ = controls;
        controls_ = controls ? controls->initial : QList<camera::ControlInfo>{};
    }
    // A running recording is finished first, through a stop that the finished callback
    // hears of, as the real camera does.
    QCoro::Task<void> destroy() override
    {
        if (stopping_) {
            co_await qCoro(&stopAnswered, &Gate::opened); // a stop is finishing the file
        } else if (recording_) {
            QCoro::Task<camera::RecordingResult> stopping = stopRecording();
            co_await std::move(stopping);
        }
        closed_ = true;
        if (*hang_)
            co_await qCoro(&destroyGate, &Gate::opened); // until the test opens it, if ever
        ++*destroyed_;
    }

    Gate destroyGate;
    Gate stopGate;
    Gate stopAnswered;
    bool holdStops = false;
    // What a photo answers (empty: the camera's error).
    camera::PictureResult picture;
    bool startAnswer = true;
    QString stagingFile;
    QByteArray recordingBytes = QByteArrayLiteral("the recorded video");
    int failingStops = 0;
    int failedStopsLosingStaging = 0;
    int recordingStarts = 0;

private:
    QString id_;
    int *destroyed_;
    const bool *hang_;
    double zoom_ = 1.0;
    FakeControls *fakeControls_ = nullptr;
    QList<camera::ControlInfo> controls_;
    bool recording_ = false;
    bool closed_ = false;
    bool stopping_ = false;
    camera::RecordingFinished finished_;
};

class FakeCameraBackend : public camera::CameraBackend
{
public:
    QList<camera::CaptureDeviceInfo> listVideoDevices() override
    {
        ++listings;
        return devices;
    }
    std::unique_ptr<camera::CameraController> open(const QString &identifier, camera::PictureResolution) override
    {
        auto camera = std::make_unique<FakeCamera>(identifier, &destroyed, &hang);
        camera->useControls(&controls);
        return camera;
    }
    // As the real component: a refusal (`refusal`) says why no camera comes of an open.
    OpenResult openCamera(const QString &identifier, camera::PictureResolution preset) override
    {
        if (refusal)
            return {nullptr, camera::CameraError{*refusal, QStringLiteral("refused")}};
        return {open(identifier, preset), {}};
    }
    // A camera as the preview view would hold it.
    std::unique_ptr<FakeCamera> makeCamera(const QString &identifier)
    {
        return std::make_unique<FakeCamera>(identifier, &destroyed, &hang);
    }

    QList<camera::CaptureDeviceInfo> devices;
    FakeControls controls;
    std::optional<camera::CameraErrorCode> refusal;
    int listings = 0;
    int destroyed = 0;
    bool hang = false;
};

} // namespace vidora::test
