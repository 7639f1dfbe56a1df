/*
 * Simulates cameras with a process-wide table: a set of attached numbers and, for each number, who
 * has it open, all behind one mutex. Attaching, detaching and setCount() edit the set and advance
 * a number's generation. open() hands out a lease stamped with the current generation, and the
 * lease's destructor frees the camera only while that stamp still matches. Identity, modes and
 * patterns are worked out from the number on request, so they answer for detached numbers too.
 */
#include "virtual_cameras.h"

#include "capture_identifier.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace vidora::camera {

namespace {
// Not recursive: a method that holds it must not call another one that locks. devices() and
// numberOf() therefore call plugged() and identity() without holding it.
QMutex gMutex;
std::set<int> gPlugged;

// Who has camera <n> open. A plug-in (and setCount) starts a new generation: a lease of
// an earlier one no longer counts, as a device node that went away is not busy.
struct OpenState
{
    // Only ever grows, and entries of gOpen are never erased, so a stale lease cannot match a
    // camera that was attached again.
    std::uint64_t generation = 0;
    bool openHere = false;
    bool heldByOther = false;
};
std::map<int, OpenState> gOpen;
int gSecondOpens = 0;
QString gProductName;

// With gMutex held.
void startGeneration(int number)
{
    OpenState &state = gOpen[number];
    ++state.generation;
    state.openHere = false;
    state.heldByOther = false;
}

bool inRange(int number) { return number >= 1 && number <= VirtualCameras::kMaxCameras; }

QList<CameraMode> modesOf(std::initializer_list<QSize> sizes)
{
    QList<CameraMode> modes;
    for (const QSize &s : sizes)
        modes.append(CameraMode{s.width(), s.height(), QStringLiteral("I420"), 30.0});
    return modes;
}
} // namespace

void VirtualCameras::setCount(int n)
{
    n = std::clamp(n, 0, kMaxCameras);
    QMutexLocker lock(&gMutex);
    gPlugged.clear();
    // Numbers that stay attached get a new generation as well, so every earlier lease goes stale.
    // With cameras 1 to 5 attached, setCount(3) leaves 1, 2 and 3 attached and all free to open.
    for (int number = 1; number <= kMaxCameras; ++number)
        startGeneration(number);
    for (int number = 1; number <= n; ++number)
        gPlugged.insert(number);
}

void VirtualCameras::setProductName(const QString &name)
{
    QMutexLocker lock(&gMutex);
    gProductName = name;
}

int VirtualCameras::plug()
{
    QMutexLocker lock(&gMutex);
    for (int number = 1; number <= kMaxCameras; ++number) {
        // The insert succeeds only for a number not yet in the set, so test and attach are one
        // step. With 1, 2 and 4 attached this answers 3.
        if (gPlugged.insert(number).second) {
            startGeneration(number);
            return number;
        }
    }
    return 0;
}

bool VirtualCameras::plug(int number)
{
    if (!inRange(number))
        return false;
    QMutexLocker lock(&gMutex);
    if (!gPlugged.insert(number).second)
        return false;
    startGeneration(number);
    return true;
}

bool VirtualCameras::unplug(int number)
{
    QMutexLocker lock(&gMutex);
    if (gPlugged.erase(number) == 0)
        return false;
    // Ends the open here and the other program's hold at once, even though a lease object may
    // still exist.
    startGeneration(number);
    return true;
}

VirtualCameraLease::~VirtualCameraLease()
{
    QMutexLocker lock(&gMutex);
    OpenState &state = gOpen[number_];
    // A lease may outlive its plug-in. Opened in generation 2, it finds 4 after an unplug and a
    // plug; clearing the flag then would free a camera that a newer lease holds.
    if (state.generation == generation_)
        state.openHere = false;
}

std::unique_ptr<VirtualCameraLease> VirtualCameras::open(int number, CameraErrorCode *refusal)
{
    QMutexLocker lock(&gMutex);
    // The null pointer becomes the empty lease that open() returns. On success `refusal` is left
    // untouched.
    const auto refuse = [refusal](CameraErrorCode code) {
        if (refusal)
            *refusal = code;
        return nullptr;
    };
    if (!gPlugged.count(number))
        return refuse(CameraErrorCode::gone);
    OpenState &state = gOpen[number];
    // Counted before the refusal below, and only for an open in this process; a camera held by the
    // other program is refused without counting. The two flags are never both set, since each is
    // set only when both are clear.
    if (state.openHere)
        ++gSecondOpens;
    if (state.openHere || state.heldByOther)
        return refuse(CameraErrorCode::busy);
    state.openHere = true;
    // The lease's constructor is private and open to this class as a friend, which
    // std::make_unique is not.
    return std::unique_ptr<VirtualCameraLease>(new VirtualCameraLease(number, state.generation));
}

