#include "platform/camera/iokit/uvc_controls_iokit.h"

#include "platform/camera/uvc_descriptors.h"

#if defined(__APPLE__)
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOCFPlugIn.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/usb/IOUSBLib.h>
#else
// Elsewhere this file is only compiled, against our own declarations, so it cannot rot.
#include "declarations/uvc_iokit_declarations.h"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

// How the requests reach the camera. IOUSBLib's device interface (IOUSBDeviceInterface182)
// sends a control transfer on the device's default pipe with DeviceRequestTO without the
// device being opened: only requests that change the device's state (standard requests
// such as SET_CONFIGURATION) need USBDeviceOpen, and UVC class requests are not among
// them. The system's camera driver keeps the device and its interfaces meanwhile, and the
// application needs no entitlement. The IOUSBHost framework's device and interface
// objects are not used: creating one opens the service for exclusive use (or, to take it
// from its driver, needs the device-capture entitlement), which a capture application
// cannot do while the camera streams.

namespace vidora::camera {

namespace {

// Control transfers give up after this long (ms), with or without data moving.
constexpr UInt32 kRequestTimeoutMs = 500;

// The USB device classes a camera is registered as: IOUSBHostDevice since the USB stack
// was rewritten (OS X 10.11), IOUSBDevice before.
constexpr std::array<const char *, 2> kDeviceClasses{"IOUSBHostDevice", "IOUSBDevice"};

// One IOKit object reference, released once.
class IOObject
{
public:
    explicit IOObject(io_object_t object = 0) : object_(object) {}
    ~IOObject()
    {
        if (object_)
            IOObjectRelease(object_);
    }
    IOObject(const IOObject &) = delete;
    IOObject &operator=(const IOObject &) = delete;
    IOObject(IOObject &&other) noexcept : object_(other.object_) { other.object_ = 0; }
    io_object_t get() const { return object_; }

private:
    io_object_t object_;
};

// One CoreFoundation reference from a Create/Copy call, released once.
class CFHandle
{
public:
    explicit CFHandle(CFTypeRef ref = nullptr) : ref_(ref) {}
    ~CFHandle()
    {
        if (ref_)
            CFRelease(ref_);
    }
    CFHandle(const CFHandle &) = delete;
    CFHandle &operator=(const CFHandle &) = delete;
    CFTypeRef get() const { return ref_; }

private:
    CFTypeRef ref_;
};

// The device's user-client interface, released once.
class UsbDevice
{
public:
    explicit UsbDevice(IOUSBDeviceInterface182 **device) : device_(device) {}
    ~UsbDevice()
    {
        if (device_)
            (*device_)->Release(device_);
    }
    UsbDevice(const UsbDevice &) = delete;
    UsbDevice &operator=(const UsbDevice &) = delete;
    UsbDevice(UsbDevice &&other) noexcept : device_(other.device_) { other.device_ = nullptr; }
    IOUSBDeviceInterface182 **get() const { return device_; }

private:
    IOUSBDeviceInterface182 **device_;
};

std::optional<std::int64_t> numberProperty(io_registry_entry_t entry, const char *key)
{
    const CFHandle name(CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8));
    if (!name.get())
        return std::nullopt;
    const CFHandle value(
        IORegistryEntryCreateCFProperty(entry, static_cast<CFStringRef>(name.get()), kCFAllocatorDefault, 0));
    if (!value.get() || CFGetTypeID(value.get()) != CFNumberGetTypeID())
        return std::nullopt;
    std::int64_t number = 0;
    if (!CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberSInt64Type, &number))
        return std::nullopt;
    return number;
}

bool matches(io_registry_entry_t entry, const uvc::UsbDeviceFacts &facts)
{
    return numberProperty(entry, "locationID") == std::int64_t(facts.location)
        && numberProperty(entry, "idVendor") == std::int64_t(facts.vendorId)
        && numberProperty(entry, "idProduct") == std::int64_t(facts.productId);
}

