#pragma once

// The emulated UVC webcam: what it offers (modes, controls, identity), the picture it
// shows, and the state its processes share.
//
// Three kinds of process meet here:
//   - the emulator (uvc_emulator.cpp) owns the umockdev testbed (the USB device and its
//     video4linux nodes as udev sees them), the frame store and the control socket;
//   - every program under test loads the preload library (uvc_preload.cpp), which
//     answers open/ioctl/mmap/close on the emulated nodes as the uvcvideo driver does;
//   - the "other program" the emulator starts to hold a camera is one more such client.
// They share one file mapped into each (SharedState): what is plugged, which file
// handle holds a camera's streaming rights, the format, the control values and counts.
// Everything in it is lock-free atomics, so no process can leave a lock taken.

#include <linux/videodev2.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace uvcemu {

inline constexpr int kMaxCameras = 4;
inline constexpr int kPictureCycle = 60; // frames before the picture repeats (2 s at 30 fps)

struct Interval
{
    uint32_t numerator = 0;
    uint32_t denominator = 0; // 0 ends a list
};

struct Mode
{
    uint32_t fourcc;
    uint32_t width;
    uint32_t height;
    Interval intervals[3]; // fastest first, as uvcvideo enumerates them
};

// The modes in the order the device's descriptors list them (uncompressed first, as a
// common 1080p webcam does). YUYV at 1920x1080 only reaches 5 fps over USB 2.
inline constexpr Mode kModes[] = {
    {V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}, {1, 15}, {}}},
    {V4L2_PIX_FMT_YUYV, 1920, 1080, {{1, 5}, {}, {}}},
    {V4L2_PIX_FMT_MJPEG, 1920, 1080, {{1, 30}, {1, 15}, {}}},
    {V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 30}, {1, 15}, {}}},
    {V4L2_PIX_FMT_MJPEG, 640, 480, {{1, 30}, {1, 15}, {}}},
};
inline constexpr int kModeCount = int(sizeof(kModes) / sizeof(kModes[0]));
inline constexpr uint32_t kFormats[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};
inline constexpr int kFormatCount = 2;

// The size of one buffer of a mode: the driver's dwMaxVideoFrameBufferSize, two bytes a
// pixel for both formats (what such cameras report for MJPEG too).
inline constexpr uint32_t bufferSize(const Mode &m) { return m.width * m.height * 2; }

// A control as the driver reports it (names as uvcvideo of Debian 12's kernel gives them;
// GStreamer's extra-controls and v4l2-ctl know them as zoom_absolute, exposure_auto, ...).
struct Control
{
    uint32_t id;
    const char *name;
    uint32_t type;
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int32_t defaultValue;
    // A control that follows an automatic one: inactive (and refusing writes) unless
    // the automatic control `masterId` has the value `manualValue`.
    uint32_t masterId;
    int32_t manualValue;
    // Menu items by index (null: not offered).
    const char *menu[4];
};

inline constexpr Control kControls[] = {
    {V4L2_CID_BRIGHTNESS, "Brightness", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 128, 0, 0, {}},
    {V4L2_CID_CONTRAST, "Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 128, 0, 0, {}},
    {V4L2_CID_SATURATION, "Saturation", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 128, 0, 0, {}},
    {V4L2_CID_AUTO_WHITE_BALANCE, "White Balance Temperature, Auto", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, 0, 0, {}},
    {V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", V4L2_CTRL_TYPE_MENU, 0, 2, 1, 2, 0, 0,
     {"Disabled", "50 Hz", "60 Hz", nullptr}},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", V4L2_CTRL_TYPE_INTEGER, 2000, 6500, 1, 4000,
     V4L2_CID_AUTO_WHITE_BALANCE, 0, {}},
    {V4L2_CID_EXPOSURE_AUTO, "Exposure, Auto", V4L2_CTRL_TYPE_MENU, 0, 3, 1, 3, 0, 0,
     {nullptr, "Manual Mode", nullptr, "Aperture Priority Mode"}},
    {V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure (Absolute)", V4L2_CTRL_TYPE_INTEGER, 3, 2047, 1, 250,
     V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL, {}},
    {V4L2_CID_FOCUS_ABSOLUTE, "Focus (absolute)", V4L2_CTRL_TYPE_INTEGER, 0, 250, 5, 0, V4L2_CID_FOCUS_AUTO, 0, {}},
    {V4L2_CID_FOCUS_AUTO, "Focus, Auto", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, 0, 0, {}},
    {V4L2_CID_ZOOM_ABSOLUTE, "Zoom, Absolute", V4L2_CTRL_TYPE_INTEGER, 100, 500, 1, 100, 0, 0, {}},
};
inline constexpr int kControlCount = int(sizeof(kControls) / sizeof(kControls[0]));

