// The USB Video Class layer of camera controls: the VideoControl interface read out of a
// configuration descriptor, the control requests and values, the automatic-exposure modes
// and the USB facts of a capture identifier.

#include "platform/camera/uvc_descriptors.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

using namespace vidora::camera;
using namespace vidora::camera::uvc;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A camera's configuration: a vendor interface 0 (whose class-specific descriptor must
// not be taken for a unit), the VideoControl interface 1 (header UVC 1.1, camera terminal
// 1, processing unit 2, output terminal 4, interrupt endpoint) and the VideoStreaming
// interface 2 (with a descriptor shaped like a camera terminal that must not count).
Bytes cameraConfiguration()
{
    Bytes d = {
        // configuration: wTotalLength patched below
        0x09, 0x02, 0x00, 0x00, 0x03, 0x01, 0x00, 0x80, 0xFA,
        // interface 0, vendor specific, with a class-specific "processing unit" 7
        0x09, 0x04, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00,
        0x0C, 0x24, 0x05, 0x07, 0x01, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x00,
        // interface association: interfaces 1 and 2, video
        0x08, 0x0B, 0x01, 0x02, 0x0E, 0x03, 0x00, 0x00,
        // interface 1: video control
        0x09, 0x04, 0x01, 0x00, 0x01, 0x0E, 0x01, 0x00, 0x00,
        // header: bcdUVC 1.10, one streaming interface (2)
        0x0D, 0x24, 0x01, 0x10, 0x01, 0x33, 0x00, 0x80, 0x8D, 0x5B, 0x00, 0x01, 0x02,
        // camera terminal 1, bControlSize 3: AE mode (1), exposure absolute (3),
        // focus absolute (5), zoom absolute (9), focus auto (17)
        0x12, 0x24, 0x02, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
        0x2A, 0x02, 0x02,
        // processing unit 2 from 1, bControlSize 2: brightness (0), contrast (1),
        // white balance temperature (6), white balance temperature auto (12)
        0x0C, 0x24, 0x05, 0x02, 0x01, 0x00, 0x00, 0x02, 0x43, 0x10, 0x00, 0x00,
        // output terminal 4 (USB streaming) from 2
        0x09, 0x24, 0x03, 0x04, 0x01, 0x01, 0x00, 0x02, 0x00,
        // interrupt endpoint and its class-specific descriptor
        0x07, 0x05, 0x83, 0x03, 0x10, 0x00, 0x06,
        0x05, 0x25, 0x03, 0x10, 0x00,
        // interface 2: video streaming, then a camera-terminal look-alike with every bit
        0x09, 0x04, 0x02, 0x00, 0x00, 0x0E, 0x02, 0x00, 0x00,
        0x12, 0x24, 0x02, 0x09, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
        0xFF, 0xFF, 0xFF,
    };
    d[2] = std::uint8_t(d.size() & 0xFF);
    d[3] = std::uint8_t(d.size() >> 8);
    return d;
}

// Where the camera terminal starts in the fixture.
constexpr size_t kCameraTerminalAt = 9 + 9 + 12 + 8 + 9 + 13;

std::string offeredNames(const VideoControlLayout &layout)
{
    std::string names;
    for (const ControlId id : layout.offeredControls()) {
        if (!names.empty())
            names += ',';
        names += controlName(id).toStdString();
    }
    return names;
}

} // namespace

TEST(UvcDescriptors, findsTheVideoControlInterfaceItsUnitsAndTheirControls)
{
    const Bytes d = cameraConfiguration();
    const auto layout = parseVideoControl(d);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->interfaceNumber, 1);
    EXPECT_EQ(layout->uvcVersion, 0x0110);
    EXPECT_EQ(layout->cameraTerminalId, 1);
    EXPECT_EQ(layout->cameraControls, 0x02022Au);
    EXPECT_EQ(layout->processingUnitId, 2);
    EXPECT_EQ(layout->processingControls, 0x1043u);
    EXPECT_EQ(offeredNames(*layout),
              "autoExposure,exposure,autoFocus,focus,autoWhiteBalance,whiteBalanceTemperature,brightness,contrast");
    EXPECT_FALSE(layout->offers(ControlId::gain));
    EXPECT_FALSE(layout->offers(ControlId::powerLineFrequency));
}

TEST(UvcDescriptors, readsNoFurtherThanTheConfigurationsTotalLength)
{
    // wTotalLength ends after the camera terminal: the processing unit beyond is not read.
    Bytes d = cameraConfiguration();
    d[2] = std::uint8_t(kCameraTerminalAt + 18);
    d[3] = 0;
    const auto layout = parseVideoControl(d);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->cameraTerminalId, 1);
    EXPECT_EQ(layout->processingUnitId, 0);
    EXPECT_EQ(offeredNames(*layout), "autoExposure,exposure,autoFocus,focus");

    // wTotalLength ends before the VideoControl interface.
    d[2] = 9 + 9 + 12;
    EXPECT_FALSE(parseVideoControl(d));
}

TEST(UvcDescriptors, aMalformedOrTruncatedDescriptorOffersNothing)
{
    struct Case
    {
        const char *name;
        Bytes bytes;
    };
    const Bytes whole = cameraConfiguration();
    Bytes zeroLength = whole;
    zeroLength[kCameraTerminalAt] = 0; // would loop forever if taken as a length
    Bytes overrun = whole;
    overrun[kCameraTerminalAt] = 0xFF; // runs past the buffer
    Bytes truncated(whole.begin(), whole.begin() + kCameraTerminalAt + 10); // inside the camera terminal
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x09}},
        {"zero length", zeroLength},
        {"length past the end", overrun},
        {"truncated", truncated},
        {"no video control interface", Bytes(whole.begin(), whole.begin() + 9 + 9 + 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseVideoControl(c.bytes));
    }
}

