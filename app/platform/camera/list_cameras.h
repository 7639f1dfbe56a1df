#pragma once

// `vidora --list-cameras`: the capture devices the camera component lists.

#include "camera_types.h"

#include <QStringList>

namespace vidora::camera {

class CameraBackend;

// One line per device: identifier, display name, then the modes, tab-separated:
//   0xFE10000012095643/vcam1<TAB>Vidora Virtual Camera 1<TAB>320x180 I420 30fps, ...
QStringList captureDeviceLines(const QList<CaptureDeviceInfo> &devices);

// Prints the lines of the backend's listing on standard output; answers the process
// exit code (0, or 1 when no backend is given).
int printCaptureDevices(CameraBackend *backend);

} // namespace vidora::camera
