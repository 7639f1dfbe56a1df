// CameraPreview.qml on the offscreen platform with a virtual camera: the loading area
// until the first frame, the initialised report, frames reaching the VideoOutput.

#include "devices/camera_session.h"
#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace vidora::camera;

namespace {

// A CameraPreview of simulated camera 1 at 640 x 480 in a window of its own, with no
// session (the view keeps an owner of its own), over the GStreamer backend.
struct PreviewOfCameraOne
{
    PreviewOfCameraOne()
    {
        CameraBackend::install(createGStreamerCameraBackend());
        VirtualCameras::setCount(1);
        window.resize(640, 480);
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    ~PreviewOfCameraOne()
    {
        preview.reset();
        CameraBackend::install(nullptr);
    }
    // Creates and shows the preview; null (with `error`) when it cannot be made.
    QQuickItem *show()
    {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Vidora\nCameraPreview { width: 640; height: 480; "
                                         "pictureResolution: Camera.High; deviceId: \"%1\" }")
                              .arg(VirtualCameras::identity(1).identifier)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/PreviewHost.qml")));
        preview.reset(qobject_cast<QQuickItem *>(component.create()));
        error = component.errorString();
        if (preview) {
            preview->setParentItem(window.contentItem());
            window.show();
        }
        return preview.get();
    }

    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> preview;
    QString error;
};

TEST(CameraPreviewView, LoadsThenShowsFramesOfTheCamera)
{
    PreviewOfCameraOne host;
    QQuickItem *preview = host.show();
    ASSERT_TRUE(preview) << host.error.toStdString();

    auto *loadingArea = preview->findChild<QQuickItem *>(QStringLiteral("cameraLoading"));
    auto *output = preview->findChild<QQuickItem *>(QStringLiteral("cameraVideoOutput"));
    ASSERT_TRUE(loadingArea && output);
    EXPECT_TRUE(preview->property("loading").toBool());
    EXPECT_TRUE(loadingArea->isVisible());

    auto *sink = output->property("videoSink").value<QVideoSink *>();
    ASSERT_TRUE(sink);
    QSize frameSize;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame &f) { frameSize = f.size(); });
    QSignalSpy initialised(preview, SIGNAL(cameraInitialised(QVariant, QSizeF)));
    ASSERT_TRUE(initialised.wait(20000));
    EXPECT_EQ(initialised.at(0).at(1).toSizeF(), QSizeF(1280, 720));
    EXPECT_FALSE(initialised.at(0).at(0).value<QObject *>() == nullptr);
    EXPECT_EQ(preview->property("nativeSize").toSize(), QSize(1280, 720));
    EXPECT_FALSE(preview->property("loading").toBool());
    EXPECT_FALSE(loadingArea->isVisible());
    EXPECT_TRUE(output->isVisible());
    EXPECT_EQ(frameSize, QSize(1280, 720));
}

// Another program holds the camera: the loading area says so (both texts), in place
// of the plain grey area; once it lets go, the preview shows frames by itself.
TEST(CameraPreviewView, SaysTheCameraIsInUseUntilItIsFree)
{
    PreviewOfCameraOne host;
    ASSERT_TRUE(VirtualCameras::holdByOtherProgram(1));
    QQuickItem *preview = host.show();
    ASSERT_TRUE(preview) << host.error.toStdString();

    auto *busy = preview->findChild<QQuickItem *>(QStringLiteral("cameraBusy"));
    auto *text = preview->findChild<QQuickItem *>(QStringLiteral("cameraBusyText"));
    auto *hint = preview->findChild<QQuickItem *>(QStringLiteral("cameraBusyHint"));
    auto *output = preview->findChild<QQuickItem *>(QStringLiteral("cameraVideoOutput"));
    ASSERT_TRUE(busy && text && hint && output);
    EXPECT_FALSE(busy->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->property("busy").toBool(); }, 20000));
    EXPECT_TRUE(busy->isVisible());
    // No catalogue is loaded here: the texts are their keys.
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("LanguageIntl.cameraInUse"));
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("LanguageIntl.previewStartsWhenFree"));
    EXPECT_FALSE(output->isVisible());
    EXPECT_FALSE(preview->property("errorText").toString().isEmpty());

    VirtualCameras::releaseByOtherProgram(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->property("initialised").toBool(); }, 20000));
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(output->isVisible());
}

// The home screen's arrangement: the preview asks the session's camera owner for the
// camera at the session's preset, and the session follows what the owner opens. A new
// camera resolution switches the running camera: the owner opens it again at the new
// preset (after closing it) and the session hears the size it now delivers.
TEST(CameraPreviewView, ASwitchOfResolutionReopensTheRunningCameraAtTheNewPreset)
{
    CameraBackend::install(createGStreamerCameraBackend());
    VirtualCameras::setCount(1);
    vidora::CameraSession session;
    QQuickWindow window;
    window.resize(640, 480);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(import QtQuick
import Vidora
Item {
    width: 640; height: 480
    property var session
    property string cameraId
    Repeater {
        model: session ? 1 : 0
        delegate: CameraPreview {
            width: 640; height: 480
            owner: session.cameraOwner
            deviceId: cameraId
            pictureResolution: session.pictureResolution
            active: true
        }
    }
})"),
                      QUrl(QStringLiteral("qrc:/test/SessionPreviewHost.qml")));
    QObject *object = component.beginCreate(engine.rootContext());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    std::unique_ptr<QQuickItem> host(qobject_cast<QQuickItem *>(object));
    host->setProperty("cameraId", VirtualCameras::identity(1).identifier);
    host->setProperty("session", QVariant::fromValue(static_cast<QObject *>(&session)));
    component.completeCreate();
    host->setParentItem(window.contentItem());
    window.show();

    const auto streamsAt = [&](QSize size) {
        return QTest::qWaitFor(
            [&] {
                const CameraController *camera = session.controller();
                return camera && camera->isInitialised() && camera->mode().size() == size;
            },
            20000);
    };
    ASSERT_TRUE(streamsAt(QSize(1280, 720)));
    const QPointer<CameraController> first = session.controller();

    session.setCameraResolution(vidora::CameraResolution::fullHD);
    ASSERT_TRUE(streamsAt(QSize(1920, 1080)));
    EXPECT_NE(session.controller(), first.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000)); // the old camera was closed
    EXPECT_EQ(QSize(session.nativeWidth(), session.nativeHeight()), QSize(1920, 1080));

    // Released: once the release ends the device is let go, and the session has no camera.
    QCoro::waitFor(session.releaseCamera(QStringLiteral("none")));
    EXPECT_FALSE(VirtualCameras::isOpen(1));
    EXPECT_EQ(session.controller(), nullptr);
    host.reset();
    CameraBackend::install(nullptr);
}

} // namespace