// The registry entry of the attached USB device at the location, checked to be the same
// vendor's same product.
IOObject findDevice(const uvc::UsbDeviceFacts &facts)
{
    for (const char *deviceClass : kDeviceClasses) {
        io_iterator_t found = 0;
        // The matching dictionary is consumed by the call; MACH_PORT_NULL asks for the
        // default main port on every system version.
        if (IOServiceGetMatchingServices(MACH_PORT_NULL, IOServiceMatching(deviceClass), &found) != KERN_SUCCESS)
            continue;
        const IOObject iterator(found);
        while (const io_object_t next = IOIteratorNext(iterator.get())) {
            IOObject entry(next);
            if (matches(entry.get(), facts))
                return entry;
        }
    }
    return IOObject();
}

IOUSBDeviceInterface182 **openUserClient(io_service_t service)
{
    IOCFPlugInInterface **plugin = nullptr;
    SInt32 score = 0;
    if (IOCreatePlugInInterfaceForService(service, kIOUSBDeviceUserClientTypeID, kIOCFPlugInInterfaceID, &plugin,
                                          &score)
            != kIOReturnSuccess
        || !plugin)
        return nullptr;
    IOUSBDeviceInterface182 **device = nullptr;
    const HRESULT result = (*plugin)->QueryInterface(plugin, CFUUIDGetUUIDBytes(kIOUSBDeviceInterfaceID182),
                                                     reinterpret_cast<LPVOID *>(&device));
    IODestroyPlugInInterface(plugin);
    if (result != S_OK)
        return nullptr;
    return device;
}

QString returnCode(IOReturn code)
{
    return QStringLiteral("IOKit 0x%1").arg(std::uint32_t(code), 8, 16, QLatin1Char('0'));
}

// An answer to one GET request.
struct Reading
{
    IOReturn code = kIOReturnSuccess;
    std::optional<int> value;
};

class IOKitUvcControls final : public CameraControls
{
public:
    IOKitUvcControls(UsbDevice device, const uvc::VideoControlLayout &layout)
        : device_(std::move(device)), layout_(layout)
    {
    }

    QList<ControlInfo> query() override
    {
        QList<ControlInfo> controls;
        for (const ControlId id : layout_.offeredControls()) {
            if (auto control = read(uvc::controlMapping(id)))
                controls.append(*control);
        }
        return controls;
    }

    ControlResult set(ControlId id, int value) override
    {
        if (!layout_.offers(id))
            return {ControlOutcome::unsupported, {}};
        const uvc::ControlMapping &mapping = uvc::controlMapping(id);

        int sent = 0;
        if (mapping.kind == ControlKind::toggle) {
            if (id == ControlId::autoExposure)
                sent = uvc::aeModeFor(value != 0, get(uvc::kGetRes, mapping).value);
            else
                sent = value != 0 ? 1 : 0;
        } else {
            IOReturn code = kIOReturnSuccess;
            const std::optional<ControlInfo> control = read(mapping, &code);
            if (!control)
                return {ControlOutcome::refused,
                        QStringLiteral("the camera did not report its %1 range (%2)")
                            .arg(controlName(id),
                                 code == kIOReturnSuccess ? QStringLiteral("short answer") : returnCode(code))};
            sent = fittedValue(*control, value);
        }

        std::array<std::uint8_t, 4> bytes{};
        uvc::encodeValue(mapping, sent, bytes);
        const IOReturn code = transfer(uvc::controlRequest(uvc::kSetCur, mapping, layout_), bytes.data(), nullptr);
        if (code != kIOReturnSuccess)
            return {ControlOutcome::refused,
                    QStringLiteral("the camera refused %1 = %2 (%3)").arg(controlName(id)).arg(sent).arg(returnCode(code))};
        return {ControlOutcome::applied, {}};
    }

private:
    IOReturn transfer(const uvc::ControlRequest &request, std::uint8_t *data, UInt32 *done)
    {
        IOUSBDevRequestTO setup{};
        setup.bmRequestType = request.requestType;
        setup.bRequest = request.request;
        setup.wValue = request.value;
        setup.wIndex = request.index;
        setup.wLength = request.length;
        setup.pData = data;
        setup.noDataTimeout = kRequestTimeoutMs;
        setup.completionTimeout = kRequestTimeoutMs;
        const IOReturn code = (*device_.get())->DeviceRequestTO(device_.get(), &setup);
        if (done)
            *done = setup.wLenDone;
        return code;
    }

