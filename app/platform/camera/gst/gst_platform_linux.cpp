#include "gst_platform.h"

#include "../capture_identifier.h"
#include "gst_handles.h"

#include <QMap>

#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>

namespace vidora::camera::gst {

QString deviceIdentifier(GstDevice *device)
{
    StructurePtr props(gst_device_get_properties(device));
    if (!props)
        return {};
    QMap<QString, QString> map;
    const int n = gst_structure_n_fields(props.get());
    for (int i = 0; i < n; ++i) {
        const char *name = gst_structure_nth_field_name(props.get(), i);
        if (const char *value = gst_structure_get_string(props.get(), name))
            map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    // Probed without udev (the monitor is not started), the device has no USB facts.
    return linuxCaptureIdentifier(withSysfsUsbProperties(map));
}

namespace {
int deviceFd(GstElement *source)
{
    if (!source || !g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device-fd"))
        return -1;
    int fd = -1;
    g_object_get(source, "device-fd", &fd, nullptr);
    return fd;
}
} // namespace

std::optional<HardwareZoom> hardwareZoom(GstElement *source)
{
    const int fd = deviceFd(source);
    if (fd < 0)
        return std::nullopt;
    v4l2_queryctrl query{};
    query.id = V4L2_CID_ZOOM_ABSOLUTE;
    if (ioctl(fd, VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED) ||
        query.maximum <= query.minimum)
        return std::nullopt;
    return HardwareZoom{query.minimum, query.maximum};
}

bool applyHardwareZoom(GstElement *source, const HardwareZoom &zoom, double factor)
{
    const double t = std::clamp((factor - 1.0) / (kFullZoomFactor - 1.0), 0.0, 1.0);
    const int value = zoom.minimum + int(std::lround(t * (zoom.maximum - zoom.minimum)));
    // extra-controls is applied to the open device at once.
    StructurePtr controls(gst_structure_new("c", "zoom_absolute", G_TYPE_INT, value, nullptr));
    g_object_set(source, "extra-controls", controls.get(), nullptr);
    return true;
}

} // namespace vidora::camera::gst
