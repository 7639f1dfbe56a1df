// uvc-emulator: one or more emulated UVC webcams for tests, on a machine without a camera.
//
//   uvc-emulator serve [--cameras N] [--no-zoom K]... [--frames DIR] [--control PATH]
//       Sets the cameras up (--no-zoom K: camera K without zoom_absolute) and prints the
//       environment a program needs to see them
//       (NAME=VALUE lines), then "ready"; runs until the "quit" command, SIGTERM or SIGINT.
//   uvc-emulator run [same options] -- COMMAND [ARGS...]
//       The same, with COMMAND started in that environment; ends with COMMAND's status.
//   uvc-emulator ctl SOCKET COMMAND [WORDS...]
//       Sends one command to a running emulator's control socket and prints the answer
//       (status 1 when it begins with "error").
//
// Commands on the control socket (one line each, cameras numbered from 1):
//   unplug N        pulled out: its handles answer ENODEV, its nodes and USB device leave udev
//   plug N          plugged in again (controls back to their defaults)
//   hold N          another program opens the camera and streams from it (EBUSY for others)
//   release N       that program ends
//   status N        node, present, owner pid, streaming, format, size, fps, frames delivered
//                   and dropped, stream starts
//   controls N      every control's current value and how often it was written
//   control-log N   the writes (S_CTRL, S_EXT_CTRLS) in order, the last 256
//   quit
//
// Each camera is a USB device on bus 1 port N+1 (camera 1: vendor 0x046d, product 0x082d,
// "HD Pro Webcam C920" with a serial number; the others: 0x0c45:0x6366, "USB 2.0 Camera",
// none) with a UVC interface and two video4linux nodes (/dev/video<2N-2> for video and the next
// for metadata), made with umockdev; the nodes themselves are served by the preload
// library (uvc_preload.cpp) through the state file the processes share.

// umockdev's header first: its GLib headers must not meet other keyword macros.
#include <umockdev.h>

#include "uvc_model.h"

#include <cstdio>
#include <jpeglib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace uvcemu;

namespace {

// Camera 1 is a common branded webcam with a serial number; the others are generic ones
// without (USB identified by their port), as two cameras of one model with serial
// numbers cannot be told apart by their capture devices.
struct Identity
{
    // vendorName and productName become the USB device's manufacturer and product strings.
    // vendorKey and model go into ID_VENDOR and ID_MODEL and form the start of ID_SERIAL.
    const char *vendorId, *productId, *vendorName, *productName, *vendorKey, *model; // keys as udev writes them
    // True adds a serial attribute to the USB device, ID_SERIAL_SHORT to its nodes and a suffix to
    // their ID_SERIAL.
    bool serial;
};
constexpr Identity kBranded{"046d", "082d", "Logitech", "HD Pro Webcam C920", "046d", "HD_Pro_Webcam_C920", true};
constexpr Identity kGeneric{"0c45", "6366", "Sonix Technology Co., Ltd.", "USB 2.0 Camera",
                            "Sonix_Technology_Co.__Ltd.", "USB_2.0_Camera", false};
// Takes the index counted from 0, so index 0 is the camera the control socket calls 1.
const Identity &identity(int camera) { return camera == 0 ? kBranded : kGeneric; }

// For failures during setup and bad options. It ends the process with status 2, the same status
// usage() gives.
[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "uvc-emulator: %s\n", message.c_str());
    std::exit(2);
}

// The attribute makes the compiler check the arguments against the format string. A result longer
// than 1023 characters is cut, so long answers such as those of controls() are built from several
// calls.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    char buffer[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, ap);
    va_end(ap);
    return buffer;
}

// --- the pre-encoded MJPEG frames -------------------------------------------------------

