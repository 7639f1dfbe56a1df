/*
 * Turns IOKit's notifications about USB devices into lists of registry entries for the listener.
 * start() opens a notification port, puts its source on a run loop, registers one iterator for
 * arrivals and one for removals, and drains both once. After that IOKit calls deviceMatched or
 * deviceTerminated, and both lead back to drain(). An entry reads its properties only when asked,
 * converting them through toPropertyMap, toValue and toText. Small owner classes release the
 * references, and Native keeps the port and iterators for the backend's lifetime.
 */
#include "iokit_backend.h"

#if defined(__APPLE__)
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
// A macro and not a function, because clang understands __builtin_available only when it stands
// directly in a condition.
#define VIDORA_MACOS_12_OR_LATER() __builtin_available(macOS 12.0, *)
#else
// Elsewhere this file is only compiled, against our own declarations, so it cannot rot.
#include "declarations/iokit_declarations.h"
#endif

#include <vector>

namespace vidora::portwatch {

namespace {

// One IOKit object reference, released once.
class IOObject
{
public:
    // Takes over the caller's reference without adding one; 0 stands for no object.
    explicit IOObject(io_object_t object = 0) : object_(object) {}
    ~IOObject()
    {
        if (object_)
            IOObjectRelease(object_);
    }
    // A copy would release the same reference a second time.
    IOObject(const IOObject &) = delete;
    IOObject &operator=(const IOObject &) = delete;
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

std::optional<QString> toText(CFStringRef string)
{
    const CFIndex length = CFStringGetLength(string);
    // The maximum size does not count the terminating zero, hence the extra byte. Without it a
    // string that fills the buffer would fail to convert.
    const CFIndex capacity = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    if (capacity <= 0)
        return std::nullopt;
    std::vector<char> buffer(size_t(capacity), '\0');
    if (!CFStringGetCString(string, buffer.data(), capacity, kCFStringEncodingUTF8))
        return std::nullopt;
    return QString::fromUtf8(buffer.data());
}

// Strings, numbers and booleans: the property kinds the plug-in reads. Other kinds
// (data, arrays, nested dictionaries) are left out of the map.
std::optional<channel::Value> toValue(CFTypeRef ref)
{
    if (!ref)
        return std::nullopt;
    const CFTypeID type = CFGetTypeID(ref);
    if (type == CFStringGetTypeID()) {
        if (auto text = toText(static_cast<CFStringRef>(ref)))
            return channel::Value(*text);
    } else if (type == CFBooleanGetTypeID()) {
        // Booleans have a type ID of their own, so a true property arrives as a bool and not as
        // the number 1.
        return channel::Value(bool(CFBooleanGetValue(static_cast<CFBooleanRef>(ref))));
    } else if (type == CFNumberGetTypeID()) {
        const auto number = static_cast<CFNumberRef>(ref);
        // Integers and floating-point numbers are read apart, so an integer keeps all its 64 bits;
        // a double is exact only up to 2 to the power of 53.
        if (CFNumberIsFloatType(number)) {
            double d = 0;
            if (CFNumberGetValue(number, kCFNumberFloat64Type, &d))
                return channel::Value(d);
        } else {
            std::int64_t n = 0;
            if (CFNumberGetValue(number, kCFNumberSInt64Type, &n))
                return channel::Value(n);
        }
    }
    return std::nullopt;
}

// None when a key is not a string: the map cannot be taken as string-keyed then.
std::optional<PropertyMap> toPropertyMap(CFDictionaryRef dictionary)
{
    const CFIndex count = CFDictionaryGetCount(dictionary);
    // Both arrays need room for count pointers before the call below fills them. The pointers are
    // borrowed from the dictionary.
    std::vector<const void *> keys(static_cast<size_t>(count));
    std::vector<const void *> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    PropertyMap map;
    for (CFIndex i = 0; i < count; ++i) {
        const auto key = static_cast<CFTypeRef>(keys[size_t(i)]);
        if (!key || CFGetTypeID(key) != CFStringGetTypeID())
            return std::nullopt;
        const auto name = toText(static_cast<CFStringRef>(key));
        if (!name)
            return std::nullopt;
        // An unsupported value only loses its own entry, whereas a key that cannot be read gives
        // up the whole map.
        if (auto value = toValue(static_cast<CFTypeRef>(values[size_t(i)])))
            map.insert(*name, std::move(*value));
    }
    return map;
}

class IOKitEntry : public RegistryEntry
{
public:
    explicit IOKitEntry(io_registry_entry_t entry) : entry_(entry) {}

    // The number refers to the object only while this entry holds its reference.
    quint64 handle() const override { return entry_.get(); }

