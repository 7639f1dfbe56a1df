#include "media_framework.h"

#include <gst/gst.h>

namespace vidora::camera {

QString mediaFrameworkVersion()
{
    // Needs no gst_init: the version of the library actually loaded.
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
    if (nano > 0)
        text += QStringLiteral(".%1").arg(nano);
    return text;
}

} // namespace vidora::camera
