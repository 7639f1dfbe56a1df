/*
 * Lists capture devices and opens them through GStreamer, treating hardware and simulated cameras
 * alike. Listing probes the hardware, turns each device's caps into plain modes and appends the
 * virtual cameras. Opening finds the source element and modes for an identifier, picks a mode for
 * the preset, takes a lease if the camera is virtual, and hands everything to a
 * GstCameraController, which builds and starts the pipeline. The backend holds no device state:
 * each hardware open probes again, so an identifier from an older list may no longer be found.
 */
#include "../camera_backend.h"
#include "../virtual_cameras.h"
#include "gst_camera_controller.h"
#include "gst_handles.h"
#include "gst_platform.h"
#include "logging/app_log.h"
#include "../media_framework.h"

#include <mutex>

namespace vidora::camera {

namespace gst {
namespace {

// Turns one caps structure into modes, one for each pixel format at the largest size and rate it
// states. A raw structure with formats {YUY2, NV12}, 1280x720 and rates {30/1, 15/1} adds two
// modes, both at 30 fps. Other media types add nothing.
void appendModes(const GstStructure *s, QList<CameraMode> &modes)
{
    const QString name = QString::fromUtf8(gst_structure_get_name(s));
    QStringList formats;
    if (name == QLatin1String("image/jpeg")) {
        formats.append(QStringLiteral("MJPG"));
    } else if (name == QLatin1String("video/x-raw")) {
        const GValue *format = gst_structure_get_value(s, "format");
        if (format && G_VALUE_HOLDS_STRING(format)) {
            formats.append(QString::fromUtf8(g_value_get_string(format)));
        } else if (format && GST_VALUE_HOLDS_LIST(format)) {
            for (guint i = 0; i < gst_value_list_get_size(format); ++i) {
                const GValue *v = gst_value_list_get_value(format, i);
                if (G_VALUE_HOLDS_STRING(v))
                    formats.append(QString::fromUtf8(g_value_get_string(v)));
            }
        }
    }
    if (formats.isEmpty())
        return;

    // A range yields its upper bound. An absent field or any other value type yields 0, which
    // makes the size check below discard the structure.
    auto intOf = [s](const char *field) {
        const GValue *v = gst_structure_get_value(s, field);
        if (!v)
            return 0;
        if (G_VALUE_HOLDS_INT(v))
            return g_value_get_int(v);
        if (GST_VALUE_HOLDS_INT_RANGE(v))
            return gst_value_get_int_range_max(v);
        return 0;
    };
    const int width = intOf("width");
    const int height = intOf("height");

    double rate = 0.0;
    // Keeps the highest rate seen, so the order of a list does not matter. The denominator is
    // tested first to avoid a division by zero; 30000/1001 gives about 29.97.
    auto consider = [&rate](const GValue *v) {
        if (v && GST_VALUE_HOLDS_FRACTION(v) && gst_value_get_fraction_denominator(v) > 0)
            rate = std::max(rate, double(gst_value_get_fraction_numerator(v)) / gst_value_get_fraction_denominator(v));
    };
    const GValue *fps = gst_structure_get_value(s, "framerate");
    if (fps && GST_VALUE_HOLDS_LIST(fps)) {
        for (guint i = 0; i < gst_value_list_get_size(fps); ++i)
            consider(gst_value_list_get_value(fps, i));
    } else if (fps && GST_VALUE_HOLDS_FRACTION_RANGE(fps)) {
        consider(gst_value_get_fraction_range_max(fps));
    } else {
        consider(fps);
    }
    if (width <= 0 || height <= 0 || rate <= 0.0)
        return;
    for (const QString &format : formats) {
        // Several structures can reduce to the same mode once ranges and rate lists are collapsed,
        // so duplicates are dropped here.
        CameraMode mode{width, height, format, rate};
        if (!modes.contains(mode))
            modes.append(mode);
    }
}

// Pairs the description given to callers with the device handle that openCamera needs to create
// the source element.
struct ListedDevice
{
    CaptureDeviceInfo info;
    DevicePtr device;
};

std::vector<ListedDevice> listHardware()
{
    std::vector<ListedDevice> out;
    const MonitorPtr monitor = adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    // The monitor is never started, so this call probes the devices there and then and returns a
    // snapshot.
    DeviceListPtr devices(gst_device_monitor_get_devices(monitor.get()));
    for (GList *l = devices.get(); l; l = l->next) {
        GstDevice *device = GST_DEVICE(l->data);
        ListedDevice entry;
        entry.info.identifier = deviceIdentifier(device);
        // The identifier is the only key openCamera searches by, so a device without one could not
        // be opened from the list.
        if (entry.info.identifier.isEmpty())
            continue;
        CharPtr name(gst_device_get_display_name(device));
        entry.info.displayName = name ? QString::fromUtf8(name.get()) : QString();
        if (const CapsPtr caps = adopt(gst_device_get_caps(device))) {
            for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i)
                appendModes(gst_caps_get_structure(caps.get(), i), entry.info.modes);
        }
        // The entry takes its own reference, because the device must outlive the list and the
        // monitor, which both go when this function returns.
        entry.device = retain(device);
        out.push_back(std::move(entry));
    }
    return out;
}

class GstCameraBackend final : public CameraBackend
{
public:
    QList<CaptureDeviceInfo> listVideoDevices() override
    {
        ensureMediaFramework();
        QList<CaptureDeviceInfo> list;
        for (const ListedDevice &d : listHardware())
            list.append(d.info);
        list.append(VirtualCameras::devices());
        return list;
    }