std::vector<uint8_t> encodeJpeg(uint32_t w, uint32_t h, uint32_t k)
{
    // In 4:2:2 the chroma planes have half the width and the full height. A 640x480 picture has
    // 307200 luma bytes and 153600 bytes in each chroma plane.
    std::vector<uint8_t> y(size_t(w) * h), cb(size_t(w) * h / 2), cr(size_t(w) * h / 2);
    renderPlanar422(w, h, k, y.data(), cb.data(), cr.data());

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates and grows this buffer itself and reports it through out and outSize. The
    // caller owns it and must free it.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    // Needs in_color_space to be set already, and resets the sampling factors and raw_data_in. The
    // settings below must therefore stay after this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    // The planes are handed over already subsampled, so libjpeg skips its own colour conversion
    // and downsampling. The sampling factors must then describe exactly what renderPlanar422 was
    // asked to fill.
    cinfo.raw_data_in = TRUE;
    cinfo.dct_method = JDCT_IFAST;
    // 4:2:2, as UVC webcams send MJPEG.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[2].h_samp_factor = 1;
    cinfo.comp_info[1].v_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW yRows[DCTSIZE], cbRows[DCTSIZE], crRows[DCTSIZE];
    JSAMPARRAY planes[3] = {yRows, cbRows, crRows};
    // With a vertical factor of 1 for all three components, one row of JPEG blocks is 8 picture
    // lines, and jpeg_write_raw_data takes a whole such row at a time.
    for (uint32_t row = 0; row < h; row += DCTSIZE) {
        for (uint32_t i = 0; i < DCTSIZE; ++i) {
            const uint32_t r = std::min(row + i, h - 1);
            yRows[i] = y.data() + size_t(r) * w;
            cbRows[i] = cb.data() + size_t(r) * w / 2;
            crRows[i] = cr.data() + size_t(r) * w / 2;
        }
        jpeg_write_raw_data(&cinfo, planes, DCTSIZE);
    }
    jpeg_finish_compress(&cinfo);
    // Copied before the buffer is freed. outSize has its final value only after
    // jpeg_finish_compress.
    std::vector<uint8_t> jpeg(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return jpeg;
}

// Judges a store by its header alone: the magic and the number of pictures must match. A missing
// file or one shorter than the header counts as not valid and is written anew.
bool storeIsValid(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    FrameStoreHeader header{};
    const bool ok = std::fread(&header, sizeof header, 1, f) == 1 && header.magic == kStateMagic &&
                    header.count == uint32_t(kPictureCycle);
    std::fclose(f);
    return ok;
}

// A store is the header followed by the JPEG pictures back to back. Offsets count from the start
// of the file, so picture 0 begins at sizeof header and picture 1 at sizeof header + size[0].
void writeStore(const std::string &dir, uint32_t w, uint32_t h)
{
    const std::string path = format("%s/%ux%u.mjpeg", dir.c_str(), w, h);
    // Encoding a whole cycle is slow, so a store from an earlier run with the same --frames
    // directory is used again.
    if (storeIsValid(path))
        return;
    FrameStoreHeader header{};
    header.magic = kStateMagic;
    header.count = kPictureCycle;
    std::vector<std::vector<uint8_t>> frames;
    uint64_t offset = sizeof header;
    for (uint32_t k = 0; k < uint32_t(kPictureCycle); ++k) {
        frames.push_back(encodeJpeg(w, h, k));
        header.offset[k] = offset;
        header.size[k] = uint32_t(frames.back().size());
        offset += frames.back().size();
    }
    // Written under another name and renamed at the end, so that the final name does not show a
    // half-written store. A run stopped midway leaves the .part file, which storeIsValid is not
    // asked about.
    const std::string partial = path + ".part";
    FILE *f = std::fopen(partial.c_str(), "wb");
    if (!f)
        die("cannot write " + partial + ": " + std::strerror(errno));
    std::fwrite(&header, sizeof header, 1, f);
    for (const auto &frame : frames)
        std::fwrite(frame.data(), 1, frame.size(), f);
    if (std::fclose(f) != 0 || std::rename(partial.c_str(), path.c_str()) != 0)
        die("cannot write " + path);
}

// Encodes the MJPEG modes in parallel, one thread and one file per mode. It returns after all
// threads have ended, which is why they may hold dir by reference.
void writeStores(const std::string &dir)
{
    std::vector<std::thread> workers;
    for (const Mode &m : kModes)
        if (m.fourcc == V4L2_PIX_FMT_MJPEG)
            workers.emplace_back([&dir, m] { writeStore(dir, m.width, m.height); });
    for (std::thread &t : workers)
        t.join();
}

// --- the emulator -------------------------------------------------------------------------

struct Options
{
    int cameras = 1;
    // Camera numbers from 1, as typed on the command line. A number that matches no camera has no
    // effect.
    std::vector<int> noZoom;
    // Left empty, frames and control get places inside the testbed's directory.
    std::string frames;
    std::string control;
    // COMMAND and its arguments, the words after "--". Needed by run; serve does not use it.
    std::vector<std::string> command;
};

// The device paths umockdev returned when the camera was plugged in. unplug() needs them to
// announce and remove the same devices.
struct CameraPaths
{
    std::string usb, interface, video, meta;
};

// Owns the testbed, the shared state file and the holding programs. The control commands change
// the shared state and the emulated devices together, so that what a program sees through its
// handles agrees with what udev reports.
class Emulator
{
public:
    // The order matters: the testbed comes first because the default paths lie in its directory,
    // and the state must be mapped before plug() writes to it. The frame stores are complete
    // before any camera appears.
    explicit Emulator(const Options &options) : options_(options)
    {
        bed_ = umockdev_testbed_new();
        root_ = umockdev_testbed_get_root_dir(bed_);
        statePath_ = root_ + "/uvcemu-state";
        control_ = options.control.empty() ? root_ + "/uvcemu-control" : options.control;
        frameDir_ = options.frames.empty() ? root_ + "/uvcemu-frames" : options.frames;
        mkdir(frameDir_.c_str(), 0755);
        writeStores(frameDir_);
        createState();
        paths_.resize(size_t(options.cameras));
        holders_.assign(size_t(options.cameras), 0);
        for (int i = 0; i < options.cameras; ++i)
            plug(i);
    }

    ~Emulator()
    {
        // Holding programs use the state file and the testbed, so they are ended first.
        for (int i = 0; i < options_.cameras; ++i)
            endHolder(i);
        if (state_)
            munmap(state_, sizeof(SharedState));
        // The control socket may lie outside the testbed's directory and has to be removed by
        // name.
        unlink(control_.c_str());
        g_object_unref(bed_); // removes the testbed's directory
    }

    // What a program needs in its environment to see the cameras.
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        // Ours first, then umockdev's (already in this process's LD_PRELOAD, with
        // whatever was there before it).
        const char *existing = getenv("LD_PRELOAD");
        // The dynamic loader takes a function from the first library in the list that defines it,
        // so the order decides which library sees a call first. The list is separated by spaces.
        const std::string preload =
            selfDirectory() + "/libvidora_uvc_preload.so" + (existing && *existing ? " " + std::string(existing) : "");
        // Used in three places: printed by serve, and set in the child process for COMMAND and for
        // a holding program.
        return {{"UMOCKDEV_DIR", root_},
                {"LD_PRELOAD", preload},
                {"VIDORA_UVCEMU_STATE", statePath_},
                {"VIDORA_UVCEMU_CONTROL", control_}};
    }

    const std::string &controlPath() const { return control_; }

    std::string command(const std::string &line);
    void reapHolders();

private:
    // The preload library and the holding program are looked for beside this executable, wherever
    // it was started from. A path /a/b/uvc-emulator gives /a/b.
    static std::string selfDirectory()
    {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0)
            die("cannot find the emulator's own path");
        // readlink does not end the text with a null byte, hence the byte kept free in the call
        // above.
        path[n] = '\0';
        std::string dir(path);
        return dir.substr(0, dir.rfind('/'));
    }

    void createState()
    {
        const int fd = open(statePath_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The file is emptied on opening and then extended, and the extended part reads as zeros.
        // Fields not set below, such as the counters, therefore start at 0.
        if (fd < 0 || ftruncate(fd, sizeof(SharedState)) != 0)
            die("cannot create the state file " + statePath_);
        void *map = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The mapping stays valid without the descriptor.
        close(fd);
        if (map == MAP_FAILED)
            die("cannot map the state file");
        state_ = static_cast<SharedState *>(map);
        std::snprintf(state_->frameDir, sizeof state_->frameDir, "%s", frameDir_.c_str());
        state_->cameraCount = uint32_t(options_.cameras);
        for (int i = 0; i < options_.cameras; ++i) {
            SharedCamera &cam = state_->cameras[i];
            // Two nodes per camera: index 0 has video0 and video1, index 1 has video2 and video3.
            // plug() must use the same numbers.
            std::snprintf(cam.node, sizeof cam.node, "/dev/video%d", 2 * i);
            std::snprintf(cam.metaNode, sizeof cam.metaNode, "/dev/video%d", 2 * i + 1);
            std::snprintf(cam.card, sizeof cam.card, "%s", identity(i).productName);
            // The port here must be the one plug() uses, i + 2, so that the driver's bus
            // information and the USB device name the same place.
            std::snprintf(cam.busInfo, sizeof cam.busInfo, "usb-0000:00:14.0-%d", i + 2);
            // The option counts cameras from 1, hence i + 1. The flag is set once and survives
            // unplugging.
            cam.hasZoom = std::find(options_.noZoom.begin(), options_.noZoom.end(), i + 1) == options_.noZoom.end();
        }
        // Stored last and with release order: a process that reads the magic with acquire order
        // and finds it also sees all the fields written above.
        __atomic_store_n(&state_->magic, kStateMagic, __ATOMIC_RELEASE);
    }

    // Both lists are flat, name then value in turn, so they need an even number of entries. An
    // empty parent puts the device at the top. Returns the path umockdev gave the device.
    std::string addDevice(const char *subsystem, const std::string &name, const std::string &parent,
                          const std::vector<std::string> &attributes, const std::vector<std::string> &properties)
    {
        std::vector<const gchar *> attrs, props;
        for (const std::string &a : attributes)
            attrs.push_back(a.c_str());
        for (const std::string &p : properties)
            props.push_back(p.c_str());
        // umockdev finds the end of each list by its null pointer. The other pointers refer to the
        // strings of the caller's vectors, which outlive the call.
        attrs.push_back(nullptr);
        props.push_back(nullptr);
        gchar *path = umockdev_testbed_add_devicev(bed_, subsystem, name.c_str(),
                                                   parent.empty() ? nullptr : parent.c_str(),
                                                   const_cast<gchar **>(attrs.data()),
                                                   const_cast<gchar **>(props.data()));
        if (!path)
            die("umockdev could not add " + name);
        std::string result(path);
        g_free(path);
        return result;
    }

    // Index 0 gives 5A1D0001. The same number comes back after each replug, so a program can
    // recognise the camera.
    static std::string serialOf(int camera) { return format("%08X", 0x5A1D0000u + uint32_t(camera + 1)); }

    // Adds one video4linux device below the USB interface and the file behind its node. It sends
    // no uevent; plug() does that once the device is complete.
    std::string addNode(const std::string &parent, int minor, bool meta, int camera)
    {
        const Identity &id = identity(camera);
        const std::string name = format("video%d", minor);
        const std::string node = "/dev/" + name;
        // These are the properties udev's own rules would have set. The metadata node has ":"
        // where the video node has ":capture:", which tells the two apart. ID_SERIAL of camera 1
        // becomes 046d_HD_Pro_Webcam_C920_5A1D0001, while a generic camera ends at the model.
        std::vector<std::string> properties{
            "DEVNAME", node, "MAJOR", "81", "MINOR", std::to_string(minor), "ID_V4L_VERSION", "2",
            "ID_V4L_CAPABILITIES", meta ? ":" : ":capture:", "ID_V4L_PRODUCT", id.productName, "ID_VENDOR_ID",
            id.vendorId, "ID_MODEL_ID", id.productId, "ID_VENDOR", id.vendorKey, "ID_MODEL", id.model, "ID_BUS", "usb",
            "ID_USB_INTERFACE_NUM", "00", "ID_PATH", format("pci-0000:00:14.0-usb-0:%d:1.0", camera + 2),
            "ID_SERIAL", format("%s_%s", id.vendorKey, id.model) + (id.serial ? "_" + serialOf(camera) : "")};
        if (id.serial)
            properties.insert(properties.end(), {"ID_SERIAL_SHORT", serialOf(camera)});
        const std::string path = addDevice("video4linux", "video4linux/" + name, parent,
                                           {"name", id.productName, "index", meta ? "1" : "0", "dev",
                                            format("81:%d", minor)},
                                           properties);
        // The node itself: a plain file the preload library of umockdev reports as a
        // character device (81:minor); our preload library answers its opens.
        const std::string file = root_ + node;
        // Fails when the directory is already there, which is the usual case after the first node.
        mkdir((root_ + "/dev").c_str(), 0755);
        // unplug() deletes this file, so plugging in again has to create it anew.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            close(fd);
        return path;
    }

    // Used by the constructor and by the plug command. The shared state is reset before the
    // devices are announced, so a program that reacts to the uevent finds the camera ready. The
    // frame, write and stream counters are left alone and run on across a replug.
    void plug(int i)
    {
        SharedCamera &cam = state_->cameras[i];
        CameraPaths &p = paths_[size_t(i)];
        // Index 0 sits on port 2, with device number 3.
        const int port = i + 2;
        const Identity &id = identity(i);
        // A freshly attached camera: nobody streams, controls and format at their defaults.
        cam.owner.store(0);
        cam.streaming.store(0);
        cam.mode.store(0);
        cam.intervalIndex.store(0);
        for (int c = 0; c < kControlCount; ++c)
            cam.controlValue[c].store(kControls[c].defaultValue);
        // Set after the defaults, so that a process seeing the camera present does not meet the
        // owner or control values from before.
        cam.present.store(1);

        std::vector<std::string> attributes{"idVendor", id.vendorId, "idProduct", id.productId, "bDeviceClass", "ef",
                                            "bDeviceSubClass", "02", "bDeviceProtocol", "01", "product",
                                            id.productName, "manufacturer", id.vendorName, "busnum", "1", "devnum",
                                            std::to_string(port + 1), "devpath", std::to_string(port), "speed", "480",
                                            "removable", "removable"};
        if (id.serial)
            attributes.insert(attributes.end(), {"serial", serialOf(i)});
        // Parents are added before children, since each child names its parent's path. TYPE is the
        // device class in decimal: ef/02/01 becomes 239/2/1.
        p.usb = addDevice("usb", format("pci0000:00/0000:00:14.0/usb1/1-%d", port), {}, attributes,
                          {"DEVTYPE", "usb_device", "BUSNUM", "001", "DEVNUM", format("%03d", port + 1), "TYPE",
                           "239/2/1", "ID_VENDOR_ID", id.vendorId, "ID_MODEL_ID", id.productId});
        // The uevent follows the device it speaks of, because a listener looks the device up as
        // soon as it hears of it.
        umockdev_testbed_uevent(bed_, p.usb.c_str(), "add");
        // The interface's class numbers appear twice, in hexadecimal as attributes and in decimal
        // in INTERFACE: 0e/01/00 becomes 14/1/0.
        p.interface = addDevice("usb", format("1-%d:1.0", port), p.usb,
                                {"bInterfaceClass", "0e", "bInterfaceSubClass", "01", "bInterfaceProtocol", "00",
                                 "bInterfaceNumber", "00", "bAlternateSetting", " 0", "interface", id.productName},
                                {"DEVTYPE", "usb_interface", "INTERFACE", "14/1/0", "DRIVER", "uvcvideo"});
        umockdev_testbed_uevent(bed_, p.interface.c_str(), "add");
        p.video = addNode(p.interface, 2 * i, false, i);
        umockdev_testbed_uevent(bed_, p.video.c_str(), "add");
        p.meta = addNode(p.interface, 2 * i + 1, true, i);
        umockdev_testbed_uevent(bed_, p.meta.c_str(), "add");
    }

    // Expects a camera that is plugged in; command() checks that. A holding program is not ended
    // from here: it notices the ENODEV and ends by itself.
    void unplug(int i)
    {
        SharedCamera &cam = state_->cameras[i];
        CameraPaths &p = paths_[size_t(i)];
        // The driver's disconnect: from now on every open handle answers ENODEV...
        cam.present.store(0);
        // plug() does not reset this count, so a value remembered before the unplugging still
        // differs after the camera is back.
        cam.generation.fetch_add(1);
        cam.streaming.store(0);
        // ...then the nodes and the USB device leave, children first, as the kernel
        // reports them.
        for (const std::string *path : {&p.meta, &p.video, &p.interface, &p.usb}) {
            // Sent while the device still exists in the testbed, as the uevent is built from its
            // entries there.
            umockdev_testbed_uevent(bed_, path->c_str(), "remove");
            umockdev_testbed_remove_device(bed_, path->c_str());
        }
        // The node names begin with /dev/, so adding the root in front gives the files addNode()
        // created.
        for (const char *node : {cam.node, cam.metaNode})
            unlink((root_ + node).c_str());
    }

    // Does nothing when the camera has no holding program. Otherwise it returns after that program
    // has ended, so a release is complete when it is answered.
    void endHolder(int i)
    {
        const pid_t pid = holders_[size_t(i)];
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        // A pid is kept here just as long as it has not been waited for. Clearing it at once keeps
        // a later kill from reaching an unrelated process that got the same number.
        holders_[size_t(i)] = 0;
    }

    // Starts this executable again as hold-device and waits until the shared state shows that it
    // streams. Returns the answer line for the control socket.
    std::string startHolder(int i)
    {
        if (holders_[size_t(i)] > 0)
            return "error camera " + std::to_string(i + 1) + " is already held";
        SharedCamera &cam = state_->cameras[i];
        const std::string self = selfDirectory() + "/uvc-emulator";
        const pid_t pid = fork();
        if (pid < 0)
            return "error fork failed";
        if (pid == 0) {
            // Set in the child alone. Without the preload libraries the new process would not
            // reach the emulated node.
            for (const auto &[name, value] : environment())
                setenv(name.c_str(), value.c_str(), 1);
            execl(self.c_str(), self.c_str(), "hold-device", cam.node, static_cast<char *>(nullptr));
            // Reached when execl fails. _exit leaves out the exit handlers and the stdio flushing
            // that belong to the parent.
            _exit(127);
        }
        // Recorded before the wait, so that release can end the program even when the wait below
        // runs out.
        holders_[size_t(i)] = pid;
        // Held once its handle has the streaming rights.
        for (int waited = 0; waited < 500; ++waited) {
            // The upper 32 bits of owner hold the pid. Both conditions are needed: the camera must
            // belong to this very process, and it must be streaming.
            if ((cam.owner.load() >> 32) == uint64_t(pid) && cam.streaming.load())
                return format("ok pid=%d", pid);
            int status = 0;
            // The program has already ended, for instance because another one has the camera. It
            // is reaped here and the place is free for the next hold.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                holders_[size_t(i)] = 0;
                return "error the holding program ended: it could not open the camera";
            }
            // 500 turns of 10 ms, about 5 seconds at most. The main loop answers no other command
            // in that time.
            usleep(10000);
        }
        return format("error the holding program (pid %d) did not get the camera", pid);
    }

    std::string status(int i) const
    {
        const SharedCamera &cam = state_->cameras[i];
        // Other processes write these indices, so they are brought into range before use: the mode
        // is capped at the last one and the interval is taken modulo 3.
        const Mode &m = kModes[std::min<uint32_t>(cam.mode.load(), uint32_t(kModeCount - 1))];
        const Interval &iv = m.intervals[cam.intervalIndex.load() % 3];
        const uint64_t owner = cam.owner.load();
        const char *fourcc = m.fourcc == V4L2_PIX_FMT_MJPEG ? "MJPG" : "YUYV";
        // The interval is seconds per frame, so its inverse is the rate: 1/30 prints fps=30. A
        // numerator of 0 prints 0 and avoids the division.
        return format("ok camera=%d node=%s present=%u owner=%s streaming=%u format=%s size=%ux%u fps=%g "
                      "delivered=%llu dropped=%llu starts=%llu",
                      i + 1, cam.node, cam.present.load(),
                      owner ? std::to_string(owner >> 32).c_str() : "none", cam.streaming.load(), fourcc, m.width,
                      m.height, iv.numerator ? double(iv.denominator) / iv.numerator : 0.0,
                      static_cast<unsigned long long>(cam.framesDelivered.load()),
                      static_cast<unsigned long long>(cam.framesDropped.load()),
                      static_cast<unsigned long long>(cam.streamStarts.load()));
    }

    // Each entry reads name=value/writes, so 120/3 is a control at 120 that was written three
    // times. Zoom is left out for a camera without it.
    std::string controls(int i) const
    {
        const SharedCamera &cam = state_->cameras[i];
        std::string answer = "ok";
        for (int c = 0; c < kControlCount; ++c) {
            if (kControls[c].id == V4L2_CID_ZOOM_ABSOLUTE && !cam.hasZoom)
                continue;
            char key[64];
            controlKey(kControls[c].name, key, sizeof key);
            answer += format(" %s=%d/%u", key, cam.controlValue[c].load(), cam.controlWrites[c].load());
        }
        return answer;
    }

    // controlLogCount counts all writes ever made and the array is a ring, so entry n lies at n
    // modulo the size.
    std::string controlLog(int i) const
    {
        const SharedCamera &cam = state_->cameras[i];
        const uint32_t count = cam.controlLogCount.load();
        // With a ring of 256 and 300 writes, first is 44. The loop then reads slots 44 to 255 and
        // goes on with 0 to 43, oldest first.
        const uint32_t first = count > uint32_t(kControlLogSize) ? count - kControlLogSize : 0;
        std::string answer = "ok";
        for (uint32_t n = first; n < count; ++n) {
            const ControlWrite &w = cam.controlLog[n % kControlLogSize];
            const int index = controlIndex(w.id.load());
            // Stays "?" when the written id belongs to no control in kControls, so such writes
            // still show in the log.
            char key[64] = "?";
            if (index >= 0)
                controlKey(kControls[index].name, key, sizeof key);
            answer += format(" %s=%d", key, w.value.load());
        }
        return answer;
    }

    friend class Server;
    Options options_;
    UMockdevTestbed *bed_ = nullptr;
    std::string root_, statePath_, control_, frameDir_;
    // Mapped shared: what is stored here is seen at once by the processes that map the same file.
    SharedState *state_ = nullptr;
    std::vector<CameraPaths> paths_;
    // One entry per camera, 0 when no program holds it.
    std::vector<pid_t> holders_;
};