TEST(UvcDescriptors, aUnitWhoseControlsDoNotFitItsDescriptorIsLeftOut)
{
    Bytes d = cameraConfiguration();
    d[kCameraTerminalAt + 14] = 4; // bControlSize 4, but only 3 bytes follow
    const auto layout = parseVideoControl(d);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->cameraTerminalId, 0);
    EXPECT_EQ(layout->processingUnitId, 2);
    EXPECT_EQ(offeredNames(*layout), "autoWhiteBalance,whiteBalanceTemperature,brightness,contrast");
}

TEST(UvcRequests, addressTheSelectorOnItsEntityAndInterface)
{
    VideoControlLayout layout;
    layout.interfaceNumber = 3;
    layout.cameraTerminalId = 1;
    layout.processingUnitId = 5;

    const ControlRequest exposure = controlRequest(kGetMax, controlMapping(ControlId::exposure), layout);
    EXPECT_EQ(exposure.requestType, 0xA1);
    EXPECT_EQ(exposure.request, 0x83);
    EXPECT_EQ(exposure.value, 0x0400);
    EXPECT_EQ(exposure.index, 0x0103);
    EXPECT_EQ(exposure.length, 4);

    const ControlRequest brightness = controlRequest(kSetCur, controlMapping(ControlId::brightness), layout);
    EXPECT_EQ(brightness.requestType, 0x21);
    EXPECT_EQ(brightness.request, 0x01);
    EXPECT_EQ(brightness.value, 0x0200);
    EXPECT_EQ(brightness.index, 0x0503);
    EXPECT_EQ(brightness.length, 2);

    const ControlRequest lineFrequency = controlRequest(kGetDef, controlMapping(ControlId::powerLineFrequency), layout);
    EXPECT_EQ(lineFrequency.request, 0x87);
    EXPECT_EQ(lineFrequency.value, 0x0500);
    EXPECT_EQ(lineFrequency.length, 1);
}

TEST(UvcRequests, valuesAreLittleEndianAndSignedOnlyForBrightness)
{
    struct Case
    {
        ControlId id;
        Bytes bytes;
        int value;
    };
    const Case cases[] = {
        {ControlId::brightness, {0xF6, 0xFF}, -10},
        {ControlId::brightness, {0x40, 0x00}, 64},
        {ControlId::contrast, {0xF6, 0xFF}, 65526},
        {ControlId::whiteBalanceTemperature, {0x8C, 0x0A}, 2700},
        {ControlId::exposure, {0x39, 0x05, 0x00, 0x00}, 1337},
        {ControlId::autoExposure, {0x08}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(controlName(c.id).toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(decodeValue(controlMapping(c.id), c.bytes), c.value);
        std::array<std::uint8_t, 4> encoded{};
        encodeValue(controlMapping(c.id), c.value, encoded);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + controlMapping(c.id).size), c.bytes);
    }
    // Short answers are no value; a 4-byte value above int's range is clamped.
    EXPECT_FALSE(decodeValue(controlMapping(ControlId::focus), Bytes{0x01}));
    EXPECT_EQ(decodeValue(controlMapping(ControlId::exposure), Bytes{0xFF, 0xFF, 0xFF, 0xFF}), INT_MAX);
}

TEST(UvcRequests, automaticExposureMapsOntoTheModeBitmap)
{
    EXPECT_TRUE(aeModeIsAutomatic(kAeAuto));
    EXPECT_TRUE(aeModeIsAutomatic(kAeAperturePriority));
    EXPECT_FALSE(aeModeIsAutomatic(kAeManual));
    EXPECT_FALSE(aeModeIsAutomatic(kAeShutterPriority));

    struct Case
    {
        bool automatic;
        std::optional<int> supported;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {true, 0x0F, kAeAuto},
        {true, kAeManual | kAeAperturePriority, kAeAperturePriority},
        {true, std::nullopt, kAeAperturePriority},
        {false, 0x0F, kAeManual},
        {false, kAeAuto | kAeShutterPriority, kAeShutterPriority},
        {false, std::nullopt, kAeManual},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.automatic) + " " + std::to_string(c.supported.value_or(-1)));
        EXPECT_EQ(aeModeFor(c.automatic, c.supported), c.mode);
    }
}

TEST(UvcRequests, powerLineChoicesFollowTheClassVersionAndTheDevicesMaximum)
{
    EXPECT_EQ(powerLineChoices(0x0110, std::nullopt), (QList<int>{0, 1, 2}));
    EXPECT_EQ(powerLineChoices(0x0150, std::nullopt), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(powerLineChoices(0x0150, 2), (QList<int>{0, 1, 2}));
}

TEST(UvcIdentifiers, usbFactsComeFromTheCaptureIdentifier)
{
    struct Case
    {
        const char *identifier;
        std::optional<UsbDeviceFacts> facts;
    };
    const Case cases[] = {
        {"0x14200000046D0825", UsbDeviceFacts{0x14200000, 0x046D, 0x0825}},
        {"0x01400000046d0825/video0", UsbDeviceFacts{0x01400000, 0x046D, 0x0825}},
        {"0x14200000046D082", std::nullopt},   // a digit short
        {"0x14200000046D08251", std::nullopt}, // a digit over
        {"0x14200000046G0825", std::nullopt},  // not hexadecimal
        {"v4l2:/dev/video0", std::nullopt},
        {"vcam1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(usbDeviceFacts(QString::fromLatin1(c.identifier)), c.facts);
    }
}
