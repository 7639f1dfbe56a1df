#include "gst_platform.h"

#include "../iokit/uvc_controls_iokit.h"
#include "gst_handles.h"

// macOS: avfvideosrc devices. The AVFoundation unique identifier already carries the
// USB location, vendor and product numbers in hexadecimal.

namespace vidora::camera::gst {

QString deviceIdentifier(GstDevice *device)
{
    StructurePtr props(gst_device_get_properties(device));
    if (props) {
        for (const char *key : {"avf.unique_id", "unique-id", "device.unique-id"}) {
            if (const char *value = gst_structure_get_string(props.get(), key))
                return QString::fromUtf8(value);
        }
    }
    CharPtr name(gst_device_get_display_name(device));
    return name ? QString::fromUtf8(name.get()) : QString();
}

std::optional<HardwareZoom> hardwareZoom(GstElement *)
{
    // avfvideosrc has no zoom control: the digital zoom applies.
    return std::nullopt;
}

bool applyHardwareZoom(GstElement *, const HardwareZoom &, double)
{
    return false;
}

std::unique_ptr<CameraControls> deviceControls(GstElement *, const QString &identifier)
{
    // avfvideosrc offers none of them: the camera is asked over USB directly.
    return uvcControlsForIdentifier(identifier);
}

} // namespace vidora::camera::gst
