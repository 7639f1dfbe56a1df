#pragma once

// Owning handles for GLib and GStreamer objects: each releases its reference (or
// memory) exactly once, so logic code never calls a ref or unref function by hand.
//
// A reference-counted handle is made from a raw pointer in one of three ways, each
// naming where the reference came from:
//   adopt(p)          the call that answered p handed us a reference ("transfer full")
//   retain(p)         p was lent to us; the handle takes a reference of its own
//   adoptFloating(p)  p is a freshly made, floating object (an element from a factory):
//                     the floating reference becomes ours
// Copying such a handle takes another reference; moving it hands the one it holds on.
// Elements go into a bin with addToBin(), which gives the bin its own reference and
// leaves the handle's untouched.

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace vidora::camera::gst {

struct GstObjectRefs
{
    static void ref(gpointer p) { gst_object_ref(p); }
    static void unref(gpointer p) { gst_object_unref(p); }
};
struct MiniObjectRefs
{
    static void ref(gpointer p) { gst_mini_object_ref(GST_MINI_OBJECT_CAST(p)); }
    static void unref(gpointer p) { gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
};

// How a type counts references. Only the types listed here can be held by a RefPtr, so
// a type with another release function (a structure, an error) cannot slip in.
template<typename T>
struct RefsFor;
template<> struct RefsFor<GstObject> { using type = GstObjectRefs; };
template<> struct RefsFor<GstElement> { using type = GstObjectRefs; };
template<> struct RefsFor<GstBin> { using type = GstObjectRefs; };
template<> struct RefsFor<GstPipeline> { using type = GstObjectRefs; };
template<> struct RefsFor<GstPad> { using type = GstObjectRefs; };
template<> struct RefsFor<GstBus> { using type = GstObjectRefs; };
template<> struct RefsFor<GstClock> { using type = GstObjectRefs; };
template<> struct RefsFor<GstDevice> { using type = GstObjectRefs; };
template<> struct RefsFor<GstDeviceMonitor> { using type = GstObjectRefs; };
template<> struct RefsFor<GstElementFactory> { using type = GstObjectRefs; };
template<> struct RefsFor<GstCaps> { using type = MiniObjectRefs; };
template<> struct RefsFor<GstSample> { using type = MiniObjectRefs; };
template<> struct RefsFor<GstBuffer> { using type = MiniObjectRefs; };
template<> struct RefsFor<GstMessage> { using type = MiniObjectRefs; };
template<> struct RefsFor<GstEvent> { using type = MiniObjectRefs; };

// One counted reference to a GStreamer object (or none).
template<typename T>
class RefPtr
{
    using Refs = typename RefsFor<T>::type;

public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(const RefPtr &other) : p_(other.p_)
    {
        if (p_)
            Refs::ref(p_);
    }
    RefPtr(RefPtr &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    RefPtr &operator=(RefPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~RefPtr()
    {
        if (p_)
            Refs::unref(p_);
    }

    static RefPtr adopt(T *p) { return RefPtr(p); }
    static RefPtr retain(T *p)
    {
        if (p)
            Refs::ref(p);
        return RefPtr(p);
    }

    T *get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr &other) noexcept { std::swap(p_, other.p_); }

private:
    explicit RefPtr(T *p) : p_(p) {}
    T *p_ = nullptr;
};

template<typename T>
RefPtr<T> adopt(T *p)
{
    return RefPtr<T>::adopt(p);
}

template<typename T>
RefPtr<T> retain(T *p)
{
    return RefPtr<T>::retain(p);
}

// A floating reference (gst_element_factory_make, gst_pipeline_new,
// gst_device_create_element) made into the handle's own.
template<typename T>
RefPtr<T> adoptFloating(T *p)
{
    static_assert(std::is_same_v<typename RefsFor<T>::type, GstObjectRefs>, "only GstObjects float");
    return RefPtr<T>::adopt(p ? static_cast<T *>(gst_object_ref_sink(p)) : nullptr);
}

template<typename T>
using ObjectPtr = RefPtr<T>;
using ElementPtr = RefPtr<GstElement>;
using PadPtr = RefPtr<GstPad>;
using BusPtr = RefPtr<GstBus>;
using DevicePtr = RefPtr<GstDevice>;
using MonitorPtr = RefPtr<GstDeviceMonitor>;
using FactoryPtr = RefPtr<GstElementFactory>;
using ClockPtr = RefPtr<GstClock>;
using CapsPtr = RefPtr<GstCaps>;
using SamplePtr = RefPtr<GstSample>;
using BufferPtr = RefPtr<GstBuffer>;
using MessagePtr = RefPtr<GstMessage>;

// Adds elements to a bin. The bin takes a reference of its own (gst_object_set_parent
// sinks or adds one), so the handles keep theirs: nothing is pre-referenced here, and an
// element leaves with gst_bin_remove, which drops only the bin's reference.
template<typename... Elements>
bool addToBin(GstBin *bin, const Elements &...elements)
{
    return (... && bool(gst_bin_add(bin, elements.get())));
}

// Values that are not reference counted: freed once by their handle.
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
struct ConverterFree
{
    void operator()(GstVideoConverter *p) const { gst_video_converter_free(p); }
};
using StructurePtr = std::unique_ptr<GstStructure, StructureFree>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using CharPtr = std::unique_ptr<gchar, GFree>;
using DeviceListPtr = std::unique_ptr<GList, DeviceListFree>;
using ConverterPtr = std::unique_ptr<GstVideoConverter, ConverterFree>;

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

} // namespace vidora::camera::gst
