#pragma once

// A camera component without hardware for the device tests: it lists what the test
// puts in `devices`, counts listings and destroyed cameras, and can hold a destroy back
// forever to model a release that never ends.

#include "platform/camera/camera_backend.h"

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
        co_return answer;
    }
    QCoro::Task<camera::StartRecordingResult> startRecording(camera::RecordingOptions, camera::RecordingFinished) override
    {
        co_return camera::StartRecordingResult{};
    }
    QCoro::Task<camera::RecordingResult> stopRecording() override { co_return camera::RecordingResult{}; }
    bool isRecording() const override { return false; }
    camera::RecordingStats recordingStats() const override { return {}; }
    bool setZoom(double factor) override
    {
        zoom_ = factor;
        return true;
    }
    double zoom() const override { return zoom_; }
    bool focusSupported() const override { return false; }
    bool setFocusPoint(QPointF) override { return false; }
    QCoro::Task<void> destroy() override
    {
        if (*hang_)
            co_await qCoro(&destroyGate, &Gate::opened); // until the test opens it, if ever
        ++*destroyed_;
    }

    Gate destroyGate;
    // What a photo answers (empty: the camera's error).
    camera::PictureResult picture;

private:
    QString id_;
    int *destroyed_;
    const bool *hang_;
    double zoom_ = 1.0;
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
        return std::make_unique<FakeCamera>(identifier, &destroyed, &hang);
    }
    // A camera as the preview view would hold it.
    std::unique_ptr<FakeCamera> makeCamera(const QString &identifier)
    {
        return std::make_unique<FakeCamera>(identifier, &destroyed, &hang);
    }

    QList<camera::CaptureDeviceInfo> devices;
    int listings = 0;
    int destroyed = 0;
    bool hang = false;
};

} // namespace vidora::test
