#include "camera_backend.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace vidora::camera {

namespace {
std::unique_ptr<CameraBackend> &slot()
{
    static std::unique_ptr<CameraBackend> backend;
    return backend;
}
} // namespace

void CameraBackend::install(std::unique_ptr<CameraBackend> backend)
{
    slot() = std::move(backend);
}

CameraBackend *CameraBackend::installed()
{
    return slot().get();
}

CameraBackend::OpenResult CameraBackend::openCamera(const QString &identifier, PictureResolution preset)
{
    OpenResult result;
    result.camera = open(identifier, preset);
    if (!result.camera)
        result.error = CameraError{CameraErrorCode::failed, QStringLiteral("camera %1 cannot be opened").arg(identifier)};
    return result;
}

QString stagingRecordingPath()
{
    QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    return QDir::cleanPath(cache.absoluteFilePath(QStringLiteral("../output.mp4")));
}

const char *recordingScaleMethod(QSize from, QSize to)
{
    if (to.width() <= 0 || to.height() <= 0)
        return "bilinear";
    const double factor = std::max(double(from.width()) / to.width(), double(from.height()) / to.height());
    return factor > 1.6 ? "bilinear2" : "bilinear";
}

} // namespace vidora::camera
