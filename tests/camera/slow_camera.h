#pragma once

// A camera on the real GStreamer pipeline whose source is slower than the frame rate its
// caps announce, as a camera that cannot keep up is (a loaded machine, an expensive
// picture): a live videotestsrc stamps its frames 1/30 s apart, and an identity element
// holds each one for `holdMicroseconds` before passing it on. Fewer frames come than the
// stamps say, and the stamps fall further behind the clock with every frame.

#include "platform/camera/gst/gst_camera_controller.h"
#include "platform/camera/gst/gst_handles.h"

#include <memory>

namespace vidora::test {

inline std::unique_ptr<camera::gst::GstCameraController> openSlowCamera(const QString &identifier,
                                                                        camera::CameraMode mode, int holdMicroseconds)
{
    using namespace camera::gst;
    gst_init(nullptr, nullptr);
    ElementPtr bin = adoptFloating(gst_bin_new("slow-source"));
    ElementPtr source = adoptFloating(gst_element_factory_make("videotestsrc", nullptr));
    ElementPtr hold = adoptFloating(gst_element_factory_make("identity", nullptr));
    if (!bin || !source || !hold)
        return nullptr;
    g_object_set(source.get(), "is-live", TRUE, nullptr);
    g_object_set(hold.get(), "sleep-time", guint(holdMicroseconds), nullptr);
    if (!addToBin(GST_BIN(bin.get()), source, hold) || !gst_element_link(source.get(), hold.get()))
        return nullptr;
    const PadPtr out = adopt(gst_element_get_static_pad(hold.get(), "src"));
    if (!gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", out.get())))
        return nullptr;
    auto camera = std::make_unique<GstCameraController>(identifier, camera::PictureResolution::High, std::move(mode),
                                                        std::move(bin));
    if (!camera->start())
        return nullptr;
    return camera;
}

} // namespace vidora::test
