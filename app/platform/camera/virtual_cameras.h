#pragma once

// Simulated cameras for machines without one. Camera <n> (numbered from 1) is listed
// as a test-pattern capture device with the identity the USB plug-in's virtual backend
// reports for its simulated USB camera <n>, so both sides match like real hardware:
//
//   vendor 0x1209, product 0x5643, no serial number, name "Vidora Virtual Camera <n>"
//   (or one name for all, setProductName),
//   USB location 0xFE000000 | (n << 20), identifier 0xFE<n>0000012095643/vcam<n>
//
// Shapes repeat every three cameras: 16:9 modes up to 1920 x 1080, 4:3 modes up to
// 1024 x 768, square modes up to 1080 x 1080; all at 30 fps. Each camera draws its own
// pattern with a moving element, so a frozen preview is visible.
//
// Like a real camera, a simulated one is opened by one program at a time: while this
// process has it open (a lease), or "another program" holds it (the control socket's
// "hold N"), an open is refused as busy. Unplugging ends every hold on it; plugged in
// again it is a new device, free to open.

#include "camera_types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vidora::camera {

class VirtualCameras;

// Camera <n> open in this process, as an open device node: held until the lease goes.
class VirtualCameraLease
{
public:
    ~VirtualCameraLease();
    VirtualCameraLease(const VirtualCameraLease &) = delete;
    VirtualCameraLease &operator=(const VirtualCameraLease &) = delete;
    int number() const { return number_; }

private:
    friend class VirtualCameras;
    VirtualCameraLease(int number, std::uint64_t generation) : number_(number), generation_(generation) {}
    int number_;
    std::uint64_t generation_; // of the plug-in it was opened in
};

struct VirtualCameraIdentity
{
    int number = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString productName;
    std::uint32_t location = 0;
    QString identifier;
};

class VirtualCameras
{
public:
    static constexpr int kMaxCameras = 15;
    static constexpr std::uint16_t kVendorId = 0x1209;
    static constexpr std::uint16_t kProductId = 0x5643;

    // Attaches cameras 1..n and detaches the others (n is clamped to 0..kMaxCameras).
    static void setCount(int n);
    // One product name for every camera, as several units of one model have; empty:
    // each its own "Vidora Virtual Camera <n>".
    static void setProductName(const QString &name);
    // Attaches the lowest free number and answers it; 0 when all are attached.
    static int plug();
    // Attaches camera `number`; false when it is out of range or already attached.
    static bool plug(int number);
    // Detaches camera `number`; false when it was not attached.
    static bool unplug(int number);
    static std::vector<int> plugged();

    static VirtualCameraIdentity identity(int number);
    static QList<CameraMode> modes(int number);
    // The attached cameras as capture devices, in number order.
    static QList<CaptureDeviceInfo> devices();
    // The number of the attached virtual camera with this identifier.
    static std::optional<int> numberOf(const QString &identifier);
    // Opens camera `number` for this process. Null when it is not attached (`refusal`
    // gone) or already open, here or in another program (`refusal` busy).
    static std::unique_ptr<VirtualCameraLease> open(int number, CameraErrorCode *refusal = nullptr);
    // "Another program" opens camera `number` or lets it go. Holding fails when the camera
    // is not attached or already open; releasing fails when the other program does not
    // hold it.
    static bool holdByOtherProgram(int number);
    static bool releaseByOtherProgram(int number);
    // Open here or held by the other program.
    static bool isOpen(int number);
    static bool isHeldByOtherProgram(int number);
    // Opens refused because this process had the camera open already (a second open,
    // which a real camera refuses with EBUSY). Counted for tests; never reset.
    static int secondOpens();

    // The videotestsrc pattern (its enum value) and scroll speed camera `number` draws.
    static int testPattern(int number);
    static int scrollSpeed(int number);
};

} // namespace vidora::camera
