/*
 * Gives the compiler just enough of the two C interfaces to check the IOKit backend on a system
 * without them. The handle types are pointers to structs that are only named, or plain integers,
 * so the backend can pass them around but not look inside. Functions and constants are declared
 * without a definition, which is enough to compile but not to link. A new framework call in the
 * backend needs its declaration here as well.
 */
#pragma once

// The few CoreFoundation and IOKit names the IOKit backend uses, declared by us so that
// the backend is compiled on Linux too (never linked there). Each declaration follows
// the documented C interface; nothing else of the two frameworks is described here.
// Used only when __APPLE__ is not defined.

#include <cstdint>

extern "C" {

// ---- CoreFoundation ----
typedef unsigned char Boolean;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef std::uint32_t CFStringEncoding;
typedef CFIndex CFNumberType;
typedef const void *CFTypeRef;
typedef const struct __CFString *CFStringRef;
typedef const struct __CFDictionary *CFDictionaryRef;
// The same struct as above without const, so a mutable dictionary converts to CFDictionaryRef
// without a cast, as start() needs when it registers its matching dictionaries.
typedef struct __CFDictionary *CFMutableDictionaryRef;
typedef const struct __CFNumber *CFNumberRef;
typedef const struct __CFBoolean *CFBooleanRef;
typedef const struct __CFAllocator *CFAllocatorRef;
typedef struct __CFRunLoop *CFRunLoopRef;
typedef struct __CFRunLoopSource *CFRunLoopSourceRef;

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };
// The type passed to CFNumberGetValue must agree with the variable behind valuePtr: std::int64_t
// for the first, double for the second.
enum : CFNumberType { kCFNumberSInt64Type = 4, kCFNumberFloat64Type = 6 };

extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFStringRef kCFRunLoopCommonModes;

// Takes no null reference, so CFHandle tests for one first.
void CFRelease(CFTypeRef ref);
CFTypeID CFGetTypeID(CFTypeRef ref);
CFTypeID CFDictionaryGetTypeID(void);
CFTypeID CFStringGetTypeID(void);
CFTypeID CFNumberGetTypeID(void);
CFTypeID CFBooleanGetTypeID(void);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Fills arrays the caller has sized with CFDictionaryGetCount. The keys and values stay owned by
// the dictionary and must not be released.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void **keys, const void **values);
CFIndex CFStringGetLength(CFStringRef string);
// The result leaves out the terminating zero, which the caller has to add.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef string, char *buffer, CFIndex bufferSize, CFStringEncoding encoding);
Boolean CFNumberIsFloatType(CFNumberRef number);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void *valuePtr);
Boolean CFBooleanGetValue(CFBooleanRef boolean);
CFRunLoopRef CFRunLoopGetCurrent(void);
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);

// ---- IOKit ----
typedef int kern_return_t;
typedef unsigned int mach_port_t;
// IOKit objects are integer handles, and 0 means none. Iterators and registry entries are objects
// too, so IOObjectRelease takes all of them.
typedef mach_port_t io_object_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_registry_entry_t;
typedef std::uint32_t IOOptionBits;
typedef struct IONotificationPort *IONotificationPortRef;
// refcon is the pointer given at registration; the backend passes itself.
typedef void (*IOServiceMatchingCallback)(void *refcon, io_iterator_t iterator);

#define KERN_SUCCESS 0
#define kIOServicePlane "IOService"
#define kIOMatchedNotification "IOServiceMatched"
#define kIOTerminatedNotification "IOServiceTerminate"

extern const mach_port_t kIOMainPortDefault;
// The older name of the constant above. start() mentions both, so both have to be declared.
extern const mach_port_t kIOMasterPortDefault;

IONotificationPortRef IONotificationPortCreate(mach_port_t mainPort);
void IONotificationPortDestroy(IONotificationPortRef notify);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify);
CFMutableDictionaryRef IOServiceMatching(const char *name);
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char *notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void *refCon, io_iterator_t *notification);
// Returns 0 at the end of the iterator. Any other result is a reference the caller must release.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
// On success the caller owns the new dictionary.
kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry, CFMutableDictionaryRef *properties,
                                                CFAllocatorRef allocator, IOOptionBits options);
// On success the caller owns the reference to the parent.
kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const char *plane,
                                            io_registry_entry_t *parent);

} // extern "C"

// The run-time OS check of the Apple build; the declared build takes the newer branch.
#define VIDORA_MACOS_12_OR_LATER() true