// Carries out one line and returns its answer, which begins with "ok" or "error"; sendCommand
// derives its status from that. Words after the number are ignored.
std::string Emulator::command(const std::string &line)
{
    char verb[32] = "";
    int number = 0;
    // The width 31 leaves room for the null byte in verb. "status" alone or "status x" gives 1
    // field, and an empty line gives EOF, which is below 1.
    const int fields = std::sscanf(line.c_str(), "%31s %d", verb, &number);
    const std::string v(verb);
    if (fields < 1)
        return "error empty command";
    // Only the answer is made here; serve() ends the loop itself after sending it.
    if (v == "quit")
        return "ok";
    // Checked before the verb is known, so an unknown verb without a valid number gets this
    // answer. The indexing below relies on the check.
    if (fields < 2 || number < 1 || number > options_.cameras)
        return format("error %s takes a camera number from 1 to %d", verb, options_.cameras);
    const int i = number - 1;
    const bool present = state_->cameras[i].present.load() != 0;
    if (v == "unplug") {
        if (!present)
            return "error camera " + std::to_string(number) + " is not plugged in";
        unplug(i);
        return "ok";
    }
    if (v == "plug") {
        if (present)
            return "error camera " + std::to_string(number) + " is already plugged in";
        plug(i);
        return "ok";
    }
    if (v == "hold")
        return present ? startHolder(i) : "error camera " + std::to_string(number) + " is not plugged in";
    if (v == "release") {
        if (holders_[size_t(i)] <= 0)
            return "error camera " + std::to_string(number) + " is not held";
        endHolder(i);
        return "ok";
    }
    if (v == "status")
        return status(i);
    if (v == "controls")
        return controls(i);
    if (v == "control-log")
        return controlLog(i);
    return "error unknown command " + v;
}

