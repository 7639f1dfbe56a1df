// A real camera's picture controls through V4L2 on the node v4l2src holds open, against
// the emulated UVC webcam (which answers as uvcvideo does and records every write). Run
// inside the emulator (ctest does):
//   uvc-emulator run --cameras 1 -- test_v4l2_controls

#include "platform/camera/camera_backend.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vidora::camera;

namespace {

// The emulated camera's control values as it keeps them ("exposure_auto" -> 3).
QMap<QString, int> deviceValues()
{
    QProcess ctl;
    ctl.start(QStringLiteral(UVC_EMULATOR),
              {QStringLiteral("ctl"), qEnvironmentVariable("VIDORA_UVCEMU_CONTROL"), QStringLiteral("controls"),
               QStringLiteral("1")});
    ctl.waitForFinished(10000);
    QMap<QString, int> values;
    for (const QString &word : QString::fromUtf8(ctl.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.trimmed().split(QLatin1Char('='));
        if (parts.size() == 2)
            values.insert(parts[0], parts[1].section(QLatin1Char('/'), 0, 0).toInt());
    }
    return values;
}

TEST(V4l2Controls, ReportedSetAndRefusedAsTheDriverAnswers)
{
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    auto backend = createGStreamerCameraBackend();
    QString identifier;
    for (const CaptureDeviceInfo &d : backend->listVideoDevices()) {
        if (d.identifier.startsWith(QLatin1String("0x")))
            identifier = d.identifier;
    }
    ASSERT_FALSE(identifier.isEmpty()) << "the emulated camera is not listed";
    auto camera = backend->open(identifier, PictureResolution::Medium);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &CameraController::initialised);
    ASSERT_TRUE(initialised.wait(20000));

    QList<ControlId> ids;
    QMap<ControlId, ControlInfo> byId;
    for (const ControlInfo &c : camera->controls()) {
        ids.append(c.id);
        byId.insert(c.id, c);
    }
    // The webcam has no sharpness or gain control; its zoom is not a picture control.
    EXPECT_EQ(ids, (QList<ControlId>{ControlId::autoExposure, ControlId::exposure, ControlId::autoFocus,
                                     ControlId::focus, ControlId::autoWhiteBalance,
                                     ControlId::whiteBalanceTemperature, ControlId::brightness, ControlId::contrast,
                                     ControlId::saturation, ControlId::powerLineFrequency}));
    // The exposure menu (aperture priority by default) reads as an automatic mode that is on.
    EXPECT_EQ(byId[ControlId::autoExposure].kind, ControlKind::toggle);
    EXPECT_EQ(byId[ControlId::autoExposure].value, 1);
    EXPECT_EQ(byId[ControlId::autoExposure].defaultValue, 1);
    EXPECT_EQ(byId[ControlId::exposure].minimum, 3);
    EXPECT_EQ(byId[ControlId::exposure].maximum, 2047);
    EXPECT_EQ(byId[ControlId::focus].step, 5);
    EXPECT_EQ(byId[ControlId::powerLineFrequency].kind, ControlKind::choice);
    EXPECT_EQ(byId[ControlId::powerLineFrequency].choices, (QList<int>{0, 1, 2}));
    EXPECT_EQ(byId[ControlId::whiteBalanceTemperature].value, 4000);

    // A manual value while its automatic mode is on: the driver refuses it.
    const ControlResult early = camera->setControl(ControlId::exposure, 500);
    EXPECT_EQ(early.outcome, ControlOutcome::refused);
    EXPECT_FALSE(early.message.isEmpty());
    EXPECT_EQ(deviceValues().value(QStringLiteral("exposure_absolute")), 250);

    EXPECT_TRUE(camera->setControl(ControlId::autoExposure, 0).ok());
    EXPECT_TRUE(camera->setControl(ControlId::exposure, 500).ok());
    EXPECT_TRUE(camera->setControl(ControlId::autoFocus, 0).ok());
    EXPECT_TRUE(camera->setControl(ControlId::focus, 103).ok());
    EXPECT_TRUE(camera->setControl(ControlId::autoWhiteBalance, 0).ok());
    EXPECT_TRUE(camera->setControl(ControlId::whiteBalanceTemperature, 5600).ok());
    EXPECT_TRUE(camera->setControl(ControlId::powerLineFrequency, 1).ok());
    EXPECT_EQ(camera->setControl(ControlId::gain, 3).outcome, ControlOutcome::unsupported);
    QMap<QString, int> device = deviceValues();
    EXPECT_EQ(device.value(QStringLiteral("exposure_auto")), 1); // manual
    EXPECT_EQ(device.value(QStringLiteral("exposure_absolute")), 500);
    EXPECT_EQ(device.value(QStringLiteral("focus_auto")), 0);
    EXPECT_EQ(device.value(QStringLiteral("focus_absolute")), 105); // onto the control's steps
    EXPECT_EQ(device.value(QStringLiteral("white_balance_temperature_auto")), 0);
    EXPECT_EQ(device.value(QStringLiteral("white_balance_temperature")), 5600);
    EXPECT_EQ(device.value(QStringLiteral("power_line_frequency")), 1);

    // Back to automatic: the camera's own automatic mode, not a mode it lacks.
    EXPECT_TRUE(camera->setControl(ControlId::autoExposure, 1).ok());
    EXPECT_EQ(deviceValues().value(QStringLiteral("exposure_auto")), 3);
    for (const ControlInfo &c : camera->controls()) {
        if (c.id == ControlId::exposure) {
            EXPECT_EQ(c.value, 500);
        } else if (c.id == ControlId::autoExposure) {
            EXPECT_EQ(c.value, 1);
        }
    }
    QCoro::waitFor(camera->destroy());
    // A closed camera has no controls to offer.
    EXPECT_TRUE(camera->controls().isEmpty());
}

} // namespace
