// `vidora --list-usb-devices` under umockdev-run with a device description file: one
// JSON object per line on standard output, exactly the plug-in's records, no window.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs the real executable's device listing as a child process inside an emulated USB bus and
// checks what it prints. One helper builds a controlled environment, starts the process and
// collects exit code, output lines and error text. A second parses those lines into JSON objects
// keyed by device id, which the tests then query. The tests cover the emulated devices, virtual
// cameras requested by option or variable, and a rejected count.
struct Listing {
    // Stays -1 when the process does not start, times out or crashes, so no such run can match an
    // expected code of 0 or 2.
    int exitCode = -1;
    QList<QByteArray> lines;
    QString errors;
};

Listing listDevices(const QStringList &extraArguments, const QString &virtualCamerasVariable = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display and no platform plug-in: the listing must not need one.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A value inherited from the caller's shell would add cameras and break the expected counts.
    // It is set again below only when a test passes one; an empty argument leaves it unset.
    environment.remove(QStringLiteral("VIDORA_VIRTUAL_CAMERAS"));
    if (!virtualCamerasVariable.isEmpty())
        environment.insert(QStringLiteral("VIDORA_VIRTUAL_CAMERAS"), virtualCamerasVariable);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Everything after "--" belongs to the executable, so the emulator does not try to parse
    // --list-usb-devices as its own option. Arguments go without a shell, so a name with a space
    // needs no quoting.
    process.start(QStringLiteral(UMOCKDEV_RUN),
                  QStringList{"-d", QStringLiteral(DEVICE_FILE), "--", QStringLiteral(VIDORA_EXECUTABLE),
                              "--list-usb-devices"}
                      + extraArguments);
    Listing run;
    // Also false when the program could not be started. After a kill, the second wait reaps the
    // child before the QProcess is destroyed.
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
    // Output ending in a newline splits into a last empty piece, which must not count as a record.
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty())
            run.lines << line;
    }
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The records of a run by "deviceId"; every line must be one JSON object.
std::map<QString, QJsonObject> records(const Listing &run)
{
    // Records with the same id overwrite one another, so the map's size counts distinct devices,
    // not lines. A line that is no object fails the check and lands under the empty id.
    std::map<QString, QJsonObject> byId;
    for (const QByteArray &line : run.lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(document.isObject()) << line.toStdString() << ": " << error.errorString().toStdString();
        const QJsonObject object = document.object();
        byId[object.value(QStringLiteral("deviceId")).toString()] = object;
    }
    return byId;
}

TEST(UsbDeviceListing, PrintsTheCameraAndTheKeyboardOfTheDeviceFile)
{
    const Listing run = listDevices({});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 2) << run.errors.toStdString();
    auto byId = records(run);

    // An id that was not printed yields an empty object here, so the checks below fail instead of
    // crashing.
    const QJsonObject camera = byId["1133-2085-A1B2C3"];
    EXPECT_EQ(camera.value("deviceType").toString(), QStringLiteral("camera"));
    EXPECT_EQ(camera.value("productName").toString(), QStringLiteral("HD Webcam C270"));
    EXPECT_EQ(camera.value("vendorName").toString(), QStringLiteral("Logitech"));
    EXPECT_EQ(camera.value("serialNumber").toString(), QStringLiteral("A1B2C3"));
    EXPECT_EQ(camera.value("vendorId").toInteger(), 0x046d);
    EXPECT_EQ(camera.value("productId").toInteger(), 0x0825);
    // Compared as a JSON value because toBool() would also read an absent field as false.
    EXPECT_EQ(camera.value("isBuiltIn"), QJsonValue(false));
    // An absent time stamp reads as 0 and fails this bound.
    EXPECT_GT(camera.value("connectedAt").toDouble(), 1.6e9);
    EXPECT_GT(camera.value("locationId").toInteger(), 0);
    // The nine fields of a record with names but no serial number, plus the serial number. A new
    // field in the records changes this count and the keyboard's.
    EXPECT_EQ(camera.size(), 10);

    // No serial number: the location (bus 1, port 3) completes the identifier.
    const QJsonObject keyboard = byId["1241-5635-19922944"];
    EXPECT_EQ(keyboard.value("deviceType").toString(), QStringLiteral("keyboard"));
    EXPECT_FALSE(keyboard.contains("serialNumber"));
    EXPECT_EQ(keyboard.value("locationId").toInteger(), 0x01300000);
    EXPECT_EQ(keyboard.size(), 9);

    // The plug-in's diagnostics stay off standard output.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Device identified as camera by name: hd webcam c270")));
}

TEST(UsbDeviceListing, VirtualCamerasJoinTheRealDevicesAndTheOptionBeatsTheVariable)
{
    // The option asks for 2 and the variable for 5: two emulated devices plus two cameras make 4
    // records, where the variable would have given 7.
    const Listing run = listDevices({"--virtual-cameras", "2"}, QStringLiteral("5"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    auto byId = records(run);
    EXPECT_EQ(byId.size(), 4u);
    EXPECT_EQ(byId.count("1133-2085-A1B2C3"), 1u);
    EXPECT_EQ(byId["4617-22083-4263510016"].value("deviceType").toString(), QStringLiteral("camera"));

    const Listing fromVariable = listDevices({}, QStringLiteral("1"));
    EXPECT_EQ(records(fromVariable).size(), 3u);
}

// Two units of one model: one product name, each camera at its own port.
TEST(UsbDeviceListing, VirtualCamerasCanShareOneProductName)
{
    const Listing run = listDevices({"--virtual-cameras", "2", "--virtual-camera-name", "Desk Cam"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    auto byId = records(run);
    // Vendor, product and name are the same, so the location alone keeps the ids apart: 4262461440
    // is 0xFE100000 and 4263510016 is 0xFE200000. Both exceed a 32-bit int, hence toInteger()
    // below.
    const QJsonObject first = byId["4617-22083-4262461440"], second = byId["4617-22083-4263510016"];
    EXPECT_EQ(first.value("productName").toString(), QStringLiteral("Desk Cam"));
    EXPECT_EQ(second.value("productName").toString(), QStringLiteral("Desk Cam"));
    EXPECT_EQ(first.value("locationId").toInteger(), 0xFE100000);
    EXPECT_EQ(second.value("locationId").toInteger(), 0xFE200000);
}

TEST(UsbDeviceListing, RejectsABadCameraCount)
{
    const Listing run = listDevices({"--virtual-cameras", "-1"});
    // The exact code matters, since a run that never started would leave the lines empty too.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_TRUE(run.errors.contains(QStringLiteral("--virtual-cameras")));
}

} // namespace