    Reading get(std::uint8_t request, const uvc::ControlMapping &mapping)
    {
        std::array<std::uint8_t, 4> bytes{};
        UInt32 done = 0;
        Reading reading;
        reading.code = transfer(uvc::controlRequest(request, mapping, layout_), bytes.data(), &done);
        if (reading.code == kIOReturnSuccess)
            reading.value = uvc::decodeValue(mapping, std::span<const std::uint8_t>(bytes.data(), std::min<size_t>(done, 4)));
        return reading;
    }

    // The control as the device reports it now; none when it does not answer GET_CUR (or,
    // for a range, GET_MIN and GET_MAX). `failure` gets the first refusing request's code.
    std::optional<ControlInfo> read(const uvc::ControlMapping &mapping, IOReturn *failure = nullptr)
    {
        auto required = [&](std::uint8_t request) {
            const Reading reading = get(request, mapping);
            if (!reading.value && failure && *failure == kIOReturnSuccess)
                *failure = reading.code;
            return reading.value;
        };
        const std::optional<int> current = required(uvc::kGetCur);
        if (!current)
            return std::nullopt;
        const std::optional<int> byDefault = get(uvc::kGetDef, mapping).value;

        ControlInfo control;
        control.id = mapping.id;
        control.kind = mapping.kind;
        switch (mapping.kind) {
        case ControlKind::toggle: {
            const bool isAe = mapping.id == ControlId::autoExposure;
            auto on = [isAe](int raw) { return isAe ? uvc::aeModeIsAutomatic(raw) : raw != 0; };
            control.minimum = 0;
            control.maximum = 1;
            control.step = 1;
            control.value = on(*current) ? 1 : 0;
            control.defaultValue = byDefault ? (on(*byDefault) ? 1 : 0) : control.value;
            break;
        }
        case ControlKind::choice: {
            control.choices = uvc::powerLineChoices(layout_.uvcVersion, get(uvc::kGetMax, mapping).value);
            if (control.choices.isEmpty())
                return std::nullopt;
            control.minimum = control.choices.first();
            control.maximum = control.choices.last();
            control.step = 1;
            control.value = *current;
            control.defaultValue = byDefault.value_or(*current);
            break;
        }
        case ControlKind::range: {
            const std::optional<int> minimum = required(uvc::kGetMin);
            const std::optional<int> maximum = required(uvc::kGetMax);
            if (!minimum || !maximum || *maximum < *minimum)
                return std::nullopt;
            const std::optional<int> resolution = get(uvc::kGetRes, mapping).value;
            control.minimum = *minimum;
            control.maximum = *maximum;
            control.step = resolution && *resolution > 0 ? *resolution : 1;
            control.value = *current;
            control.defaultValue = byDefault.value_or(*current);
            break;
        }
        }
        return control;
    }

    UsbDevice device_;
    uvc::VideoControlLayout layout_;
};

} // namespace

std::unique_ptr<CameraControls> uvcControlsForIdentifier(const QString &identifier)
{
    const std::optional<uvc::UsbDeviceFacts> facts = uvc::usbDeviceFacts(identifier);
    if (!facts)
        return nullptr;
    const IOObject service = findDevice(*facts);
    if (!service.get())
        return nullptr;
    UsbDevice device(openUserClient(service.get()));
    if (!device.get())
        return nullptr;

    // The descriptor stays owned by the device interface; it is read at once.
    IOUSBConfigurationDescriptorPtr configuration = nullptr;
    if ((*device.get())->GetConfigurationDescriptorPtr(device.get(), 0, &configuration) != kIOReturnSuccess
        || !configuration)
        return nullptr;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(configuration);
    const size_t totalLength = size_t(bytes[2]) | (size_t(bytes[3]) << 8); // wTotalLength, little-endian
    const std::optional<uvc::VideoControlLayout> layout =
        uvc::parseVideoControl(std::span<const std::uint8_t>(bytes, totalLength));
    if (!layout)
        return nullptr;

    return std::make_unique<IOKitUvcControls>(std::move(device), *layout);
}

} // namespace vidora::camera
