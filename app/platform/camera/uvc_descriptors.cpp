#include "platform/camera/uvc_descriptors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

namespace vidora::camera::uvc {

namespace {

// Standard descriptor types and the video class's codes.
constexpr std::uint8_t kConfigurationDescriptor = 0x02;
constexpr std::uint8_t kInterfaceDescriptor = 0x04;
constexpr std::uint8_t kClassSpecificInterface = 0x24; // CS_INTERFACE
constexpr std::uint8_t kVideoClass = 0x0E;             // CC_VIDEO
constexpr std::uint8_t kVideoControlSubclass = 0x01;   // SC_VIDEOCONTROL
constexpr std::uint8_t kVcHeader = 0x01;
constexpr std::uint8_t kVcInputTerminal = 0x02;
constexpr std::uint8_t kVcProcessingUnit = 0x05;
constexpr std::uint16_t kCameraTerminalType = 0x0201; // ITT_CAMERA

constexpr std::array<ControlMapping, kControlIdCount> kMappings{{
    {ControlId::autoExposure, Entity::cameraTerminal, 0x02, 1, 1, false, ControlKind::toggle},
    {ControlId::exposure, Entity::cameraTerminal, 0x04, 3, 4, false, ControlKind::range},
    {ControlId::autoFocus, Entity::cameraTerminal, 0x08, 17, 1, false, ControlKind::toggle},
    {ControlId::focus, Entity::cameraTerminal, 0x06, 5, 2, false, ControlKind::range},
    {ControlId::autoWhiteBalance, Entity::processingUnit, 0x0B, 12, 1, false, ControlKind::toggle},
    {ControlId::whiteBalanceTemperature, Entity::processingUnit, 0x0A, 6, 2, false, ControlKind::range},
    {ControlId::brightness, Entity::processingUnit, 0x02, 0, 2, true, ControlKind::range},
    {ControlId::contrast, Entity::processingUnit, 0x03, 1, 2, false, ControlKind::range},
    {ControlId::saturation, Entity::processingUnit, 0x07, 3, 2, false, ControlKind::range},
    {ControlId::sharpness, Entity::processingUnit, 0x08, 4, 2, false, ControlKind::range},
    {ControlId::gain, Entity::processingUnit, 0x04, 9, 2, false, ControlKind::range},
    {ControlId::powerLineFrequency, Entity::processingUnit, 0x05, 10, 1, false, ControlKind::choice},
}};

constexpr bool mappingsInIdOrder()
{
    for (int i = 0; i < kControlIdCount; ++i) {
        if (int(kMappings[size_t(i)].id) != i)
            return false;
    }
    return true;
}
static_assert(mappingsInIdOrder(), "one row per ControlId, in ControlId order");

std::uint16_t word(std::span<const std::uint8_t> bytes, size_t at)
{
    return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

// bmControls of `size` bytes at `at`; bits past the 32nd name no control we use.
std::uint32_t bitmap(std::span<const std::uint8_t> bytes, size_t at, size_t size)
{
    std::uint32_t bits = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        bits |= std::uint32_t(bytes[at + i]) << (8 * i);
    return bits;
}

// One class-specific VideoControl descriptor (`d` is exactly bLength bytes long).
void readVideoControlDescriptor(std::span<const std::uint8_t> d, VideoControlLayout &layout)
{
    if (d.size() < 3)
        return;
    switch (d[2]) {
    case kVcHeader:
        // bcdUVC at 3
        if (d.size() >= 5)
            layout.uvcVersion = word(d, 3);
        break;
    case kVcInputTerminal:
        // bTerminalID at 3, wTerminalType at 4; a camera terminal has three focal-length
        // words at 8, bControlSize at 14 and bmControls from 15.
        if (layout.cameraTerminalId == 0 && d.size() >= 15 && word(d, 4) == kCameraTerminalType
            && d[3] != 0) {
            const size_t controlSize = d[14];
            if (15 + controlSize <= d.size()) {
                layout.cameraTerminalId = d[3];
                layout.cameraControls = bitmap(d, 15, controlSize);
            }
        }
        break;
    case kVcProcessingUnit:
        // bUnitID at 3, bSourceID at 4, wMaxMultiplier at 5, bControlSize at 7, bmControls
        // from 8.
        if (layout.processingUnitId == 0 && d.size() >= 8 && d[3] != 0) {
            const size_t controlSize = d[7];
            if (8 + controlSize <= d.size()) {
                layout.processingUnitId = d[3];
                layout.processingControls = bitmap(d, 8, controlSize);
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

const ControlMapping &controlMapping(ControlId id)
{
    return kMappings[size_t(id)];
}

int VideoControlLayout::entityId(ControlId id) const
{
    return controlMapping(id).entity == Entity::cameraTerminal ? cameraTerminalId : processingUnitId;
}

bool VideoControlLayout::offers(ControlId id) const
{
    const ControlMapping &mapping = controlMapping(id);
    const std::uint32_t bits = mapping.entity == Entity::cameraTerminal ? cameraControls : processingControls;
    return entityId(id) != 0 && ((bits >> mapping.bit) & 1u) != 0;
}

QList<ControlId> VideoControlLayout::offeredControls() const
{
    QList<ControlId> offered;
    for (const ControlMapping &mapping : kMappings) {
        if (offers(mapping.id))
            offered.append(mapping.id);
    }
    return offered;
}

std::optional<VideoControlLayout> parseVideoControl(std::span<const std::uint8_t> descriptor)
{
    std::span<const std::uint8_t> rest = descriptor;
    if (rest.size() >= 4 && rest[0] >= 4 && rest[1] == kConfigurationDescriptor)
        rest = rest.first(std::min<size_t>(rest.size(), word(rest, 2)));

    VideoControlLayout layout;
    bool inVideoControl = false;
    while (!rest.empty()) {
        const size_t length = rest[0];
        if (length < 2 || length > rest.size())
            return std::nullopt; // malformed before the VideoControl descriptors ended
        const std::span<const std::uint8_t> d = rest.first(length);
        rest = rest.subspan(length);
        if (d[1] == kInterfaceDescriptor) {
            if (inVideoControl)
                return layout; // the next interface: the VideoControl descriptors are over
            if (d.size() >= 9 && d[5] == kVideoClass && d[6] == kVideoControlSubclass) {
                inVideoControl = true;
                layout.interfaceNumber = d[2];
            }
        } else if (inVideoControl && d[1] == kClassSpecificInterface) {
            readVideoControlDescriptor(d, layout);
        }
    }
    if (inVideoControl)
        return layout;
    return std::nullopt;
}

std::optional<UsbDeviceFacts> usbDeviceFacts(const QString &identifier)
{
    constexpr qsizetype digits = 16;
    if (!identifier.startsWith(QLatin1String("0x")) || identifier.size() < 2 + digits)
        return std::nullopt;
    if (identifier.size() > 2 + digits && identifier.at(2 + digits) != QLatin1Char('/'))
        return std::nullopt;
    const QString hex = identifier.mid(2, digits);
    for (const QChar c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return std::nullopt;
    }
    UsbDeviceFacts facts;
    facts.location = hex.left(8).toUInt(nullptr, 16);
    facts.vendorId = std::uint16_t(hex.mid(8, 4).toUInt(nullptr, 16));
    facts.productId = std::uint16_t(hex.mid(12, 4).toUInt(nullptr, 16));
    return facts;
}

ControlRequest controlRequest(std::uint8_t request, const ControlMapping &mapping, const VideoControlLayout &layout)
{
    ControlRequest r;
    r.requestType = request == kSetCur ? kRequestTypeSet : kRequestTypeGet;
    r.request = request;
    r.value = std::uint16_t(mapping.selector << 8);
    r.index = std::uint16_t(((layout.entityId(mapping.id) & 0xFF) << 8) | (layout.interfaceNumber & 0xFF));
    r.length = std::uint16_t(mapping.size);
    return r;
}

std::optional<int> decodeValue(const ControlMapping &mapping, std::span<const std::uint8_t> bytes)
{
    if (mapping.size < 1 || mapping.size > 4 || bytes.size() < size_t(mapping.size))
        return std::nullopt;
    std::uint32_t raw = 0;
    for (int i = 0; i < mapping.size; ++i)
        raw |= std::uint32_t(bytes[size_t(i)]) << (8 * i);
    std::int64_t value = raw;
    if (mapping.isSigned) {
        const int bits = 8 * mapping.size;
        if ((raw >> (bits - 1)) & 1u)
            value -= std::int64_t(1) << bits;
    }
    if (value > INT_MAX)
        return INT_MAX;
    return int(value);
}

void encodeValue(const ControlMapping &mapping, int value, std::span<std::uint8_t, 4> bytes)
{
    const auto raw = std::uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = i < mapping.size ? std::uint8_t(raw >> (8 * i)) : 0;
}

bool aeModeIsAutomatic(int mode)
{
    return (mode & (kAeAuto | kAeAperturePriority)) != 0;
}

std::uint8_t aeModeFor(bool automatic, std::optional<int> supportedModes)
{
    if (automatic)
        return supportedModes && (*supportedModes & kAeAuto) ? kAeAuto : kAeAperturePriority;
    if (supportedModes && !(*supportedModes & kAeManual) && (*supportedModes & kAeShutterPriority))
        return kAeShutterPriority;
    return kAeManual;
}

QList<int> powerLineChoices(std::uint16_t uvcVersion, std::optional<int> maximum)
{
    const int last = uvcVersion >= 0x0150 ? int(PowerLineFrequency::automatic) : int(PowerLineFrequency::hz60);
    QList<int> choices;
    for (int value = int(PowerLineFrequency::off); value <= last; ++value) {
        if (!maximum || value <= *maximum)
            choices.append(value);
    }
    return choices;
}

} // namespace vidora::camera::uvc