    PropertyRead readProperties() const override
    {
        CFMutableDictionaryRef properties = nullptr;
        const kern_return_t result =
            IORegistryEntryCreateCFProperties(entry_.get(), &properties, kCFAllocatorDefault, 0);
        // Takes ownership before the first check, so the dictionary is released on each return
        // path.
        const CFHandle owner(properties);
        if (result != KERN_SUCCESS)
            return {int(result), std::nullopt};
        // The call succeeded but gave no dictionary: code 0 with no map, which tells this case
        // from an IOKit error above.
        if (!properties || CFGetTypeID(properties) != CFDictionaryGetTypeID())
            return {0, std::nullopt};
        return {0, toPropertyMap(properties)};
    }

    EntryPtr parent() const override
    {
        io_registry_entry_t parentEntry = 0;
        // Any failure ends the walk upwards with nullptr, including the one at the root, which has
        // no parent.
        if (IORegistryEntryGetParentEntry(entry_.get(), kIOServicePlane, &parentEntry) != KERN_SUCCESS)
            return nullptr;
        // The new entry takes over the reference that the call returned.
        return std::make_shared<IOKitEntry>(parentEntry);
    }

private:
    IOObject entry_;
};

void deviceMatched(void *context, io_iterator_t iterator)
{
    // context is the backend that start() registered, so it must outlive the notifications.
    static_cast<IOKitUsbBackend *>(context)->drain(iterator, true);
}

void deviceTerminated(void *context, io_iterator_t iterator)
{
    static_cast<IOKitUsbBackend *>(context)->drain(iterator, false);
}

} // namespace

struct IOKitUsbBackend::Native {
    IONotificationPortRef usbNotificationPort = nullptr;
    io_iterator_t addedIterator = 0;
    io_iterator_t removedIterator = 0;

    // Releases the iterators before the port they were registered on. Zero and null fields are
    // skipped, so this also cleans up after a start() that stopped halfway.
    ~Native()
    {
        if (addedIterator)
            IOObjectRelease(addedIterator);
        if (removedIterator)
            IOObjectRelease(removedIterator);
        if (usbNotificationPort)
            IONotificationPortDestroy(usbNotificationPort);
    }
};

IOKitUsbBackend::IOKitUsbBackend(QObject *parent) : UsbBackend(parent), native_(std::make_unique<Native>()) {}

IOKitUsbBackend::~IOKitUsbBackend() = default;

// The iterator is a plain unsigned int here, the type behind io_iterator_t, so the header can do
// without IOKit.
void IOKitUsbBackend::drain(unsigned int iterator, bool added)
{
    EntryList entries;
    // Draining the whole iterator re-arms the notification.
    while (const io_object_t service = IOIteratorNext(iterator))
        entries.push_back(std::make_shared<IOKitEntry>(service));
    // Checked only after the loop: the iterator has to be emptied even when nobody listens. Unused
    // entries release their services when the list goes.
    const auto &callback = added ? listener_.added : listener_.removed;
    if (!entries.empty() && callback)
        callback(entries);
}

bool IOKitUsbBackend::start(Listener listener)
{
    // Stored first, because the drains at the end of this method already call it.
    listener_ = std::move(listener);
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif
    mach_port_t mainPort = kIOMasterPortDefault;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    // The newer constant exists only from macOS 12 on, so it may be used only inside this check.
    if (VIDORA_MACOS_12_OR_LATER())
        mainPort = kIOMainPortDefault;

    native_->usbNotificationPort = IONotificationPortCreate(mainPort);
    if (!native_->usbNotificationPort)
        return false;
    CFRunLoopSourceRef source = IONotificationPortGetRunLoopSource(native_->usbNotificationPort);
    if (!source)
        return false;
    // Callbacks arrive on the thread that calls start(), and only while its run loop runs.
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);

    // Each registration consumes its matching dictionary.
    CFMutableDictionaryRef matched = IOServiceMatching("IOUSBDevice");
    if (!matched)
        return false;
    IOServiceAddMatchingNotification(native_->usbNotificationPort, kIOMatchedNotification, matched, &deviceMatched,
                                     this, &native_->addedIterator);
    CFMutableDictionaryRef terminated = IOServiceMatching("IOUSBDevice");
    if (!terminated)
        return false;
    IOServiceAddMatchingNotification(native_->usbNotificationPort, kIOTerminatedNotification, terminated,
                                     &deviceTerminated, this, &native_->removedIterator);

    // The first drain reports the devices already plugged in, before start() returns. Both
    // iterators must be emptied once, since IOKit sends no notification for them until then.
    drain(native_->addedIterator, true);
    drain(native_->removedIterator, false);
    return true;
}

} // namespace vidora::portwatch
