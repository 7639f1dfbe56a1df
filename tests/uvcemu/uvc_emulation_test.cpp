// The emulated UVC webcam answers as the uvcvideo driver does, through the plain V4L2
// ioctls a program makes. Run inside the emulator (ctest does):
//   uvc-emulator run --cameras 1 -- test_uvc_emulation

#include <gtest/gtest.h>

#include <libudev.h>
#include <linux/videodev2.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the emulated camera from two sides: V4L2 calls on its device nodes, and text commands to
// the emulator, whose printed replies control() collects. Stream owns one open device; setFormat,
// start and next are called in that order, each giving 0 or an errno value, and its destructor
// lets the camera go. VIDORA_UVCEMU_CONTROL must be set, because its value becomes part of the
// command. Tests that hold or unplug the camera give it back before they end.
std::string control(const std::string &command)
{
    const std::string line = std::string(UVC_EMULATOR) + " ctl " + getenv("VIDORA_UVCEMU_CONTROL") + " " + command;
    FILE *p = popen(line.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (p && fgets(buffer, sizeof buffer, p))
        out += buffer;
    if (p)
        pclose(p);
    return out;
}

// An open device with its buffers mapped, streaming when asked.
struct Stream
{
    int fd = -1;
    // start() appends the maps in buffer order, so the position here equals the driver's buffer
    // index, which data() relies on.
    std::vector<std::pair<void *, size_t>> maps;

    // A failed open leaves fd at -1 with errno set. O_CLOEXEC keeps the shells that control()
    // starts from inheriting the device and so holding it open.
    explicit Stream(const char *node = "/dev/video0") : fd(open(node, O_RDWR | O_CLOEXEC)) {}
    // No STREAMOFF is sent: closing the descriptor ends the streaming and frees the device for
    // another handle.
    ~Stream()
    {
        for (auto &[p, n] : maps)
            munmap(p, n);
        if (fd >= 0)
            close(fd);
    }
    // Success does not mean that the exact size was taken, as the driver may adjust it;
    // VIDIOC_G_FMT tells the size in force.
    int setFormat(uint32_t fourcc, uint32_t w, uint32_t h)
    {
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        f.fmt.pix.pixelformat = fourcc;
        f.fmt.pix.width = w;
        f.fmt.pix.height = h;
        return ioctl(fd, VIDIOC_S_FMT, &f) == 0 ? 0 : errno;
    }
    int start(uint32_t count = 3)
    {
        v4l2_requestbuffers r{};
        r.count = count;
        r.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        r.memory = V4L2_MEMORY_MMAP;
        if (ioctl(fd, VIDIOC_REQBUFS, &r) != 0)
            return errno;
        // The driver may grant a different number than requested and writes it back to r.count.
        // Each buffer is queried for its length and offset, mapped and queued before streaming
        // starts; on an error, those already mapped stay in maps for the destructor.
        for (uint32_t i = 0; i < r.count; ++i) {
            v4l2_buffer b{};
            b.index = i;
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (ioctl(fd, VIDIOC_QUERYBUF, &b) != 0)
                return errno;
            void *p = mmap(nullptr, b.length, PROT_READ, MAP_SHARED, fd, b.m.offset);
            if (p == MAP_FAILED)
                return errno;
            maps.emplace_back(p, b.length);
            if (ioctl(fd, VIDIOC_QBUF, &b) != 0)
                return errno;
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        return ioctl(fd, VIDIOC_STREAMON, &type) == 0 ? 0 : errno;
    }
    // Waits for a frame (poll, as v4l2src does) and answers the dequeued buffer.
    int next(v4l2_buffer &b, bool requeue = true)
    {
        // A timeout and a failed poll both come back as ETIMEDOUT. An error event on the
        // descriptor counts as ready, so after an unplug the call goes on to VIDIOC_DQBUF and
        // returns its errno, ENODEV.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return ETIMEDOUT;
        b = {};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (ioctl(fd, VIDIOC_DQBUF, &b) != 0)
            return errno;
        if (requeue) {
            // Requeues a copy, so b keeps the index, size and sequence of the dequeued frame. The
            // driver may refill the buffer from then on; pass requeue as false to keep its bytes
            // still.
            v4l2_buffer again = b;
            if (ioctl(fd, VIDIOC_QBUF, &again) != 0)
                return errno;
        }
        return 0;
    }
    const uint8_t *data(const v4l2_buffer &b) const { return static_cast<const uint8_t *>(maps[b.index].first); }
};

// The driver writes the value it applied back into the control, which is how a caller sees
// clamping: 300 for brightness comes back as 255.
int setControl(int fd, uint32_t id, int32_t value, int32_t *result = nullptr)
{
    v4l2_control c{id, value};
    const int error = ioctl(fd, VIDIOC_S_CTRL, &c) == 0 ? 0 : errno;
    if (result)
        *result = c.value;
    return error;
}

// The devices udev lists in a subsystem.
std::vector<std::string> udevDevices(const char *subsystem)
{
    udev *u = udev_new();
    udev_enumerate *e = udev_enumerate_new(u);
    udev_enumerate_add_match_subsystem(e, subsystem);
    udev_enumerate_scan_devices(e);
    std::vector<std::string> out;
    // The list belongs to the enumerator, so the names are copied out before it is released.
    for (udev_list_entry *l = udev_enumerate_get_list_entry(e); l; l = udev_list_entry_get_next(l))
        out.push_back(udev_list_entry_get_name(l));
    udev_enumerate_unref(e);
    udev_unref(u);
    return out;
}

TEST(UvcEmulation, DescribesItselfAsUvcvideo)
{
    Stream s;
    ASSERT_GE(s.fd, 0) << strerror(errno);
    v4l2_capability cap{};
    ASSERT_EQ(ioctl(s.fd, VIDIOC_QUERYCAP, &cap), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(cap.driver), "uvcvideo");
    // Compared as a whole, so an extra capability fails as well. device_caps describes this one
    // node, not the whole device.
    EXPECT_EQ(cap.device_caps, uint32_t(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT));
    std::vector<uint32_t> formats;
    for (v4l2_fmtdesc f{0, V4L2_BUF_TYPE_VIDEO_CAPTURE, 0, {}, 0, 0, {}}; ioctl(s.fd, VIDIOC_ENUM_FMT, &f) == 0; ++f.index)
        formats.push_back(f.pixelformat);
    EXPECT_EQ(formats, (std::vector<uint32_t>{V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}));
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = V4L2_PIX_FMT_MJPEG;
    for (; ioctl(s.fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
        sizes.emplace_back(size.discrete.width, size.discrete.height);
    EXPECT_EQ(sizes, (std::vector<std::pair<uint32_t, uint32_t>>{{1920, 1080}, {1280, 720}, {640, 480}}));
    v4l2_frmivalenum interval{};
    interval.pixel_format = V4L2_PIX_FMT_YUYV;
    interval.width = 1920;
    interval.height = 1080;
    ASSERT_EQ(ioctl(s.fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval), 0);
    // An interval is seconds per frame, so the rate is its inverse: 1/5 s gives 5 frames per
    // second.
    EXPECT_EQ(interval.discrete.denominator / interval.discrete.numerator, 5u);

    // The metadata node beside it is no video capture device.
    Stream meta("/dev/video1");
    ASSERT_GE(meta.fd, 0);
    ASSERT_EQ(ioctl(meta.fd, VIDIOC_QUERYCAP, &cap), 0);
    EXPECT_EQ(cap.device_caps & V4L2_CAP_VIDEO_CAPTURE, 0u);
    EXPECT_NE(cap.device_caps & V4L2_CAP_META_CAPTURE, 0u);
}

TEST(UvcEmulation, StreamsLiveJpegFramesAtTheChosenSize)
{
    Stream s;
    ASSERT_EQ(s.setFormat(V4L2_PIX_FMT_MJPEG, 1280, 700), 0); // the nearest size is taken
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    ASSERT_EQ(ioctl(s.fd, VIDIOC_G_FMT, &f), 0);
    EXPECT_EQ(f.fmt.pix.width, 1280u);
    EXPECT_EQ(f.fmt.pix.height, 720u);
    ASSERT_EQ(s.start(), 0);
    v4l2_buffer a{}, b{};
    // Not requeued, so the driver cannot overwrite the frame while it is copied; the remaining
    // buffers carry the stream on.
    ASSERT_EQ(s.next(a, false), 0);
    const std::vector<uint8_t> first(s.data(a), s.data(a) + a.bytesused);
    ASSERT_EQ(s.next(b), 0);
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(first[0], 0xFF);
    EXPECT_EQ(first[1], 0xD8); // a JPEG file
    EXPECT_EQ(b.sequence, a.sequence + 1);
    EXPECT_NE(first, std::vector<uint8_t>(s.data(b), s.data(b) + b.bytesused)); // the picture moves
    EXPECT_NE(control("status 1").find("format=MJPG size=1280x720 fps=30"), std::string::npos)
        << control("status 1");
}

TEST(UvcEmulation, SecondStreamingOpenIsBusyUntilTheFirstLetsGo)
{
    auto first = std::make_unique<Stream>();
    ASSERT_EQ(first->setFormat(V4L2_PIX_FMT_MJPEG, 640, 480), 0);
    ASSERT_EQ(first->start(), 0);
    auto second = std::make_unique<Stream>();
    ASSERT_GE(second->fd, 0); // opening is allowed, as is asking
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
    // Trying a format changes nothing on the device, so it is allowed while another handle
    // streams.
    EXPECT_EQ(ioctl(second->fd, VIDIOC_TRY_FMT, &f), 0);
    EXPECT_EQ(second->setFormat(V4L2_PIX_FMT_MJPEG, 1920, 1080), EBUSY);
    EXPECT_EQ(second->start(), EBUSY);
    first.reset(); // closed
    EXPECT_EQ(second->setFormat(V4L2_PIX_FMT_MJPEG, 1920, 1080), 0);
    second.reset();

    // Another program holding it.
    EXPECT_EQ(control("release 1").rfind("error", 0), 0u); // nobody holds it yet
    Stream third;
    ASSERT_EQ(control("hold 1").rfind("ok", 0), 0u);
    EXPECT_EQ(third.setFormat(V4L2_PIX_FMT_MJPEG, 640, 480), EBUSY);
    ASSERT_EQ(control("release 1").rfind("ok", 0), 0u);
    EXPECT_EQ(third.setFormat(V4L2_PIX_FMT_MJPEG, 640, 480), 0);
}

TEST(UvcEmulation, ControlsKeepTheirRangesStepsAndAutomaticModes)
{
    Stream s;
    std::vector<std::string> names;
    v4l2_queryctrl q{};
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (ioctl(s.fd, VIDIOC_QUERYCTRL, &q) == 0) {
        names.push_back(reinterpret_cast<char *>(q.name));
        // The driver replaced id with that of the control found; setting the flag again asks for
        // the next higher one. The loop ends when none is left.
        q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    EXPECT_EQ(names.size(), 11u);
    EXPECT_EQ(names.back(), "Zoom, Absolute");
    q = {};
    q.id = V4L2_CID_ZOOM_ABSOLUTE;
    ASSERT_EQ(ioctl(s.fd, VIDIOC_QUERYCTRL, &q), 0);
    EXPECT_EQ(q.minimum, 100);
    EXPECT_EQ(q.maximum, 500);
    EXPECT_EQ(q.default_value, 100);

    int32_t value = 0;
    EXPECT_EQ(setControl(s.fd, V4L2_CID_ZOOM_ABSOLUTE, 233, &value), 0);
    EXPECT_EQ(value, 233);
    EXPECT_EQ(setControl(s.fd, V4L2_CID_BRIGHTNESS, 300, &value), 0);
    EXPECT_EQ(value, 255); // clamped
    EXPECT_EQ(setControl(s.fd, V4L2_CID_FOCUS_ABSOLUTE, 12), EACCES); // automatic focus is on
    EXPECT_EQ(setControl(s.fd, V4L2_CID_FOCUS_AUTO, 0), 0);
    EXPECT_EQ(setControl(s.fd, V4L2_CID_FOCUS_ABSOLUTE, 12, &value), 0);
    EXPECT_EQ(value, 10); // the step is 5
    EXPECT_EQ(setControl(s.fd, V4L2_CID_EXPOSURE_AUTO, 2), EINVAL); // not a menu item of the camera

    v4l2_ext_control ext{};
    ext.id = V4L2_CID_SATURATION;
    ext.value = 99;
    v4l2_ext_controls ctrls{};
    ctrls.which = V4L2_CTRL_WHICH_CUR_VAL;
    ctrls.count = 1;
    ctrls.controls = &ext;
    EXPECT_EQ(ioctl(s.fd, VIDIOC_S_EXT_CTRLS, &ctrls), 0);

    const std::string controls = control("controls 1");
    for (const char *expected : {"zoom_absolute=233/1", "brightness=255/1", "focus_absolute=10/1", "saturation=99/1",
                                 "focus_auto=0/1"})
        EXPECT_NE(controls.find(expected), std::string::npos) << expected << " in " << controls;
    // The log holds applied values in order of writing, 255 for 300 and 10 for 12, and leaves out
    // the two refused writes, to focus and exposure. Any further logged write would break the
    // exact comparison.
    EXPECT_EQ(control("control-log 1"),
              "ok zoom_absolute=233 brightness=255 focus_auto=0 focus_absolute=10 saturation=99\n");
}

TEST(UvcEmulation, PulledOutAnswersEnodevAndLeavesUdev)
{
    auto s = std::make_unique<Stream>();
    ASSERT_EQ(s->setFormat(V4L2_PIX_FMT_MJPEG, 640, 480), 0);
    ASSERT_EQ(s->start(), 0);
    v4l2_buffer b{};
    ASSERT_EQ(s->next(b), 0);
    EXPECT_EQ(udevDevices("video4linux").size(), 2u);

    ASSERT_EQ(control("unplug 1").rfind("ok", 0), 0u);
    EXPECT_EQ(s->next(b), ENODEV);
    v4l2_capability cap{};
    EXPECT_EQ(ioctl(s->fd, VIDIOC_QUERYCAP, &cap), -1);
    EXPECT_EQ(errno, ENODEV);
    // Opening anew fails even though s still holds its old descriptor.
    EXPECT_EQ(open("/dev/video0", O_RDWR), -1);
    EXPECT_TRUE(udevDevices("video4linux").empty());
    for (const std::string &usb : udevDevices("usb"))
        EXPECT_EQ(usb.find("/1-2"), std::string::npos) << usb;
    s.reset();

    ASSERT_EQ(control("plug 1").rfind("ok", 0), 0u);
    Stream again;
    ASSERT_GE(again.fd, 0);
    v4l2_control zoom{V4L2_CID_ZOOM_ABSOLUTE, 0};
    ASSERT_EQ(ioctl(again.fd, VIDIOC_G_CTRL, &zoom), 0);
    // If the control test ran before on the same emulator, it left zoom at 233, so 100 shows that
    // plugging in resets the controls.
    EXPECT_EQ(zoom.value, 100); // a fresh camera: its defaults
    EXPECT_EQ(again.setFormat(V4L2_PIX_FMT_MJPEG, 640, 480), 0);
    EXPECT_EQ(udevDevices("video4linux").size(), 2u);
}

} // namespace