// Called when a child has ended. It frees the places of holding programs that ended by themselves,
// for example after an unplug, so that the camera can be held again. It waits for their pids one
// by one and so leaves COMMAND's status to serve().
void Emulator::reapHolders()
{
    for (pid_t &pid : holders_) {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid)
            pid = 0;
    }
}

// --- the control socket and the main loop ------------------------------------------------

int gSignalPipe[2] = {-1, -1};

// Turns a signal into a byte that poll() in serve() can wait for. A signal that arrives just
// before poll() is not lost, as its byte is already in the pipe. write is one of the few calls
// allowed in a handler.
void onSignal(int signal)
{
    const char byte = char(signal);
    // The pipe does not block, so when it is full the byte is dropped and the handler still
    // returns.
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

int listenOn(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address has a fixed size, and the path must fit with its null byte.
    if (path.size() >= sizeof address.sun_path)
        die("control socket path too long: " + path);
    std::strcpy(address.sun_path, path.c_str());
    // A socket file left from an earlier run would make bind fail, even with nobody listening on
    // it.
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 8) != 0)
        die("cannot listen on " + path + ": " + std::strerror(errno));
    return fd;
}

// Returns the line without its newline. It stops at 256 characters, at the end of the stream, or
// when no byte comes for 2 seconds, so a silent client does not block the main loop for good.
std::string readLine(int fd)
{
    std::string line;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    while (line.size() < 256 && poll(&p, 1, 2000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void installSignals()
{
    // Close-on-exec keeps the pipe out of COMMAND and the holding programs.
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        die("pipe failed");
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGCHLD})
        sigaction(s, &action, nullptr);
}

// The main loop for both modes: one client at a time, one command per connection. A child of 0
// means serve mode, which returns 0; otherwise the result is COMMAND's status.
int serve(Emulator &emulator, int listener, pid_t child)
{
    int childStatus = 0;
    // With a COMMAND, each turn first asks whether it has ended. If so, waitpid has reaped it and
    // filled childStatus.
    while (child <= 0 || waitpid(child, &childStatus, WNOHANG) == 0) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents) {
            char signal = 0;
            // One byte is taken per turn; further ones make the next poll() return at once.
            // SIGCHLD goes on to reapHolders, and continue then leads back to the test for
            // COMMAND's end.
            if (::read(gSignalPipe[0], &signal, 1) == 1 && (signal == SIGTERM || signal == SIGINT))
                break;
            emulator.reapHolders();
            continue;
        }
        if (fds[0].revents) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const std::string line = readLine(client);
            const std::string answer = emulator.command(line) + "\n";
            [[maybe_unused]] const ssize_t n = ::write(client, answer.data(), answer.size());
            close(client);
            // Comes after the answer was sent and the connection closed, so the one who asked
            // still gets it. rfind at position 0 compares the beginning of the line only.
            if (line.rfind("quit", 0) == 0)
                break;
        }
    }
    close(listener);
    // Tells the two ways out of the loop apart: a COMMAND that ended was reaped there and kill
    // fails, while one still running is asked to end and waited for.
    if (child > 0 && kill(child, 0) == 0 && waitpid(child, &childStatus, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &childStatus, 0);
    }
    if (child <= 0)
        return 0;
    // As shells do it, a death by signal gives 128 plus its number: SIGTERM, 15, gives 143.
    return WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus);
}