    std::unique_ptr<CameraController> open(const QString &identifier, PictureResolution preset) override
    {
        // Drops the reason for a failure and returns null; openCamera is the call that keeps it.
        return openCamera(identifier, preset).camera;
    }

    OpenResult openCamera(const QString &identifier, PictureResolution preset) override
    {
        ensureMediaFramework();
        OpenResult result;
        // Moves the shared result out, so a caller must return what this gives it at once and not
        // touch result again.
        const auto refuse = [&result, &identifier](CameraErrorCode code, const QString &message) {
            // A busy device is the caller's to report: it tries again while it waits, and
            // says so once.
            if (code != CameraErrorCode::busy)
                appLog(QStringLiteral("[Camera] cannot open %1: %2 (%3)").arg(identifier, message, textForm(code)), true);
            result.error = CameraError{code, message};
            return std::move(result);
        };
        ElementPtr source;
        QList<CameraMode> modes;
        std::unique_ptr<VirtualCameraLease> lease;
        const std::optional<int> number = VirtualCameras::numberOf(identifier);
        if (number) {
            modes = VirtualCameras::modes(*number);
            source = adoptFloating(gst_element_factory_make("videotestsrc", nullptr));
            if (source) {
                // A live source produces frames at the pace of the clock, as a camera does,
                // instead of as fast as the pipeline takes them.
                g_object_set(source.get(), "is-live", TRUE, "pattern", VirtualCameras::testPattern(*number),
                             "horizontal-speed", VirtualCameras::scrollSpeed(*number), nullptr);
            }
        } else {
            for (ListedDevice &d : listHardware()) {
                if (d.info.identifier == identifier) {
                    modes = d.info.modes;
                    source = adoptFloating(gst_device_create_element(d.device.get(), nullptr));
                    break;
                }
            }
        }
        // For hardware, no matching device and a device that yields no element both count as gone.
        // A virtual camera passes on to the next check, since its source comes from a factory and
        // not from a device.
        if (!source && !number)
            return refuse(CameraErrorCode::gone, QStringLiteral("no capture device %1").arg(identifier));
        if (!source)
            return refuse(CameraErrorCode::failed, QStringLiteral("the test source cannot be made"));
        const auto mode = selectMode(modes, preset);
        if (!mode)
            return refuse(CameraErrorCode::failed, QStringLiteral("%1 offers no usable mode").arg(identifier));
        if (number) {
            // The simulated device is opened where v4l2src would open its node: just
            // before the pipeline starts. One program at a time, as the kernel has it.
            CameraErrorCode refusal = CameraErrorCode::failed;
            // Taken after the source and mode are settled, so a refusal for either of those never
            // occupies the device.
            lease = VirtualCameras::open(*number, &refusal);
            if (!lease) {
                return refuse(refusal, refusal == CameraErrorCode::busy
                                           ? QStringLiteral("Device '%1' is busy").arg(identifier)
                                           : QStringLiteral("no capture device %1").arg(identifier));
            }
        }
        auto controller = std::make_unique<GstCameraController>(identifier, preset, *mode, std::move(source));
        // The controller must hold the lease before start, since its stopPipeline releases it
        // after the pipeline has closed, also when start fails. For hardware the lease is null.
        controller->holdDevice(std::move(lease));
        if (!controller->start()) {
            // The error is copied out before the controller is destroyed on return; start has
            // already logged it unless the device was busy.
            result.error = controller->startError();
            return result;
        }
        result.camera = std::move(controller);
        return result;
    }
};

} // namespace
} // namespace gst

std::unique_ptr<CameraBackend> createGStreamerCameraBackend()
{
    // GStreamer is initialised on first use (listing or opening), or by the start-up's
    // own thread before that.
    return std::make_unique<gst::GstCameraBackend>();
}

} // namespace vidora::camera