bool VirtualCameras::holdByOtherProgram(int number)
{
    QMutexLocker lock(&gMutex);
    if (!gPlugged.count(number))
        return false;
    OpenState &state = gOpen[number];
    if (state.openHere || state.heldByOther)
        return false;
    state.heldByOther = true;
    return true;
}

bool VirtualCameras::releaseByOtherProgram(int number)
{
    QMutexLocker lock(&gMutex);
    // Looks up without operator[], so asking about an unknown number adds no entry.
    const auto found = gOpen.find(number);
    if (found == gOpen.end() || !found->second.heldByOther)
        return false;
    found->second.heldByOther = false;
    return true;
}

bool VirtualCameras::isOpen(int number)
{
    QMutexLocker lock(&gMutex);
    const auto found = gOpen.find(number);
    return found != gOpen.end() && (found->second.openHere || found->second.heldByOther);
}

bool VirtualCameras::isHeldByOtherProgram(int number)
{
    QMutexLocker lock(&gMutex);
    const auto found = gOpen.find(number);
    return found != gOpen.end() && found->second.heldByOther;
}

int VirtualCameras::secondOpens()
{
    QMutexLocker lock(&gMutex);
    return gSecondOpens;
}

std::vector<int> VirtualCameras::plugged()
{
    QMutexLocker lock(&gMutex);
    return {gPlugged.begin(), gPlugged.end()};
}

VirtualCameraIdentity VirtualCameras::identity(int number)
{
    VirtualCameraIdentity id;
    id.number = number;
    id.vendorId = kVendorId;
    id.productId = kProductId;
    {
        QMutexLocker lock(&gMutex);
        id.productName = gProductName.isEmpty() ? QStringLiteral("Vidora Virtual Camera %1").arg(number) : gProductName;
    }
    // The number fills bits 20 to 23: camera 3 gives 0xFE300000. Four bits hold at most 15, so
    // raising kMaxCameras beyond that would make locations repeat.
    id.location = 0xFE000000u | (std::uint32_t(number & 0xF) << 20);
    id.identifier = usbCaptureIdentifier(id.location, id.vendorId, id.productId,
                                         QStringLiteral("vcam%1").arg(number));
    return id;
}

QList<CameraMode> VirtualCameras::modes(int number)
{
    // Cameras 1, 4, 7 are 16:9, cameras 2, 5, 8 are 4:3, and 3, 6, 9 are square.
    switch ((number - 1) % 3) {
    case 0:
        return modesOf({QSize(320, 180), QSize(640, 360), QSize(960, 540), QSize(1280, 720), QSize(1920, 1080)});
    case 1:
        return modesOf({QSize(320, 240), QSize(640, 480), QSize(800, 600), QSize(1024, 768)});
    default:
        return modesOf({QSize(480, 480), QSize(640, 640), QSize(720, 720), QSize(1080, 1080)});
    }
}

QList<CaptureDeviceInfo> VirtualCameras::devices()
{
    QList<CaptureDeviceInfo> list;
    // Walks a copy of the set, so a camera unplugged during the loop can still be in the result.
    for (int number : plugged()) {
        const VirtualCameraIdentity id = identity(number);
        list.append(CaptureDeviceInfo{id.identifier, id.productName, modes(number)});
    }
    return list;
}

std::optional<int> VirtualCameras::numberOf(const QString &identifier)
{
    for (int number : plugged())
        if (identity(number).identifier == identifier)
            return number;
    return std::nullopt;
}

int VirtualCameras::testPattern(int number)
{
    // smpte, ball, gamut, colors, checkers-8: the ball moves by itself, the others scroll.
    // Each is drawn on the source's one streaming thread and must take well under a frame
    // period at every size, or the camera delivers less than its 30 fps: these cost at
    // most about 11 ms a frame at 1920 x 1080 on a 2-core machine, where the pinwheel and
    // circular patterns took 25 ms at 1080 x 1080 and up to 64 ms at 1920 x 1080.
    static constexpr std::array<int, 5> kPatterns{0, 18, 15, 24, 10};
    // Camera 6 wraps round to the pattern of camera 1: (6 - 1) % 5 is 0.
    return kPatterns[std::size_t(number - 1) % kPatterns.size()];
}

int VirtualCameras::scrollSpeed(int number)
{
    // Pattern 18 is the ball, which needs no scrolling; cameras 2, 7 and 12 draw it.
    return testPattern(number) == 18 ? 0 : 4;
}

} // namespace vidora::camera