// --- the client and the holding program ---------------------------------------------------

int sendCommand(const std::string &path, const std::string &line)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "uvc-emulator: no emulator answers on %s\n", path.c_str());
        return 1;
    }
    // The newline ends readLine() on the other side; without it the emulator would wait out its 2
    // seconds.
    const std::string request = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    ssize_t got = 0;
    // Reads until the emulator closes the connection, so an answer longer than the buffer arrives
    // whole.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, size_t(got));
    close(fd);
    std::fputs(answer.c_str(), stdout);
    return answer.rfind("ok", 0) == 0 ? 0 : 1;
}

// Written by the signal handler and read in holdDevice's loop, hence the type.
volatile sig_atomic_t gStop = 0;

// Another program using the camera: it takes the streaming rights and streams until
// SIGTERM (then closes the device as a program does) or until the camera is pulled out.
int holdDevice(const char *node)
{
    struct sigaction action{};
    action.sa_handler = [](int) { gStop = 1; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    const int fd = open(node, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(node);
        return 1;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    v4l2_requestbuffers req{};
    req.count = 2;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // Sets the format that was just read, so holding a camera does not change its picture size.
    if (ioctl(fd, VIDIOC_G_FMT, &fmt) != 0 || ioctl(fd, VIDIOC_S_FMT, &fmt) != 0 ||
        ioctl(fd, VIDIOC_REQBUFS, &req) != 0) {
        std::perror("uvc-emulator hold-device");
        close(fd);
        return 1;
    }
    std::vector<std::pair<void *, size_t>> maps;
    // REQBUFS may have changed count to the number of buffers actually granted, so the loop goes
    // by that.
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.index = i;
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (ioctl(fd, VIDIOC_QUERYBUF, &b) != 0)
            return 1;
        // The offset from QUERYBUF names the buffer to the driver and is passed to mmap unchanged.
        void *map = mmap(nullptr, b.length, PROT_READ, MAP_SHARED, fd, b.m.offset);
        if (map == MAP_FAILED)
            return 1;
        maps.emplace_back(map, b.length);
        // The buffers are queued before streaming starts, so that the first frames have somewhere
        // to go.
        if (ioctl(fd, VIDIOC_QBUF, &b) != 0)
            return 1;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (ioctl(fd, VIDIOC_STREAMON, &type) != 0)
        return 1;
    int result = 0;
    while (!gStop) {
        pollfd p{fd, POLLIN, 0};
        // A timeout, or a signal that interrupts poll, leads back to the test of gStop. The 100 ms
        // limit covers a SIGTERM that arrives between that test and poll.
        if (poll(&p, 1, 100) <= 0)
            continue;
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        // Each filled buffer goes straight back without being read; taking the frames keeps the
        // stream running.
        if (ioctl(fd, VIDIOC_DQBUF, &b) != 0 || ioctl(fd, VIDIOC_QBUF, &b) != 0) {
            // A camera pulled out is an expected end and gives status 0.
            result = errno == ENODEV ? 0 : 1;
            break;
        }
    }
    for (const auto &[map, length] : maps)
        munmap(map, length);
    close(fd);
    return result;
}

// Reads the options from argv[first] on and ends the process at an unknown one or a missing value.
Options parseOptions(int argc, char **argv, int first)
{
    Options o;
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                die(a + " takes a value");
            // Moves i forward, so the loop does not take the value for an option.
            return argv[++i];
        };
        if (a == "--cameras") {
            // atoi gives 0 for text that is no number, and the range check refuses that too.
            o.cameras = std::atoi(value().c_str());
            if (o.cameras < 1 || o.cameras > kMaxCameras)
                die(format("--cameras takes a number from 1 to %d", kMaxCameras));
        } else if (a == "--no-zoom") {
            o.noZoom.push_back(std::atoi(value().c_str()));
        } else if (a == "--frames") {
            o.frames = value();
        } else if (a == "--control") {
            o.control = value();
        } else if (a == "--") {
            // Everything after "--" belongs to COMMAND, even words that look like options of the
            // emulator.
            o.command.assign(argv + i + 1, argv + argc);
            break;
        } else {
            die("unknown option " + a);
        }
    }
    return o;
}

