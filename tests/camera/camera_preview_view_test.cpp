// CameraPreview.qml on the offscreen platform with a virtual camera: the loading area
// until the first frame, the initialised report, frames reaching the VideoOutput.

#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace vidora::camera;

namespace {

TEST(CameraPreviewView, LoadsThenShowsFramesOfTheCamera)
{
    CameraBackend::install(createGStreamerCameraBackend());
    VirtualCameras::setCount(1);
    QQuickWindow window;
    window.resize(640, 480);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport Vidora\nCameraPreview { width: 640; height: 480; "
                                     "pictureResolution: Camera.High; deviceId: \"%1\" }")
                          .arg(VirtualCameras::identity(1).identifier)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/test/PreviewHost.qml")));
    std::unique_ptr<QQuickItem> preview(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(preview) << component.errorString().toStdString();
    preview->setParentItem(window.contentItem());
    window.show();

    auto *loadingArea = preview->findChild<QQuickItem *>(QStringLiteral("cameraLoading"));
    auto *output = preview->findChild<QQuickItem *>(QStringLiteral("cameraVideoOutput"));
    ASSERT_TRUE(loadingArea && output);
    EXPECT_TRUE(preview->property("loading").toBool());
    EXPECT_TRUE(loadingArea->isVisible());

    auto *sink = output->property("videoSink").value<QVideoSink *>();
    ASSERT_TRUE(sink);
    QSize frameSize;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame &f) { frameSize = f.size(); });
    QSignalSpy initialised(preview.get(), SIGNAL(cameraInitialised(QVariant, QSizeF)));
    ASSERT_TRUE(initialised.wait(20000));
    EXPECT_EQ(initialised.at(0).at(1).toSizeF(), QSizeF(1280, 720));
    EXPECT_FALSE(initialised.at(0).at(0).value<QObject *>() == nullptr);
    EXPECT_EQ(preview->property("nativeSize").toSize(), QSize(1280, 720));
    EXPECT_FALSE(preview->property("loading").toBool());
    EXPECT_FALSE(loadingArea->isVisible());
    EXPECT_TRUE(output->isVisible());
    EXPECT_EQ(frameSize, QSize(1280, 720));
    CameraBackend::install(nullptr);
}

} // namespace
