#include "list_cameras.h"

#include "camera_backend.h"

#include <cstdio>

namespace vidora::camera {

QStringList captureDeviceLines(const QList<CaptureDeviceInfo> &devices)
{
    QStringList lines;
    for (const CaptureDeviceInfo &device : devices) {
        QStringList modes;
        for (const CameraMode &mode : device.modes)
            modes.append(modeText(mode));
        lines.append(device.identifier + QLatin1Char('\t') + device.displayName + QLatin1Char('\t') +
                     modes.join(QStringLiteral(", ")));
    }
    return lines;
}

int printCaptureDevices(CameraBackend *backend)
{
    if (!backend) {
        std::fputs("no camera component\n", stderr);
        return 1;
    }
    const QStringList lines = captureDeviceLines(backend->listVideoDevices());
    if (lines.isEmpty())
        std::fputs("vidora: no capture devices found\n", stderr);
    for (const QString &line : lines) {
        const QByteArray utf8 = line.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace vidora::camera