int usage()
{
    std::fputs("usage: uvc-emulator serve [--cameras N] [--no-zoom K] [--frames DIR] [--control PATH]\n"
               "       uvc-emulator run [same options] -- COMMAND [ARGS...]\n"
               "       uvc-emulator ctl SOCKET COMMAND [WORDS...]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    if (mode == "ctl") {
        if (argc < 4)
            return usage();
        std::string line;
        // Joins the words with single spaces into one line: the arguments unplug and 2 become
        // "unplug 2".
        for (int i = 3; i < argc; ++i)
            line += (i > 3 ? " " : "") + std::string(argv[i]);
        return sendCommand(argv[2], line);
    }
    // Started by startHolder() and not listed in the usage text. It must come before the check for
    // VIDORA_UVCEMU_STATE, since it runs with that variable set.
    if (mode == "hold-device" && argc == 3)
        return holdDevice(argv[2]);
    if (mode != "serve" && mode != "run")
        return usage();
    if (getenv("VIDORA_UVCEMU_STATE"))
        die("already inside an emulator's environment");
    // umockdev's testbed works from inside its own emulation (its uevents are built from
    // the emulated sysfs): run under its preload library.
    const char *preload = getenv("LD_PRELOAD");
    // On the second pass the library is found in the variable, which ends the restarting.
    if (!preload || !std::strstr(preload, "libumockdev-preload")) {
        const std::string value = std::string("libumockdev-preload.so.0") + (preload && *preload ? " " : "") +
                                  (preload ? preload : "");
        setenv("LD_PRELOAD", value.c_str(), 1);
        // Starts the same executable with the same arguments. It returns only on failure.
        execv("/proc/self/exe", argv);
        die(std::string("cannot restart under umockdev: ") + std::strerror(errno));
    }
    const Options options = parseOptions(argc, argv, 2);
    if (mode == "run" && options.command.empty())
        return usage();

    // A client may hang up before its answer is written; the write then fails instead of ending
    // the emulator.
    signal(SIGPIPE, SIG_IGN);
    // Done before the cameras are set up and before any child is started, so that a signal from
    // then on waits in the pipe until serve() reads it.
    installSignals();
    Emulator emulator(options);
    // The socket listens before "ready" is printed or COMMAND starts, so the first command sent to
    // it can already connect.
    const int listener = listenOn(emulator.controlPath());
    if (mode == "serve") {
        for (const auto &[name, value] : emulator.environment())
            std::printf("%s=%s\n", name.c_str(), value.c_str());
        std::printf("ready\n");
        // Output to a pipe is buffered, and a caller waiting for "ready" would otherwise not see
        // it while the emulator runs.
        std::fflush(stdout);
        return serve(emulator, listener, 0);
    }
    const pid_t child = fork();
    if (child < 0)
        die("fork failed");
    if (child == 0) {
        for (const auto &[name, value] : emulator.environment())
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : options.command)
            args.push_back(const_cast<char *>(a.c_str()));
        // execvp finds the end of the arguments by the null pointer. The strings themselves belong
        // to options, which lives until the exec.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::perror(args[0]);
        // 127 is the status shells give for a command that could not be started.
        _exit(127);
    }
    return serve(emulator, listener, child);
}
