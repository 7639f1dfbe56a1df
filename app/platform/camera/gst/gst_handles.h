#pragma once

// Owning handles for GLib and GStreamer objects: each releases its reference (or
// memory) exactly once, so logic code never calls an unref function by hand.

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>
#include <utility>

namespace vidora::camera::gst {

struct ObjectUnref
{
    void operator()(gpointer p) const { gst_object_unref(p); }
};
struct CapsUnref
{
    void operator()(GstCaps *p) const { gst_caps_unref(p); }
};
struct SampleUnref
{
    void operator()(GstSample *p) const { gst_sample_unref(p); }
};
struct BufferUnref
{
    void operator()(GstBuffer *p) const { gst_buffer_unref(p); }
};
struct StructureFree
{
    void operator()(GstStructure *p) const { gst_structure_free(p); }
};
struct ErrorFree
{
    void operator()(GError *p) const { g_error_free(p); }
};
struct GFree
{
    void operator()(gpointer p) const { g_free(p); }
};
struct DeviceListFree
{
    void operator()(GList *p) const { g_list_free_full(p, gst_object_unref); }
};

template<typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
using ElementPtr = ObjectPtr<GstElement>;
using PadPtr = ObjectPtr<GstPad>;
using BusPtr = ObjectPtr<GstBus>;
using DevicePtr = ObjectPtr<GstDevice>;
using MonitorPtr = ObjectPtr<GstDeviceMonitor>;
using ClockPtr = ObjectPtr<GstClock>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;
using BufferPtr = std::unique_ptr<GstBuffer, BufferUnref>;
using StructurePtr = std::unique_ptr<GstStructure, StructureFree>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using CharPtr = std::unique_ptr<gchar, GFree>;
using DeviceListPtr = std::unique_ptr<GList, DeviceListFree>;

// A new reference to an object we were lent.
template<typename T>
ObjectPtr<T> ref(T *object)
{
    return ObjectPtr<T>(object ? static_cast<T *>(gst_object_ref(object)) : nullptr);
}

// Takes a floating reference (a freshly made element) as an owned one.
inline ElementPtr sinkFloating(GstElement *element)
{
    return ElementPtr(element ? static_cast<GstElement *>(gst_object_ref_sink(element)) : nullptr);
}

// A mapped video frame, unmapped on scope exit.
class VideoFrameMap
{
public:
    VideoFrameMap(const GstVideoInfo *info, GstBuffer *buffer, GstMapFlags flags)
        : mapped_(gst_video_frame_map(&frame_, info, buffer, flags))
    {
    }
    ~VideoFrameMap()
    {
        if (mapped_)
            gst_video_frame_unmap(&frame_);
    }
    VideoFrameMap(const VideoFrameMap &) = delete;
    VideoFrameMap &operator=(const VideoFrameMap &) = delete;

    bool ok() const { return mapped_; }
    GstVideoFrame *get() { return &frame_; }

private:
    GstVideoFrame frame_{};
    bool mapped_ = false;
};

struct ConverterFree
{
    void operator()(GstVideoConverter *p) const { gst_video_converter_free(p); }
};
using ConverterPtr = std::unique_ptr<GstVideoConverter, ConverterFree>;

} // namespace vidora::camera::gst
