#include "gst_platform.h"

#include "../capture_identifier.h"
#include "gst_handles.h"

#include <QMap>

#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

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

namespace {

int retryingIoctl(int fd, unsigned long request, void *arg)
{
    int r = 0;
    do {
        r = ioctl(fd, request, arg);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// Each control and the V4L2 control that carries it.
struct V4l2Control
{
    ControlId id;
    quint32 cid;
};
constexpr std::array<V4l2Control, kControlIdCount> kV4l2Controls{{
    {ControlId::autoExposure, V4L2_CID_EXPOSURE_AUTO},
    {ControlId::exposure, V4L2_CID_EXPOSURE_ABSOLUTE},
    {ControlId::autoFocus, V4L2_CID_FOCUS_AUTO},
    {ControlId::focus, V4L2_CID_FOCUS_ABSOLUTE},
    {ControlId::autoWhiteBalance, V4L2_CID_AUTO_WHITE_BALANCE},
    {ControlId::whiteBalanceTemperature, V4L2_CID_WHITE_BALANCE_TEMPERATURE},
    {ControlId::brightness, V4L2_CID_BRIGHTNESS},
    {ControlId::contrast, V4L2_CID_CONTRAST},
    {ControlId::saturation, V4L2_CID_SATURATION},
    {ControlId::sharpness, V4L2_CID_SHARPNESS},
    {ControlId::gain, V4L2_CID_GAIN},
    {ControlId::powerLineFrequency, V4L2_CID_POWER_LINE_FREQUENCY},
}};

// V4L2 controls on the node v4l2src has open (its device-fd, valid while it runs).
// The exposure mode is a menu in V4L2 (manual, automatic, shutter or aperture
// priority); it is shown as a toggle: on is the camera's automatic mode (its default
// when that is not manual, else the first automatic one it offers), off is manual.
class V4l2Controls final : public CameraControls
{
public:
    explicit V4l2Controls(GstElement *source) : source_(GST_ELEMENT(gst_object_ref(source))) {}
    ~V4l2Controls() override { gst_object_unref(source_); }

    QList<ControlInfo> query() override
    {
        QList<ControlInfo> out;
        const int fd = deviceFd(source_);
        if (fd < 0)
            return out;
        for (const V4l2Control &c : kV4l2Controls) {
            if (auto info = describe(fd, c))
                out.append(*info);
        }
        return out;
    }

    ControlResult set(ControlId id, int value) override
    {
        const int fd = deviceFd(source_);
        if (fd < 0)
            return {ControlOutcome::unsupported, QStringLiteral("the device is not open")};
        const V4l2Control &c = kV4l2Controls[std::size_t(id)];
        const std::optional<ControlInfo> info = describe(fd, c);
        if (!info)
            return {ControlOutcome::unsupported, {}};
        v4l2_control control{};
        control.id = c.cid;
        control.value = fittedValue(*info, value);
        if (id == ControlId::autoExposure)
            control.value = control.value ? automaticExposure_ : V4L2_EXPOSURE_MANUAL;
        if (const int error = retryingIoctl(fd, VIDIOC_S_CTRL, &control)) {
            if (error == ENODEV)
                return {ControlOutcome::unsupported, QStringLiteral("the device is gone")};
            return {ControlOutcome::refused, QString::fromLocal8Bit(std::strerror(error))};
        }
        return {ControlOutcome::applied, {}};
    }

private:
    std::optional<ControlInfo> describe(int fd, const V4l2Control &c)
    {
        v4l2_queryctrl q{};
        q.id = c.cid;
        if (retryingIoctl(fd, VIDIOC_QUERYCTRL, &q) != 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
            return std::nullopt;
        v4l2_control current{};
        current.id = c.cid;
        if (retryingIoctl(fd, VIDIOC_G_CTRL, &current) != 0)
            return std::nullopt;
        ControlInfo info;
        info.id = c.id;
        info.minimum = q.minimum;
        info.maximum = q.maximum;
        info.step = std::max(1, q.step);
        info.defaultValue = q.default_value;
        info.value = current.value;
        const bool toggle = automaticOf(c.id) == std::nullopt && manualOf(c.id) != std::nullopt;
        if (c.id == ControlId::autoExposure) {
            if (q.type != V4L2_CTRL_TYPE_MENU)
                return std::nullopt;
            const QList<int> modes = menuItems(fd, q);
            if (!modes.contains(V4L2_EXPOSURE_MANUAL))
                return std::nullopt;
            automaticExposure_ = -1;
            if (q.default_value != V4L2_EXPOSURE_MANUAL && modes.contains(q.default_value))
                automaticExposure_ = q.default_value;
            for (int mode : {int(V4L2_EXPOSURE_APERTURE_PRIORITY), int(V4L2_EXPOSURE_AUTO),
                             int(V4L2_EXPOSURE_SHUTTER_PRIORITY)}) {
                if (automaticExposure_ < 0 && modes.contains(mode))
                    automaticExposure_ = mode;
            }
            if (automaticExposure_ < 0)
                return std::nullopt;
            info.kind = ControlKind::toggle;
            info.minimum = 0;
            info.maximum = 1;
            info.step = 1;
            info.defaultValue = q.default_value != V4L2_EXPOSURE_MANUAL ? 1 : 0;
            info.value = current.value != V4L2_EXPOSURE_MANUAL ? 1 : 0;
        } else if (toggle) {
            if (q.type != V4L2_CTRL_TYPE_BOOLEAN && q.type != V4L2_CTRL_TYPE_INTEGER)
                return std::nullopt;
            info.kind = ControlKind::toggle;
            info.minimum = 0;
            info.maximum = 1;
            info.step = 1;
            info.defaultValue = q.default_value ? 1 : 0;
            info.value = current.value ? 1 : 0;
        } else if (c.id == ControlId::powerLineFrequency) {
            if (q.type != V4L2_CTRL_TYPE_MENU)
                return std::nullopt;
            info.kind = ControlKind::choice;
            info.choices = menuItems(fd, q);
            if (info.choices.isEmpty())
                return std::nullopt;
        } else {
            if (q.type != V4L2_CTRL_TYPE_INTEGER || q.maximum <= q.minimum)
                return std::nullopt;
            info.kind = ControlKind::range;
        }
        return info;
    }

    static QList<int> menuItems(int fd, const v4l2_queryctrl &q)
    {
        QList<int> items;
        for (int index = std::max(0, q.minimum); index <= q.maximum && index < 32; ++index) {
            v4l2_querymenu m{};
            m.id = q.id;
            m.index = quint32(index);
            if (retryingIoctl(fd, VIDIOC_QUERYMENU, &m) == 0)
                items.append(index);
        }
        return items;
    }

    GstElement *source_;
    int automaticExposure_ = V4L2_EXPOSURE_APERTURE_PRIORITY;
};

} // namespace

std::unique_ptr<CameraControls> deviceControls(GstElement *source, const QString &)
{
    if (deviceFd(source) < 0)
        return nullptr;
    return std::make_unique<V4l2Controls>(source);
}

} // namespace vidora::camera::gst