// "zoom_absolute" for "Zoom, Absolute": the name v4l2-ctl and GStreamer use.
void controlKey(const char *name, char *out, size_t size);
int controlIndex(uint32_t id); // -1 when not a control of the camera

// One write of a control through S_CTRL or S_EXT_CTRLS, as recorded for tests.
struct ControlWrite
{
    std::atomic<uint32_t> id;
    std::atomic<int32_t> value;
};
inline constexpr int kControlLogSize = 256;

struct SharedCamera
{
    // Fixed at start.
    char node[32];     // "/dev/video0"
    char metaNode[32]; // "/dev/video1": the metadata node uvcvideo adds beside it
    char card[32];
    char busInfo[32];
    uint32_t hasZoom;

    std::atomic<uint32_t> present;    // plugged in
    std::atomic<uint32_t> generation; // raised at each pull-out: older handles answer ENODEV
    // The file handle holding the streaming rights (uvcvideo's "privileges"): the
    // process that opened it in the upper 32 bits, a number of that process's below.
    // 0: none.
    std::atomic<uint64_t> owner;
    std::atomic<uint32_t> streaming;
    // The current format, as the driver keeps one per camera.
    std::atomic<uint32_t> mode;          // index into kModes
    std::atomic<uint32_t> intervalIndex; // into that mode's intervals
    // Counts of the stream: buffers handed out, frames lost for want of a queued
    // buffer, STREAMON calls.
    std::atomic<uint64_t> framesDelivered;
    std::atomic<uint64_t> framesDropped;
    std::atomic<uint64_t> streamStarts;

    std::atomic<int32_t> controlValue[kControlCount];
    std::atomic<uint32_t> controlWrites[kControlCount];
    std::atomic<uint32_t> controlLogCount; // writes so far; the log keeps the last kControlLogSize
    ControlWrite controlLog[kControlLogSize];
};

inline constexpr uint32_t kStateMagic = 0x45435655; // "UVCE"

struct SharedState
{
    uint32_t magic;
    uint32_t cameraCount;
    char frameDir[256]; // the emulator's pre-encoded MJPEG frames: <frameDir>/<w>x<h>.mjpeg
    SharedCamera cameras[kMaxCameras];
};

// The pre-encoded MJPEG frames of one size: a header, then the JPEG files back to back.
struct FrameStoreHeader
{
    uint32_t magic; // kStateMagic
    uint32_t count; // kPictureCycle
    uint64_t offset[kPictureCycle];
    uint32_t size[kPictureCycle];
};

// The picture of frame `k` at a size, in planar Y'CbCr 4:2:2 (chroma planes w/2 x h):
// colour bars over a vertical ramp with a little noise, a white bar that crosses the
// picture once per cycle, and the frame number within the cycle in large digits at the
// top left. Consecutive frames always differ.
void renderPlanar422(uint32_t width, uint32_t height, uint32_t k, uint8_t *y, uint8_t *cb, uint8_t *cr);
// The same picture packed as YUYV.
void renderYuyv(uint32_t width, uint32_t height, uint32_t k, uint8_t *out);

} // namespace uvcemu
