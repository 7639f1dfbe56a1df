// The emulated camera's device nodes, loaded into a program with LD_PRELOAD (before
// umockdev's library, which emulates sysfs, udev and the nodes' stat()).
//
// open() of an emulated node (/dev/video0, ...) gives a file handle of our own, whose
// descriptor is a timerfd: poll() on it wakes when a filled buffer is ready, as the
// driver's poll does, without emulating poll itself. ioctl() answers as uvcvideo
// (capabilities, formats, frame sizes and intervals, controls, streaming privileges,
// memory-mapped buffers); mmap() maps the handle's buffers, which live in a memfd.
// Frames come on time at the stream's rate: MJPEG from the emulator's pre-encoded
// store, YUYV rendered when a buffer is filled. A buffer is filled only when a frame
// arrives while it is queued; frames arriving with none queued are dropped and counted.
//
// umockdev's own ioctl emulation (UMockdevIoctlBase) forwards ioctl, read and write to
// a handler process but neither mmap nor poll: the client would map and poll a plain
// file. Streaming buffers therefore need this library.
//
// Everything not about an emulated node goes on to the next definition (umockdev's
// library, then the C library).

#include "uvc_model.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>

using namespace uvcemu;

namespace {

// --- the next definitions -------------------------------------------------------------

template <typename F>
F next(const char *name)
{
    // RTLD_NEXT starts the search after this library in load order, which keeps a wrapper such as
    // open() from finding itself and recursing without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
// The next definition, looked up once per call site.
#define NEXT(type, name) ([]() { static const type f = next<type>(name); return f; }())

using OpenFn = int (*)(const char *, int, ...);
using OpenatFn = int (*)(int, const char *, int, ...);
using Open2Fn = int (*)(const char *, int);
using Openat2Fn = int (*)(int, const char *, int);
using CloseFn = int (*)(int);
using IoctlFn = int (*)(int, unsigned long, ...);
using MmapFn = void *(*)(void *, size_t, int, int, int, off_t);
using ReadFn = ssize_t (*)(int, void *, size_t);
using WriteFn = ssize_t (*)(int, const void *, size_t);
using DupFn = int (*)(int);
using Dup2Fn = int (*)(int, int);
using Dup3Fn = int (*)(int, int, int);
using FcntlFn = int (*)(int, int, ...);

// --- the shared state -----------------------------------------------------------------

SharedState *gState = nullptr;
// Several threads may make the first open at once. The outcome is final for the process: after a
// failure gState stays null and the paths are treated as ordinary files.
std::once_flag gStateOnce;

SharedState *state()
{
    std::call_once(gStateOnce, [] {
        const char *path = getenv("VIDORA_UVCEMU_STATE");
        if (!path || !*path)
            return;
        // Straight to the kernel: our own open() must not see this.
        const int fd = int(syscall(SYS_openat, AT_FDCWD, path, O_RDWR | O_CLOEXEC));
        if (fd < 0)
            return;
        void *map = NEXT(MmapFn, "mmap")(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The mapping keeps the file alive, so the descriptor is not needed any longer and does
        // not take up a number in the program's table.
        syscall(SYS_close, fd);
        if (map == MAP_FAILED)
            return;
        auto *s = static_cast<SharedState *>(map);
        // A file with another magic is not taken as shared state, and the program then sees no
        // emulated nodes.
        if (s->magic == kStateMagic)
            gState = s;
    });
    return gState;
}

// The camera and node an open() path names: camera index, and whether it is the
// metadata node. -1 when the path is no emulated node.
int cameraOfPath(const char *path, bool *meta)
{
    // The prefix is tested before state() is called, so opens of unrelated files cost one
    // comparison and do not trigger the mapping. The match below is on the exact string: a
    // symbolic link to the node is not recognised.
    SharedState *s = path && strncmp(path, "/dev/video", 10) == 0 ? state() : nullptr;
    if (!s)
        return -1;
    for (uint32_t i = 0; i < s->cameraCount && i < uint32_t(kMaxCameras); ++i) {
        if (strcmp(path, s->cameras[i].node) == 0) {
            *meta = false;
            return int(i);
        }
        if (strcmp(path, s->cameras[i].metaNode) == 0) {
            *meta = true;
            return int(i);
        }
    }
    return -1;
}

// The same clock as the timerfd and as the timestamps reported in v4l2_buffer. The three must stay
// on one clock, since rearm() passes these values to the timer as absolute times.
int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// --- file handles ---------------------------------------------------------------------

constexpr uint32_t kMaxBuffers = 32; // UVC_MAX_VIDEO_BUFFERS

// A buffer goes from Dequeued to Queued in QBUF, to Done in advance(), and back to Dequeued in
// DQBUF; stopStreaming() sends all of them back at once. The state mirrors the handle's two
// deques: an index stands in `queued` while Queued, in `done` while Done, and in neither while
// Dequeued.
enum class BufferState { Dequeued, Queued, Done };

struct Buffer
{
    BufferState state = BufferState::Dequeued;
    // Set by the first mmap() of the slot and cleared when the buffers are freed; munmap() is not
    // interposed, so an unmapping does not reset it.
    bool mapped = false;
    uint32_t bytesUsed = 0;
    uint32_t sequence = 0;
    int64_t timestampNs = 0;
};

// One open of a node, shared by all descriptors duplicated from it. The identity fields from `fd`
// to `id` are set in openEmulated() and then stay fixed; the buffer and stream fields are guarded
// by `mutex`. The two counts are atomic because dup() and close() change them without taking the
// mutex.
struct Handle
{
    int fd = -1; // our own descriptor of the timerfd standing for the node (the program's
                 // descriptors for it, dups included, may close in any order)
    std::atomic<int> descriptors{1}; // the program's descriptors for it
    // Decides when the memory goes, while `descriptors` decides when the stream stops. With one
    // descriptor and a DQBUF waiting in another thread the counts are 1 and 2; close() makes them
    // 0 and 1, and the returning ioctl frees the handle.
    std::atomic<int> references{1};  // descriptors and calls in progress
    int camera = 0;
    bool meta = false;
    bool nonBlocking = false;
    // The camera's generation at open. Plugging the camera in again does not lower the shared
    // number, so a handle from before the pull-out stays dead and the program has to open the node
    // anew.
    uint32_t generation = 0;
    uint64_t id = 0;

    std::mutex mutex;
    std::condition_variable wake;

    // Buffers: one memfd, one page-aligned slot per buffer.
    int memfd = -1;
    uint8_t *memory = nullptr;
    size_t memoryBytes = 0;
    // Distance between slots, `length` rounded up to whole pages, because mmap() offsets must be
    // page multiples.
    size_t stride = 0;
    uint32_t length = 0;
    uint32_t count = 0;
    Buffer buffers[kMaxBuffers];
    std::deque<uint32_t> queued;
    std::deque<uint32_t> done;
    // Taken when the first buffer is allocated. Filling goes by this mode and not by the camera's
    // current one, so that what is written matches the slot size.
    uint32_t mode = 0; // of the buffers

    bool streaming = false;
    int64_t intervalNs = 0;
    // Absolute time of the next frame. It is moved on by whole intervals and not reset from the
    // clock, so late calls do not make the rate drift.
    int64_t nextArrivalNs = 0;
    uint32_t sequence = 0;
    const uint8_t *frames = nullptr; // the MJPEG store of the mode, mapped read-only
    size_t framesBytes = 0;
};

constexpr int kMaxFd = 4096;
// Indexed by the program's descriptor; null marks a descriptor that is not ours. The entries are
// atomic so that the wrappers can test any descriptor without a lock.
std::atomic<Handle *> gHandles[kMaxFd];
std::atomic<uint32_t> gHandleSerial{0};

Handle *handleOf(int fd)
{
    if (fd < 0 || fd >= kMaxFd)
        return nullptr;
    // Acquire pairs with the release store in openEmulated() and duplicated(): whoever sees the
    // pointer also sees the finished Handle behind it.
    return gHandles[fd].load(std::memory_order_acquire);
}

// state() is not null here, because a handle is only made after cameraOfPath() has found the node
// in it.
SharedCamera &cameraOf(const Handle &h) { return state()->cameras[h.camera]; }

bool unplugged(const Handle &h) { return cameraOf(h).generation.load() != h.generation; }

// --- streaming privileges (uvcvideo's uvc_acquire_privileges) --------------------------

bool ownerAlive(uint64_t owner)
{
    // An owner of (1234 << 32) | 1 is the first handle of process 1234. Signal 0 tests for
    // existence without sending anything, and EPERM means the process lives under another user. A
    // pid of 0 has to be excluded, since kill() would take it as the caller's own process group.
    const pid_t pid = pid_t(owner >> 32);
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

bool hasPrivileges(const Handle &h)
{
    return cameraOf(h).owner.load() == h.id;
}

// Returns 0 or an errno, and does nothing for a handle that already holds the rights. Callers do
// not undo it when they fail later in the same request: the rights stay until REQBUFS with count 0
// or the last close.
int acquirePrivileges(Handle &h)
{
    SharedCamera &cam = cameraOf(h);
    uint64_t current = cam.owner.load();
    while (current != h.id) {
        // A holder whose process has died without closing (killed) lets go, as the
        // kernel closes the files of a dead process.
        if (current != 0 && ownerAlive(current))
            return EBUSY;
        // On failure `current` is reloaded, so the loop judges the new holder afresh. If two
        // processes race for a free camera, one wins and the other then meets a living owner and
        // gets EBUSY.
        if (cam.owner.compare_exchange_weak(current, h.id))
            break;
    }
    return 0;
}

void dismissPrivileges(Handle &h)
{
    // A local copy, because a failed exchange overwrites it. Exchanging only from our own id means
    // that a handle without the rights cannot take them from their holder.
    uint64_t mine = h.id;
    cameraOf(h).owner.compare_exchange_strong(mine, 0);
}

// --- formats --------------------------------------------------------------------------

const Mode &modeAt(uint32_t index) { return kModes[index < uint32_t(kModeCount) ? index : 0]; }

void fillPixFormat(const Mode &m, v4l2_pix_format &pix)
{
    pix.width = m.width;
    pix.height = m.height;
    pix.pixelformat = m.fourcc;
    pix.field = V4L2_FIELD_NONE;
    // MJPEG has no fixed line length and reports 0; YUYV at 640 wide reports 1280.
    pix.bytesperline = m.fourcc == V4L2_PIX_FMT_YUYV ? m.width * 2 : 0;
    pix.sizeimage = bufferSize(m);
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    // Marks the extended fields that follow (flags, encoding, quantization, transfer function) as
    // filled in.
    pix.priv = V4L2_PIX_FMT_PRIV_MAGIC;
    pix.flags = 0;
    pix.ycbcr_enc = V4L2_YCBCR_ENC_DEFAULT;
    pix.quantization = V4L2_QUANTIZATION_DEFAULT;
    pix.xfer_func = V4L2_XFER_FUNC_DEFAULT;
}

// uvcvideo's choice: the requested format, else the first; then the frame size nearest
// to the request.
uint32_t nearestMode(uint32_t fourcc, uint32_t width, uint32_t height)
{
    bool known = false;
    for (uint32_t f : kFormats)
        known = known || f == fourcc;
    if (!known)
        fourcc = kFormats[0];
    int best = -1;
    uint64_t bestDistance = ~0ull;
    for (int i = 0; i < kModeCount; ++i) {
        if (kModes[i].fourcc != fourcc)
            continue;
        const uint64_t w = kModes[i].width, h = kModes[i].height;
        // The distance is the area that the two sizes, laid corner on corner, do not share. A
        // request for MJPEG 800x600 is 1593600 from 1920x1080, 441600 from 1280x720 and 172800
        // from 640x480, so 640x480 is chosen. On a tie the earlier mode stays.
        const uint64_t overlap = std::min<uint64_t>(w, width) * std::min<uint64_t>(h, height);
        const uint64_t distance = w * h + uint64_t(width) * height - 2 * overlap;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // `best` is set by now: both entries of kFormats have at least one mode in kModes. A format
    // added there without a mode would turn -1 into a huge index.
    return uint32_t(best);
}

int intervalCount(const Mode &m)
{
    int n = 0;
    // The bound of 3 is the array's size and covers a mode that uses all entries and so has no
    // terminating zero.
    while (n < 3 && m.intervals[n].denominator)
        ++n;
    return n;
}

// --- controls -------------------------------------------------------------------------

bool offered(const Handle &h, int index)
{
    // The index is tested first, so the -1 of controlIndex() can be passed in directly. Zoom is
    // the one control that depends on the camera.
    return index >= 0 && (kControls[index].id != V4L2_CID_ZOOM_ABSOLUTE || cameraOf(h).hasZoom);
}

bool isMaster(uint32_t id)
{
    for (const Control &c : kControls)
        if (c.masterId == id)
            return true;
    return false;
}

bool inactive(const Handle &h, const Control &c)
{
    if (!c.masterId)
        return false;
    // The index is used unchecked, so each masterId in kControls must itself be an entry there.
    // Absolute exposure, for example, is inactive while "Exposure, Auto" has its default 3 and
    // becomes active at V4L2_EXPOSURE_MANUAL.
    const int master = controlIndex(c.masterId);
    return cameraOf(h).controlValue[master].load() != c.manualValue;
}

uint32_t controlFlags(const Handle &h, const Control &c)
{
    uint32_t flags = 0;
    if (inactive(h, c))
        flags |= V4L2_CTRL_FLAG_INACTIVE;
    // Tells programs that changing this control can change the flags of others, so they should
    // query those again.
    if (isMaster(c.id))
        flags |= V4L2_CTRL_FLAG_UPDATE;
    return flags;
}

// The control a QUERYCTRL id asks for (the next one after it with NEXT_CTRL); -1: none.
int queriedControl(const Handle &h, uint32_t id)
{
    // Without a NEXT flag the id must match exactly. With one, the smallest offered id above the
    // given one is taken, so the walk does not depend on the order of kControls: it starts from id
    // 0, and the -1 after the last control becomes the EINVAL that ends it.
    const uint32_t nextFlags = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    if (!(id & nextFlags)) {
        const int index = controlIndex(id);
        return offered(h, index) ? index : -1;
    }
    const uint32_t after = id & ~nextFlags;
    int best = -1;
    for (int i = 0; i < kControlCount; ++i) {
        if (offered(h, i) && kControls[i].id > after && (best < 0 || kControls[i].id < kControls[best].id))
            best = i;
    }
    return best;
}

// The value a write would set (clamped to the range, rounded to the step), or an errno.
int checkedValue(const Handle &h, int index, int32_t requested, int32_t *value)
{
    const Control &c = kControls[index];
    if (inactive(h, c))
        return EACCES;
    // Integers and booleans are clamped and not refused: brightness 300 becomes 255. The 64-bit
    // type keeps the rounding below from overflowing.
    int64_t v = std::clamp<int64_t>(requested, c.minimum, c.maximum);
    if (c.type == V4L2_CTRL_TYPE_MENU) {
        // A menu value is refused, not clamped, and its range is tested before it indexes menu[].
        // For "Exposure, Auto" 1 and 3 pass, while 0 and 2 have no item and give EINVAL.
        if (requested < c.minimum || requested > c.maximum || !c.menu[requested])
            return EINVAL;
        v = requested;
    } else if (c.step > 1) {
        // Rounds to the nearest step counted from the minimum. Focus has step 5: 7 gives (7 + 2) /
        // 5 * 5 = 5, and 8 gives 10.
        v = c.minimum + (v - c.minimum + c.step / 2) / c.step * c.step;
        v = std::min<int64_t>(v, c.maximum);
    }
    *value = int32_t(v);
    return 0;
}

// Stores without checking: the value must have come through checkedValue().
void writeControl(const Handle &h, int index, int32_t value)
{
    SharedCamera &cam = cameraOf(h);
    cam.controlValue[index].store(value);
    cam.controlWrites[index].fetch_add(1);
    // fetch_add() gives concurrent writers from any process different numbers. The log is a ring:
    // the 257th write has number 256 and lands in slot 0, over the oldest entry.
    const uint32_t slot = cam.controlLogCount.fetch_add(1) % kControlLogSize;
    cam.controlLog[slot].id.store(kControls[index].id);
    cam.controlLog[slot].value.store(value);
}

// Works in two passes. The first checks each control and collects the adjusted values; only when
// all have passed does the second store them, so a refused set leaves the camera as it was. TRY
// stops short of storing and just hands the adjusted values back. A get is answered during the
// first pass.
int extControls(Handle &h, v4l2_ext_controls *ctrls, unsigned long request)
{
    const bool defaults = ctrls->which == V4L2_CTRL_WHICH_DEF_VAL;
    if (ctrls->which == V4L2_CTRL_WHICH_REQUEST_VAL)
        return EINVAL;
    if (defaults && request != VIDIOC_G_EXT_CTRLS)
        return EINVAL;
    if (ctrls->count && !ctrls->controls)
        return EFAULT;
    // 0 accepts controls of any class. Otherwise `which` names a class, and a control from another
    // one, such as brightness in a camera class request, gives EINVAL.
    const uint32_t cls = (ctrls->which == V4L2_CTRL_WHICH_CUR_VAL || defaults) ? 0 : ctrls->which;
    int32_t values[64];
    // Keeps the count within `values`, which the loops below index without a further check.
    if (ctrls->count > 64)
        return E2BIG;
    for (uint32_t i = 0; i < ctrls->count; ++i) {
        v4l2_ext_control &c = ctrls->controls[i];
        const int index = controlIndex(c.id);
        if (!offered(h, index) || (cls && V4L2_CTRL_ID2CLASS(c.id) != cls)) {
            ctrls->error_idx = request == VIDIOC_G_EXT_CTRLS ? i : ctrls->count;
            return EINVAL;
        }
        if (request == VIDIOC_G_EXT_CTRLS) {
            c.value = defaults ? kControls[index].defaultValue : cameraOf(h).controlValue[index].load();
            continue;
        }
        if (const int error = checkedValue(h, index, c.value, &values[i])) {
            ctrls->error_idx = i;
            return error;
        }
    }
    if (request == VIDIOC_S_EXT_CTRLS) {
        for (uint32_t i = 0; i < ctrls->count; ++i) {
            writeControl(h, controlIndex(ctrls->controls[i].id), values[i]);
            ctrls->controls[i].value = values[i];
        }
    } else if (request == VIDIOC_TRY_EXT_CTRLS) {
        for (uint32_t i = 0; i < ctrls->count; ++i)
            ctrls->controls[i].value = values[i];
    }
    return 0;
}

// --- buffers and frames ---------------------------------------------------------------

void unmapFrames(Handle &h)
{
    if (h.frames)
        munmap(const_cast<uint8_t *>(h.frames), h.framesBytes);
    h.frames = nullptr;
    h.framesBytes = 0;
}

void freeBuffers(Handle &h)
{
    // Mappings the program still holds stay valid (orphaned buffers), as with vb2.
    if (h.memory)
        munmap(h.memory, h.memoryBytes);
    if (h.memfd >= 0)
        syscall(SYS_close, h.memfd);
    h.memfd = -1;
    h.memory = nullptr;
    h.memoryBytes = 0;
    h.count = 0;
    // Emptied together with the buffers, because an index left in a deque would name a slot that
    // no longer exists.
    h.queued.clear();
    h.done.clear();
    for (Buffer &b : h.buffers)
        b = Buffer{};
}

// Adds `count` buffers to those the handle has, so REQBUFS, which frees first, and CREATE_BUFS,
// which appends, can share it. The caller reads the number really reached from h.count. Returns 0
// or ENOMEM.
int allocateBuffers(Handle &h, uint32_t count)
{
    const Mode &m = modeAt(cameraOf(h).mode.load());
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uint32_t length = bufferSize(m);
    // With 4096-byte pages a 1920x1080 buffer of 4147200 bytes takes 1013 pages, a stride of
    // 4149248; 640x480 fills exactly 150 pages.
    const size_t stride = (length + page - 1) / page * page;
    // Only the first allocation fixes length, stride and mode. Later buffers join the same memfd
    // and must have the same layout, or the offsets already given out would point elsewhere.
    if (h.count == 0) {
        h.memfd = int(syscall(SYS_memfd_create, "uvc-buffers", MFD_CLOEXEC));
        if (h.memfd < 0)
            return ENOMEM;
        h.length = length;
        h.stride = stride;
        h.mode = cameraOf(h).mode.load();
    }
    // Asking for 5 more when 30 exist ends at 32.
    const uint32_t total = std::min<uint32_t>(h.count + count, kMaxBuffers);
    const size_t bytes = h.stride * total;
    // Growing the memfd leaves the existing slots and the program's mappings of them untouched.
    // Only our own mapping, which spans all slots, has to be made again at the new size.
    if (ftruncate(h.memfd, off_t(bytes)) != 0)
        return ENOMEM;
    if (h.memory)
        munmap(h.memory, h.memoryBytes);
    void *map = NEXT(MmapFn, "mmap")(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, h.memfd, 0);
    if (map == MAP_FAILED) {
        h.memory = nullptr;
        return ENOMEM;
    }
    h.memory = static_cast<uint8_t *>(map);
    h.memoryBytes = bytes;
    h.count = total;
    return 0;
}

// Reports no error: when the store cannot be opened or mapped h.frames stays null, and
// fillBuffer() then completes buffers with bytesUsed 0.
void mapFrames(Handle &h, const Mode &m)
{
    unmapFrames(h);
    if (m.fourcc != V4L2_PIX_FMT_MJPEG)
        return;
    char path[512];
    snprintf(path, sizeof path, "%s/%ux%u.mjpeg", state()->frameDir, m.width, m.height);
    const int fd = int(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return;
    const off_t size = lseek(fd, 0, SEEK_END);
    // Maps only a file with content, as mmap() refuses a length of 0 and lseek() can return -1.
    void *map = size > 0 ? NEXT(MmapFn, "mmap")(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    syscall(SYS_close, fd);
    if (map == MAP_FAILED)
        return;
    h.frames = static_cast<const uint8_t *>(map);
    h.framesBytes = size_t(size);
}

void fillBuffer(Handle &h, uint32_t index, uint32_t k)
{
    const Mode &m = modeAt(h.mode);
    uint8_t *dst = h.memory + h.stride * index;
    Buffer &b = h.buffers[index];
    if (m.fourcc == V4L2_PIX_FMT_YUYV) {
        renderYuyv(m.width, m.height, k, dst);
        b.bytesUsed = m.width * m.height * 2;
        return;
    }
    // Set to 0 before the checks, so that a missing store or an entry outside the file gives an
    // empty frame and not the size left from the last one.
    b.bytesUsed = 0;
    if (!h.frames)
        return;
    const auto *header = reinterpret_cast<const FrameStoreHeader *>(h.frames);
    // The stored frames repeat: with 60 of them, k = 125 shows entry 5.
    const uint32_t i = k % header->count;
    // The slot is no larger than h.length, so a bigger picture is cut to fit.
    const uint32_t size = std::min(header->size[i], h.length);
    if (header->offset[i] + size <= h.framesBytes) {
        std::memcpy(dst, h.frames + header->offset[i], size);
        b.bytesUsed = size;
    }
}

// Frames that have arrived by now: each fills the oldest queued buffer, or is dropped.
void advance(Handle &h)
{
    // No thread produces frames. They are made up for here, whenever a DQBUF or QBUF looks at the
    // stream, so the result must depend on the clock alone and not on how often this is called.
    // The caller holds h.mutex.
    if (!h.streaming)
        return;
    const int64_t now = nowNs();
    if (now < h.nextArrivalNs)
        return;
    // Counts the arrival at nextArrivalNs itself plus each whole interval since. With the next
    // frame due at 100 ms, an interval of 33 ms and now at 170 ms, 70 / 33 + 1 = 3 frames are due:
    // 100, 133 and 166.
    uint64_t due = uint64_t((now - h.nextArrivalNs) / h.intervalNs) + 1;
    SharedCamera &cam = cameraOf(h);
    // More frames than queued buffers: the first ones found no buffer.
    if (due > h.queued.size()) {
        // With 3 frames due and one buffer queued, 2 are lost and the third fills the buffer. The
        // sequence number and arrival time skip the lost ones, so the program sees the gap.
        // Afterwards `due` is at most the queue's length, which the front() below relies on.
        const uint64_t lost = due - h.queued.size();
        cam.framesDropped.fetch_add(lost);
        h.sequence += uint32_t(lost);
        h.nextArrivalNs += int64_t(lost) * h.intervalNs;
        due -= lost;
    }
    for (; due > 0; --due) {
        const uint32_t index = h.queued.front();
        h.queued.pop_front();
        Buffer &b = h.buffers[index];
        // The picture number comes from the arrival time, so it goes up by one per interval, and a
        // dropped frame is missing from the picture's counter as well.
        fillBuffer(h, index, uint32_t(h.nextArrivalNs / h.intervalNs));
        b.state = BufferState::Done;
        b.sequence = h.sequence++;
        b.timestampNs = h.nextArrivalNs;
        h.done.push_back(index);
        h.nextArrivalNs += h.intervalNs;
    }
}

// The descriptor is readable exactly when a filled buffer waits (or at the time the next
// frame will fill a queued one).
void rearm(Handle &h)
{
    // Left at zero this disarms the timer, and poll() sleeps. That is the case when the stream is
    // off or nothing is queued or filled.
    itimerspec spec{};
    int flags = 0;
    if (h.streaming && !h.done.empty()) {
        // Expires practically at once. The descriptor then stays readable until the timer is set
        // again, since read() on it is refused and cannot use up the expiry.
        spec.it_value.tv_nsec = 1;
    } else if (h.streaming && !h.queued.empty()) {
        spec.it_value.tv_sec = h.nextArrivalNs / 1000000000;
        spec.it_value.tv_nsec = h.nextArrivalNs % 1000000000;
        flags = TFD_TIMER_ABSTIME;
    }
    // h.fd is a duplicate of the program's descriptor for the same timer, so arming it here wakes
    // a poll() on any of them. Call this after each change of `streaming`, `queued` or `done`, or
    // poll() goes by the old state.
    timerfd_settime(h.fd, flags, &spec, nullptr);
}

// Keeps the buffers allocated but takes them all back, including filled ones not yet fetched; the
// program has to queue them again before the next start. Does nothing when no stream runs.
void stopStreaming(Handle &h)
{
    if (!h.streaming)
        return;
    h.streaming = false;
    h.queued.clear();
    h.done.clear();
    for (uint32_t i = 0; i < h.count; ++i)
        h.buffers[i].state = BufferState::Dequeued;
    // The flag belongs to the camera and not to this handle, so it is cleared only while the
    // handle still holds the rights.
    if (cameraOf(h).owner.load() == h.id)
        cameraOf(h).streaming.store(0);
    unmapFrames(h);
    rearm(h);
    // A DQBUF waiting in another thread wakes, finds `streaming` false and returns EINVAL.
    h.wake.notify_all();
}

void describeBuffer(const Handle &h, uint32_t index, v4l2_buffer &b)
{
    const Buffer &buf = h.buffers[index];
    // Saved because the memset wipes the caller's structure; `index` is passed by value and
    // survives it.
    const uint32_t type = b.type;
    std::memset(&b, 0, sizeof b);
    b.index = index;
    b.type = type;
    b.memory = V4L2_MEMORY_MMAP;
    // The offset the program hands back to mmap(), where mmapEmulated() divides it by the stride
    // again. Buffer 2 at 1920x1080 has 2 * 4149248 = 8298496.
    b.m.offset = uint32_t(h.stride * index);
    b.length = h.length;
    b.field = V4L2_FIELD_NONE;
    b.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE;
    if (buf.mapped)
        b.flags |= V4L2_BUF_FLAG_MAPPED;
    if (buf.state == BufferState::Queued)
        b.flags |= V4L2_BUF_FLAG_QUEUED;
    if (buf.state == BufferState::Done)
        b.flags |= V4L2_BUF_FLAG_DONE;
    b.bytesused = buf.bytesUsed;
    b.sequence = buf.sequence;
    b.timestamp.tv_sec = buf.timestampNs / 1000000000;
    b.timestamp.tv_usec = (buf.timestampNs % 1000000000) / 1000;
}

// --- the video node's ioctls ------------------------------------------------------------

void copyName(char *dst, size_t size, const char *src)
{
    // Clears the whole field and copies at most size - 1 characters, so a long name is cut but
    // still terminated, and nothing of the caller's old content remains behind a short one.
    std::memset(dst, 0, size);
    std::strncpy(dst, src, size - 1);
}

int queryCap(const Handle &h, v4l2_capability *cap)
{
    const SharedCamera &cam = cameraOf(h);
    std::memset(cap, 0, sizeof *cap);
    copyName(reinterpret_cast<char *>(cap->driver), sizeof cap->driver, "uvcvideo");
    copyName(reinterpret_cast<char *>(cap->card), sizeof cap->card, cam.card);
    copyName(reinterpret_cast<char *>(cap->bus_info), sizeof cap->bus_info, cam.busInfo);
    cap->version = (6u << 16) | (1u << 8); // the kernel's version, as v4l2 reports it
    const uint32_t video = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    const uint32_t meta = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    // device_caps describes the node that was opened, while capabilities is the union over both
    // nodes and therefore the same on each.
    cap->device_caps = h.meta ? meta : video;
    cap->capabilities = video | meta | V4L2_CAP_DEVICE_CAPS;
    return 0;
}

// Returns 0 or an errno, like videoIoctl(). The node can be identified and has one fixed format,
// which setting and trying a format simply report back, but it gives no buffers.
int metaIoctl(Handle &h, unsigned long request, void *arg)
{
    switch (request) {
    case VIDIOC_QUERYCAP:
        return queryCap(h, static_cast<v4l2_capability *>(arg));
    case VIDIOC_ENUM_FMT: {
        auto *f = static_cast<v4l2_fmtdesc *>(arg);
        if (f->type != V4L2_BUF_TYPE_META_CAPTURE || f->index != 0)
            return EINVAL;
        const uint32_t type = f->type;
        std::memset(f, 0, sizeof *f);
        f->type = type;
        f->pixelformat = V4L2_META_FMT_UVC;
        copyName(reinterpret_cast<char *>(f->description), sizeof f->description, "UVC Payload Header Metadata");
        return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: {
        auto *f = static_cast<v4l2_format *>(arg);
        if (f->type != V4L2_BUF_TYPE_META_CAPTURE)
            return EINVAL;
        std::memset(&f->fmt.meta, 0, sizeof f->fmt.meta);
        f->fmt.meta.dataformat = V4L2_META_FMT_UVC;
        f->fmt.meta.buffersize = 10 * 1024;
        return 0;
    }
    case VIDIOC_REQBUFS:
        // The metadata stream itself is not emulated.
        return EINVAL;
    default:
        return ENOTTY;
    }
}

// QUERYCTRL and QUERY_EXT_CTRL: the same description in two layouts.
template <typename Query>
int queryControl(const Handle &h, Query &q)
{
    // The id has to be read before the memset below. The answer carries the control's real id
    // without the NEXT flags, which the program combines with them again to ask for the following
    // control.
    const int index = queriedControl(h, q.id);
    if (index < 0)
        return EINVAL;
    const Control &c = kControls[index];
    std::memset(&q, 0, sizeof q);
    q.id = c.id;
    q.type = c.type;
    copyName(reinterpret_cast<char *>(q.name), sizeof q.name, c.name);
    q.minimum = c.minimum;
    q.maximum = c.maximum;
    // The step is signed 32-bit in one structure and unsigned 64-bit in the other, hence the cast
    // to the field's own type.
    q.step = decltype(q.step)(c.step);
    q.default_value = c.defaultValue;
    q.flags = controlFlags(h, c);
    if constexpr (std::is_same_v<Query, v4l2_query_ext_ctrl>) {
        q.elem_size = 4;
        q.elems = 1;
    }
    return 0;
}

// Returns 0 with at least one index in h.done, or an errno. The lock is held on entry and return
// but given up during the wait, so another thread can queue a buffer or stop the stream; each pass
// therefore checks everything again.
int waitForFrame(Handle &h, std::unique_lock<std::mutex> &lock)
{
    while (true) {
        if (unplugged(h))
            return ENODEV;
        if (!h.streaming)
            return EINVAL;
        advance(h);
        if (!h.done.empty())
            return 0;
        if (h.nonBlocking)
            return EAGAIN;
        // No buffer queued: wait for a QBUF or a STREAMOFF (and look for a pull-out).
        const int64_t until = h.queued.empty() ? nowNs() + 50000000 : std::min(h.nextArrivalNs, nowNs() + 50000000);
        // At most 50 ms at a time. A pull-out is written to shared memory by another process,
        // which cannot notify this condition variable, so it has to be looked for.
        h.wake.wait_for(lock, std::chrono::nanoseconds(std::max<int64_t>(0, until - nowNs())));
    }
}

// Runs with h.mutex held and returns 0 or a positive errno; `lock` is passed along only for DQBUF
// to wait with. Requests that change the format, rate or buffers first take the streaming rights,
// and the buffer and stream requests demand them. Queries and control writes need no rights, so a
// second program can use them while another one streams.
int videoIoctl(Handle &h, std::unique_lock<std::mutex> &lock, unsigned long request, void *arg)
{
    SharedCamera &cam = cameraOf(h);
    switch (request) {
    case VIDIOC_QUERYCAP:
        return queryCap(h, static_cast<v4l2_capability *>(arg));

    case VIDIOC_ENUM_FMT: {
        auto *f = static_cast<v4l2_fmtdesc *>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= uint32_t(kFormatCount))
            return EINVAL;
        const uint32_t index = f->index, type = f->type;
        std::memset(f, 0, sizeof *f);
        f->index = index;
        f->type = type;
        f->pixelformat = kFormats[index];
        const bool mjpeg = kFormats[index] == V4L2_PIX_FMT_MJPEG;
        f->flags = mjpeg ? V4L2_FMT_FLAG_COMPRESSED : 0;
        copyName(reinterpret_cast<char *>(f->description), sizeof f->description,
                 mjpeg ? "Motion-JPEG" : "YUYV 4:2:2");
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto *s = static_cast<v4l2_frmsizeenum *>(arg);
        uint32_t n = 0;
        for (const Mode &m : kModes) {
            if (m.fourcc != s->pixel_format)
                continue;
            // The index counts only modes of the requested format: MJPEG index 1 is 1280x720, and
            // index 3 ends the list with EINVAL.
            if (n++ == s->index) {
                s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                s->discrete.width = m.width;
                s->discrete.height = m.height;
                return 0;
            }
        }
        return EINVAL;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto *iv = static_cast<v4l2_frmivalenum *>(arg);
        for (const Mode &m : kModes) {
            if (m.fourcc != iv->pixel_format || m.width != iv->width || m.height != iv->height)
                continue;
            if (iv->index >= uint32_t(intervalCount(m)))
                return EINVAL;
            iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            iv->discrete.numerator = m.intervals[iv->index].numerator;
            iv->discrete.denominator = m.intervals[iv->index].denominator;
            return 0;
        }
        return EINVAL;
    }
    case VIDIOC_G_FMT: {
        auto *f = static_cast<v4l2_format *>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        fillPixFormat(modeAt(cam.mode.load()), f->fmt.pix);
        return 0;
    }
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
        auto *f = static_cast<v4l2_format *>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        // An unsupported request is adjusted and not refused. The chosen format is written back
        // below, and the program has to read it from there.
        const uint32_t mode = nearestMode(f->fmt.pix.pixelformat, f->fmt.pix.width, f->fmt.pix.height);
        if (request == VIDIOC_S_FMT) {
            if (const int error = acquirePrivileges(h))
                return error;
            // The slots were sized for the old format, so the program must free them with REQBUFS
            // count 0 first.
            if (h.count > 0)
                return EBUSY;
            cam.mode.store(mode);
            cam.intervalIndex.store(0); // a new format starts at its default (fastest) rate
        }
        fillPixFormat(kModes[mode], f->fmt.pix);
        return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto *p = static_cast<v4l2_streamparm *>(arg);
        if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        const Mode &m = modeAt(cam.mode.load());
        if (request == VIDIOC_S_PARM) {
            if (const int error = acquirePrivileges(h))
                return error;
            if (h.streaming)
                return EBUSY;
            const v4l2_fract want = p->parm.capture.timeperframe;
            // A zero denominator asks for no particular rate; 0 seconds is then nearest to the
            // shortest interval. At MJPEG 640x480 a request for 1/25 gives 1/30, and one for 1/10
            // gives 1/15.
            const double wanted = want.denominator ? double(want.numerator) / want.denominator : 0.0;
            int best = 0;
            for (int i = 1; i < intervalCount(m); ++i) {
                const double a = double(m.intervals[i].numerator) / m.intervals[i].denominator;
                const double b = double(m.intervals[best].numerator) / m.intervals[best].denominator;
                if (std::abs(a - wanted) < std::abs(b - wanted))
                    best = i;
            }
            cam.intervalIndex.store(uint32_t(best));
        }
        // Keeps the index inside this mode's list. Each mode has at least one interval, so the
        // count minus 1 does not go below 0.
        const Interval &iv = m.intervals[std::min<uint32_t>(cam.intervalIndex.load(), uint32_t(intervalCount(m) - 1))];
        std::memset(&p->parm, 0, sizeof p->parm);
        p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        p->parm.capture.timeperframe.numerator = iv.numerator;
        p->parm.capture.timeperframe.denominator = iv.denominator;
        return 0;
    }
    case VIDIOC_ENUMINPUT: {
        auto *in = static_cast<v4l2_input *>(arg);
        if (in->index != 0)
            return EINVAL;
        std::memset(in, 0, sizeof *in);
        copyName(reinterpret_cast<char *>(in->name), sizeof in->name, "Camera 1");
        in->type = V4L2_INPUT_TYPE_CAMERA;
        return 0;
    }
    case VIDIOC_G_INPUT:
        *static_cast<int *>(arg) = 0;
        return 0;
    case VIDIOC_S_INPUT:
        return *static_cast<int *>(arg) == 0 ? 0 : EINVAL;
    case VIDIOC_G_PRIORITY:
        *static_cast<uint32_t *>(arg) = V4L2_PRIORITY_DEFAULT;
        return 0;
    case VIDIOC_S_PRIORITY:
        return 0;

    case VIDIOC_G_SELECTION: {
        auto *s = static_cast<v4l2_selection *>(arg);
        if (s->type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
            (s->target != V4L2_SEL_TGT_CROP_DEFAULT && s->target != V4L2_SEL_TGT_CROP_BOUNDS))
            return EINVAL;
        const Mode &m = modeAt(cam.mode.load());
        s->r = {0, 0, m.width, m.height};
        return 0;
    }
    case VIDIOC_CROPCAP: {
        auto *c = static_cast<v4l2_cropcap *>(arg);
        if (c->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        const Mode &m = modeAt(cam.mode.load());
        c->bounds = {0, 0, m.width, m.height};
        c->defrect = c->bounds;
        c->pixelaspect = {1, 1};
        return 0;
    }

    case VIDIOC_QUERYCTRL:
        return queryControl(h, *static_cast<v4l2_queryctrl *>(arg));
    case VIDIOC_QUERY_EXT_CTRL:
        return queryControl(h, *static_cast<v4l2_query_ext_ctrl *>(arg));
    case VIDIOC_QUERYMENU: {
        auto *m = static_cast<v4l2_querymenu *>(arg);
        const int index = controlIndex(m->id);
        // The index limit comes before the access to menu[]. "Exposure, Auto" answers EINVAL for 0
        // and 2, so a program listing the items must go on past a refused index.
        if (!offered(h, index) || kControls[index].type != V4L2_CTRL_TYPE_MENU || m->index > 3 ||
            !kControls[index].menu[m->index])
            return EINVAL;
        copyName(reinterpret_cast<char *>(m->name), sizeof m->name, kControls[index].menu[m->index]);
        return 0;
    }
    case VIDIOC_G_CTRL: {
        auto *c = static_cast<v4l2_control *>(arg);
        const int index = controlIndex(c->id);
        if (!offered(h, index))
            return EINVAL;
        c->value = cam.controlValue[index].load();
        return 0;
    }
    case VIDIOC_S_CTRL: {
        auto *c = static_cast<v4l2_control *>(arg);
        const int index = controlIndex(c->id);
        if (!offered(h, index))
            return EINVAL;
        int32_t value = 0;
        if (const int error = checkedValue(h, index, c->value, &value))
            return error;
        writeControl(h, index, value);
        // Hands back the value really set: 8 for focus returns as 10.
        c->value = value;
        return 0;
    }
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
    case VIDIOC_TRY_EXT_CTRLS:
        return extControls(h, static_cast<v4l2_ext_controls *>(arg), request);

    case VIDIOC_SUBSCRIBE_EVENT:
        // Control events are accepted (none is ever sent); nothing else is offered.
        return static_cast<v4l2_event_subscription *>(arg)->type == V4L2_EVENT_CTRL ? 0 : EINVAL;
    case VIDIOC_UNSUBSCRIBE_EVENT:
        return 0;
    case VIDIOC_DQEVENT:
        return ENOENT;

    case VIDIOC_REQBUFS: {
        auto *r = static_cast<v4l2_requestbuffers *>(arg);
        if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_MMAP)
            return EINVAL;
        if (const int error = acquirePrivileges(h))
            return error;
        // Stopping comes first: it ends a DQBUF waiting in another thread and takes back the
        // buffers that are freed next.
        stopStreaming(h);
        freeBuffers(h);
        r->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS;
        std::memset(r->reserved, 0, sizeof r->reserved);
        if (r->count == 0) {
            // Count 0 is how a program gives the camera up without closing it; another handle can
            // then take the rights.
            dismissPrivileges(h);
            return 0;
        }
        if (const int error = allocateBuffers(h, std::min(r->count, kMaxBuffers)))
            return error;
        r->count = h.count;
        return 0;
    }
    case VIDIOC_CREATE_BUFS: {
        auto *c = static_cast<v4l2_create_buffers *>(arg);
        if (c->format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || c->memory != V4L2_MEMORY_MMAP)
            return EINVAL;
        if (const int error = acquirePrivileges(h))
            return error;
        // The new buffers follow the existing ones, so the old count is the index of the first new
        // one.
        c->index = h.count;
        c->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS;
        if (c->count == 0)
            return 0;
        // All slots share one stride and mode, so buffers for another format cannot be added to
        // them.
        if (h.count > 0 && h.mode != cam.mode.load())
            return EINVAL;
        if (const int error = allocateBuffers(h, c->count))
            return error;
        // May be less than requested: with 30 buffers and 5 asked for, index is 30 and count 2.
        c->count = h.count - c->index;
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF: {
        auto *b = static_cast<v4l2_buffer *>(arg);
        if (!hasPrivileges(h))
            return EBUSY;
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (request == VIDIOC_DQBUF) {
            if (b->memory != V4L2_MEMORY_MMAP)
                return EINVAL;
            // On success h.done is not empty, which the front() below needs. The caller's index is
            // not checked for this request because it is an output.
            if (const int error = waitForFrame(h, lock))
                return error;
            const uint32_t index = h.done.front();
            h.done.pop_front();
            // Changed before describeBuffer(), so the flags handed out show the buffer as neither
            // queued nor done.
            h.buffers[index].state = BufferState::Dequeued;
            cam.framesDelivered.fetch_add(1);
            describeBuffer(h, index, *b);
            // Another filled buffer keeps the descriptor readable; otherwise it sleeps until the
            // next frame.
            rearm(h);
            return 0;
        }
        if (b->index >= h.count)
            return EINVAL;
        if (request == VIDIOC_QBUF) {
            // Refuses a buffer that is still queued or filled, as its index would otherwise stand
            // in the deques twice.
            if (b->memory != V4L2_MEMORY_MMAP || h.buffers[b->index].state != BufferState::Dequeued)
                return EINVAL;
            advance(h); // frames that came before this buffer was queued went elsewhere
            h.buffers[b->index].state = BufferState::Queued;
            h.queued.push_back(b->index);
            rearm(h);
            // A DQBUF that was waiting with nothing queued now works out its wait again from the
            // next arrival.
            h.wake.notify_all();
        }
        describeBuffer(h, b->index, *b);
        return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
        if (*static_cast<int *>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (!hasPrivileges(h))
            return EBUSY;
        if (request == VIDIOC_STREAMOFF) {
            stopStreaming(h);
            return 0;
        }
        if (h.count == 0)
            return EINVAL;
        // Starting twice succeeds without touching the clock or the sequence of the running
        // stream.
        if (h.streaming)
            return 0;
        const Mode &m = modeAt(h.mode);
        const Interval &iv = m.intervals[std::min<uint32_t>(cam.intervalIndex.load(), uint32_t(intervalCount(m) - 1))];
        // 1/30 s becomes 33333333 ns. The first frame is due one interval after the start.
        h.intervalNs = int64_t(iv.numerator) * 1000000000 / iv.denominator;
        h.nextArrivalNs = nowNs() + h.intervalNs;
        h.sequence = 0;
        h.streaming = true;
        mapFrames(h, m);
        cam.streaming.store(1);
        cam.streamStarts.fetch_add(1);
        rearm(h);
        return 0;
    }
    default:
        // EXPBUF, the standards, tuners, audio, DV timings...: not offered here.
        return ENOTTY;
    }
}

// Answers one request under the handle's lock, so calls from several threads take turns except
// while a DQBUF waits. The trace prints h.fd, the handle's own duplicate, which is not the number
// the program used.
int emulatedIoctl(Handle &h, unsigned long request, void *arg)
{
    std::unique_lock<std::mutex> lock(h.mutex);
    // A pulled-out device answers nothing but ENODEV.
    const int error = unplugged(h) ? ENODEV : h.meta ? metaIoctl(h, request, arg) : videoIoctl(h, lock, request, arg);
    // VIDORA_UVCEMU_TRACE=1: every request on an emulated node and its answer, on stderr.
    static const bool trace = getenv("VIDORA_UVCEMU_TRACE") != nullptr;
    if (trace)
        fprintf(stderr, "uvcemu: fd %d ioctl %c %u -> %s\n", h.fd, char(_IOC_TYPE(request)), unsigned(_IOC_NR(request)),
                error ? strerror(error) : "ok");
    return error;
}

// Returns a new descriptor, or -1 with errno set, as open() does. The timerfd is what the program
// gets; the Handle is found again through gHandles under that number.
int openEmulated(int camera, bool meta, int flags)
{
    SharedCamera &cam = state()->cameras[camera];
    if (!cam.present.load()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | ((flags & O_CLOEXEC) ? TFD_CLOEXEC : 0));
    if (fd < 0)
        return -1;
    // A second descriptor of the same timer, so that it can still be armed after the program has
    // closed the one it opened but kept a duplicate. Close-on-exec keeps it out of programs
    // started from here.
    const int own = int(syscall(SYS_fcntl, fd, F_DUPFD_CLOEXEC, 0));
    // A number beyond the table could not be recognised by the other wrappers, so the open fails
    // as if the process had too many files.
    if (fd >= kMaxFd || own < 0) {
        syscall(SYS_close, fd);
        if (own >= 0)
            syscall(SYS_close, own);
        errno = EMFILE;
        return -1;
    }
    auto *h = new Handle;
    h->fd = own;
    h->camera = camera;
    h->meta = meta;
    h->nonBlocking = (flags & O_NONBLOCK) != 0;
    h->generation = cam.generation.load();
    // The first handle of process 1234 gets (1234 << 32) | 1. The process id lets others see
    // whether the holder lives, and the serial tells apart handles of one process. The id is not
    // 0, which means no owner.
    h->id = (uint64_t(uint32_t(getpid())) << 32) | (gHandleSerial.fetch_add(1) + 1);
    // Comes last, because from here on other threads can find the handle.
    gHandles[fd].store(h, std::memory_order_release);
    return fd;
}

// Drops one reference (a descriptor, or a call in progress); the last one frees the handle.
void release(Handle *h)
{
    // fetch_sub() returns the count before the subtraction, so a value above 1 means others still
    // use the handle.
    if (h->references.fetch_sub(1) > 1)
        return;
    freeBuffers(*h);
    unmapFrames(*h);
    syscall(SYS_close, h->fd);
    delete h;
}

// Detaches a descriptor from its handle without closing it; the caller does that afterwards. The
// exchange hands the pointer to just one of two threads closing the same number, and the other
// finds null.
void closeEmulated(int fd)
{
    Handle *h = gHandles[fd].exchange(nullptr);
    if (!h)
        return;
    if (h->descriptors.fetch_sub(1) == 1) {
        // The last descriptor: the driver's release, which also wakes a dequeue that
        // another thread is waiting in.
        std::unique_lock<std::mutex> lock(h->mutex);
        if (hasPrivileges(*h)) {
            stopStreaming(*h);
            dismissPrivileges(*h);
        }
    }
    // After the block above, so the mutex is unlocked before the handle that contains it can be
    // deleted.
    release(h);
}

// A descriptor duplicated from an emulated one names the same open file: the same handle.
int duplicated(int from, int to)
{
    // A failed duplication passes through with its errno.
    if (to < 0)
        return to;
    Handle *h = handleOf(from);
    if (!h)
        return to;
    // The table has no entry for such a number, so the duplicate is closed and refused; otherwise
    // it would act as a bare timer.
    if (to >= kMaxFd) {
        syscall(SYS_close, to);
        errno = EMFILE;
        return -1;
    }
    // Both counts rise: one keeps the stream running until the last duplicate is closed, the other
    // keeps the memory.
    h->descriptors.fetch_add(1);
    h->references.fetch_add(1);
    gHandles[to].store(h, std::memory_order_release);
    return to;
}

// `handled` tells a failed open of an emulated node from a path that is not ours. In the first
// case the caller returns -1 with the errno set here; only in the second does it go on to the next
// library.
int openPath(const char *path, int flags, bool *handled)
{
    bool meta = false;
    const int camera = cameraOfPath(path, &meta);
    *handled = camera >= 0;
    return *handled ? openEmulated(camera, meta, flags) : -1;
}

mode_t modeArgument(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
}

} // namespace

// --- the interposed functions ------------------------------------------------------------

extern "C" {

// The dynamic linker can bind a program's calls to these functions only if they are exported, also
// when the library is built with hidden visibility.
#define UVCEMU_EXPORT __attribute__((visibility("default")))

UVCEMU_EXPORT int open(const char *path, int flags, ...)
{
    bool handled = false;
    const int fd = openPath(path, flags, &handled);
    if (handled)
        return fd;
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    return NEXT(OpenFn, "open")(path, flags, mode);
}

// A symbol of its own, called by programs built for 64-bit file offsets; without it their opens
// would pass the emulation by.
UVCEMU_EXPORT int open64(const char *path, int flags, ...)
{
    bool handled = false;
    const int fd = openPath(path, flags, &handled);
    if (handled)
        return fd;
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    return NEXT(OpenFn, "open64")(path, flags, mode);
}

// The C library's headers turn an open() without a mode into this call when fortification is on,
// so it has to be covered as well.
UVCEMU_EXPORT int __open_2(const char *path, int flags)
{
    bool handled = false;
    const int fd = openPath(path, flags, &handled);
    return handled ? fd : NEXT(Open2Fn, "__open_2")(path, flags);
}

UVCEMU_EXPORT int __open64_2(const char *path, int flags)
{
    bool handled = false;
    const int fd = openPath(path, flags, &handled);
    return handled ? fd : NEXT(Open2Fn, "__open64_2")(path, flags);
}

UVCEMU_EXPORT int openat(int dirfd, const char *path, int flags, ...)
{
    bool handled = false;
    // An absolute path makes dirfd irrelevant and can be compared with the node names. A relative
    // one is passed on without a look.
    const int fd = path[0] == '/' ? openPath(path, flags, &handled) : -1;
    if (handled)
        return fd;
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    return NEXT(OpenatFn, "openat")(dirfd, path, flags, mode);
}

UVCEMU_EXPORT int openat64(int dirfd, const char *path, int flags, ...)
{
    bool handled = false;
    const int fd = path[0] == '/' ? openPath(path, flags, &handled) : -1;
    if (handled)
        return fd;
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    return NEXT(OpenatFn, "openat64")(dirfd, path, flags, mode);
}

UVCEMU_EXPORT int __openat_2(int dirfd, const char *path, int flags)
{
    bool handled = false;
    const int fd = path[0] == '/' ? openPath(path, flags, &handled) : -1;
    return handled ? fd : NEXT(Openat2Fn, "__openat_2")(dirfd, path, flags);
}

UVCEMU_EXPORT int __openat64_2(int dirfd, const char *path, int flags)
{
    bool handled = false;
    const int fd = path[0] == '/' ? openPath(path, flags, &handled) : -1;
    return handled ? fd : NEXT(Openat2Fn, "__openat64_2")(dirfd, path, flags);
}

UVCEMU_EXPORT int close(int fd)
{
    // The table entry goes before the number is closed. In the reverse order another thread could
    // be given the same number by the kernel and have its new file taken for the camera.
    if (handleOf(fd))
        closeEmulated(fd);
    return NEXT(CloseFn, "close")(fd);
}

UVCEMU_EXPORT int dup(int fd)
{
    return duplicated(fd, NEXT(DupFn, "dup")(fd));
}

UVCEMU_EXPORT int dup2(int fd, int to)
{
    // dup2() closes `to` inside the kernel without calling our close(), so a handle standing there
    // has to be let go here.
    if (fd != to && handleOf(to))
        closeEmulated(to);
    return duplicated(fd, NEXT(Dup2Fn, "dup2")(fd, to));
}

UVCEMU_EXPORT int dup3(int fd, int to, int flags)
{
    if (fd != to && handleOf(to))
        closeEmulated(to);
    return duplicated(fd, NEXT(Dup3Fn, "dup3")(fd, to, flags));
}

UVCEMU_EXPORT int fcntl(int fd, int command, ...)
{
    va_list ap;
    va_start(ap, command);
    // Read as a long whatever the command and passed on; commands without an argument ignore it.
    const long arg = va_arg(ap, long);
    va_end(ap);
    const int result = NEXT(FcntlFn, "fcntl")(fd, command, arg);
    // Only these commands create a descriptor, which must be entered in the table like one from
    // dup().
    if (command == F_DUPFD || command == F_DUPFD_CLOEXEC)
        return duplicated(fd, result);
    return result;
}

UVCEMU_EXPORT int ioctl(int fd, unsigned long request, ...)
{
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (Handle *h = handleOf(fd)) {
        h->references.fetch_add(1); // a close in another thread frees it after this call
        const int error = emulatedIoctl(*h, request, arg);
        release(h);
        // errno is set after release(), whose system calls could change it.
        if (error) {
            errno = error;
            return -1;
        }
        return 0;
    }
    return NEXT(IoctlFn, "ioctl")(fd, request, arg);
}

namespace {
// Maps one buffer by the offset that QUERYBUF reported: a multiple of the stride, below the buffer
// count, and no longer than a slot. The mapping is made on the memfd in place of the timerfd, so
// the program sees the very memory that fillBuffer() writes. Only shared mappings are accepted, as
// a private one need not show later frames.
void *mmapEmulated(Handle &h, void *addr, size_t length, int prot, int flags, off_t offset)
{
    std::unique_lock<std::mutex> lock(h.mutex);
    int error = 0;
    if (unplugged(h))
        error = ENODEV;
    else if (!(flags & MAP_SHARED) || h.meta || h.count == 0 || h.stride == 0 || offset < 0 ||
             size_t(offset) % h.stride != 0 || size_t(offset) / h.stride >= h.count || length > h.stride)
        error = EINVAL;
    if (error) {
        errno = error;
        return MAP_FAILED;
    }
    void *map = NEXT(MmapFn, "mmap")(addr, length, prot, flags, h.memfd, offset);
    if (map != MAP_FAILED)
        h.buffers[size_t(offset) / h.stride].mapped = true;
    return map;
}
} // namespace

UVCEMU_EXPORT void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    // Anonymous mappings usually come with fd -1, for which handleOf() returns null, so they go
    // straight on.
    if (Handle *h = handleOf(fd))
        return mmapEmulated(*h, addr, length, prot, flags, offset);
    return NEXT(MmapFn, "mmap")(addr, length, prot, flags, fd, offset);
}

UVCEMU_EXPORT void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    if (Handle *h = handleOf(fd))
        return mmapEmulated(*h, addr, length, prot, flags, offset);
    return NEXT(MmapFn, "mmap64")(addr, length, prot, flags, fd, offset);
}

// The driver has no read() or write(): EINVAL, as V4L2 answers a node without them.
UVCEMU_EXPORT ssize_t read(int fd, void *buffer, size_t count)
{
    // Refusing the read also protects poll(): reading a timerfd consumes its expiry, and a waiting
    // frame would no longer make the descriptor readable.
    if (Handle *h = handleOf(fd)) {
        errno = unplugged(*h) ? ENODEV : EINVAL;
        return -1;
    }
    return NEXT(ReadFn, "read")(fd, buffer, count);
}

UVCEMU_EXPORT ssize_t write(int fd, const void *buffer, size_t count)
{
    // Answered here as well, so that the program gets the camera's errors and not those of a
    // timerfd.
    if (Handle *h = handleOf(fd)) {
        errno = unplugged(*h) ? ENODEV : EINVAL;
        return -1;
    }
    return NEXT(WriteFn, "write")(fd, buffer, count);
}

} // extern "C"
