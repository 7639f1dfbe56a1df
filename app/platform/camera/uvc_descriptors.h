#pragma once

// The USB Video Class side of camera controls, free of any operating-system call: the
// VideoControl interface read out of a configuration descriptor, the table that maps our
// ControlIds onto UVC control selectors, and the control requests with their
// little-endian values. The macOS backend (iokit/uvc_controls_iokit.cpp) sends these
// requests over IOKit; everything here is compiled and tested on every platform.

#include "platform/camera/camera_controls.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vidora::camera::uvc {

// Class-specific request codes (bRequest).
inline constexpr std::uint8_t kSetCur = 0x01;
inline constexpr std::uint8_t kGetCur = 0x81;
inline constexpr std::uint8_t kGetMin = 0x82;
inline constexpr std::uint8_t kGetMax = 0x83;
inline constexpr std::uint8_t kGetRes = 0x84;
inline constexpr std::uint8_t kGetDef = 0x87;

// bmRequestType of a class request to an interface: host to device, and device to host.
inline constexpr std::uint8_t kRequestTypeSet = 0x21;
inline constexpr std::uint8_t kRequestTypeGet = 0xA1;

// CT_AE_MODE_CONTROL values: one bit per mode (GET_RES answers the supported ones).
inline constexpr std::uint8_t kAeManual = 0x01;
inline constexpr std::uint8_t kAeAuto = 0x02;
inline constexpr std::uint8_t kAeShutterPriority = 0x04;
inline constexpr std::uint8_t kAeAperturePriority = 0x08;

// The two entities the controls live on.
enum class Entity { cameraTerminal, processingUnit };

struct ControlMapping
{
    ControlId id;
    Entity entity;
    std::uint8_t selector; // wValue's high byte
    int bit;               // in the entity's bmControls
    int size;              // bytes of the value
    bool isSigned;
    ControlKind kind;
};

// The selector table, one row per ControlId (in ControlId order):
//
//   ControlId                entity  selector                                      bit size
//   autoExposure             camera  0x02 CT_AE_MODE_CONTROL (mode bitmap)           1   1
//   exposure                 camera  0x04 CT_EXPOSURE_TIME_ABSOLUTE (100 µs units)   3   4
//   autoFocus                camera  0x08 CT_FOCUS_AUTO_CONTROL                     17   1
//   focus                    camera  0x06 CT_FOCUS_ABSOLUTE_CONTROL                  5   2
//   autoWhiteBalance         proc.   0x0B PU_WHITE_BALANCE_TEMPERATURE_AUTO         12   1
//   whiteBalanceTemperature  proc.   0x0A PU_WHITE_BALANCE_TEMPERATURE (kelvin)      6   2
//   brightness               proc.   0x02 PU_BRIGHTNESS_CONTROL (signed)             0   2
//   contrast                 proc.   0x03 PU_CONTRAST_CONTROL                        1   2
//   saturation               proc.   0x07 PU_SATURATION_CONTROL                      3   2
//   sharpness                proc.   0x08 PU_SHARPNESS_CONTROL                       4   2
//   gain                     proc.   0x04 PU_GAIN_CONTROL                            9   2
//   powerLineFrequency       proc.   0x05 PU_POWER_LINE_FREQUENCY_CONTROL           10   1
//
// All values are unsigned but brightness's.
const ControlMapping &controlMapping(ControlId id);

// What a device's VideoControl interface holds, as far as the controls are concerned.
struct VideoControlLayout
{
    int interfaceNumber = 0;
    std::uint16_t uvcVersion = 0; // bcdUVC of the interface header, 0x0100, 0x0110, 0x0150
    int cameraTerminalId = 0;     // 0: no camera terminal (ids start at 1)
    std::uint32_t cameraControls = 0;
    int processingUnitId = 0; // 0: no processing unit
    std::uint32_t processingControls = 0;

    // The id of the terminal or unit carrying the control, 0 when the device has none.
    int entityId(ControlId id) const;
    // Whether the device announces the control (its entity exists and its bit is set).
    bool offers(ControlId id) const;
    // The controls offered, in ControlId order.
    QList<ControlId> offeredControls() const;
};

// Reads the first VideoControl interface (class 0x0E, subclass 0x01) of a configuration
// descriptor with its class-specific descriptors: the interface header, the first camera
// terminal (input terminal of type 0x0201) and the first processing unit. A buffer that
// starts with the configuration descriptor is read up to its wTotalLength. None when no
// VideoControl interface is found or a descriptor up to the end of its descriptors is
// malformed (a length of 0 or 1, or one running past the buffer); a terminal or unit whose
// bmControls does not fit its descriptor is left out.
std::optional<VideoControlLayout> parseVideoControl(std::span<const std::uint8_t> descriptor);

// The USB facts of a capture identifier, "0x" + location (8 hex digits) + vendor (4) +
// product (4), as AVFoundation names a USB camera; a "/<node>" tail (the Linux form) is
// allowed. None for any other identifier.
struct UsbDeviceFacts
{
    std::uint32_t location = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    friend bool operator==(const UsbDeviceFacts &, const UsbDeviceFacts &) = default;
};
std::optional<UsbDeviceFacts> usbDeviceFacts(const QString &identifier);

// One control transfer's setup fields.
struct ControlRequest
{
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;  // selector << 8
    std::uint16_t index = 0;  // entity id << 8 | interface number
    std::uint16_t length = 0; // the control's size
};

// The request `request` (kGetCur, kSetCur, ...) for a control the layout offers.
ControlRequest controlRequest(std::uint8_t request, const ControlMapping &mapping, const VideoControlLayout &layout);

// A control's value from the bytes the device answered (little-endian, sign-extended for
// a signed control), clamped onto int. None when fewer than `mapping.size` bytes came.
std::optional<int> decodeValue(const ControlMapping &mapping, std::span<const std::uint8_t> bytes);
// `value` as the `mapping.size` little-endian bytes SET_CUR sends (the low bytes of it).
void encodeValue(const ControlMapping &mapping, int value, std::span<std::uint8_t, 4> bytes);

// The automatic-exposure toggle over CT_AE_MODE_CONTROL: on while the exposure time is
// automatic (auto or aperture priority); turning it on picks auto when the modes bitmap
// from GET_RES has it, else aperture priority; turning it off picks manual, or shutter
// priority for a device that offers that but not manual.
bool aeModeIsAutomatic(int mode);
std::uint8_t aeModeFor(bool automatic, std::optional<int> supportedModes);

// The power-line-frequency values a device takes: off, 50 Hz, 60 Hz, and auto from UVC
// 1.5 on; cut at `maximum` when the device answered GET_MAX.
QList<int> powerLineChoices(std::uint16_t uvcVersion, std::optional<int> maximum);

} // namespace vidora::camera::uvc
