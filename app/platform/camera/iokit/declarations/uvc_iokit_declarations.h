#pragma once

// The CoreFoundation, IOKit and IOUSBLib names the UVC controls backend uses, declared by
// us so that the backend is compiled on Linux too (never linked or run there). Each
// declaration follows the documented C interface; nothing else of the frameworks is
// described here. The plug-in interface structs list only the members the backend calls,
// so their layout is not the frameworks' one: it is never used at run time. Included only
// when __APPLE__ is not defined.

#include <cstdint>

extern "C" {

// ---- Mac types ----
typedef std::uint8_t UInt8;
typedef std::uint16_t UInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;

// ---- CoreFoundation ----
typedef unsigned char Boolean;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef std::uint32_t CFStringEncoding;
typedef CFIndex CFNumberType;
typedef const void *CFTypeRef;
typedef const struct __CFString *CFStringRef;
typedef const struct __CFDictionary *CFDictionaryRef;
typedef struct __CFDictionary *CFMutableDictionaryRef;
typedef const struct __CFNumber *CFNumberRef;
typedef const struct __CFAllocator *CFAllocatorRef;
typedef const struct __CFUUID *CFUUIDRef;

// The 16 bytes of a UUID, as plug-in interface queries take them.
struct CFUUIDBytes
{
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };
enum : CFNumberType { kCFNumberSInt64Type = 4 };

extern const CFAllocatorRef kCFAllocatorDefault;

void CFRelease(CFTypeRef ref);
CFTypeID CFGetTypeID(CFTypeRef ref);
CFTypeID CFNumberGetTypeID(void);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void *valuePtr);
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char *cString, CFStringEncoding encoding);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

// ---- COM-style plug-in interfaces ----
typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void *LPVOID;
typedef CFUUIDBytes REFIID;
#define S_OK ((HRESULT)0)

// ---- IOKit ----
typedef int kern_return_t;
typedef kern_return_t IOReturn;
typedef unsigned int mach_port_t;
typedef mach_port_t io_object_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_service_t;
typedef io_object_t io_registry_entry_t;
typedef std::uint32_t IOOptionBits;

#define KERN_SUCCESS 0
#define kIOReturnSuccess KERN_SUCCESS
#define MACH_PORT_NULL 0

CFMutableDictionaryRef IOServiceMatching(const char *name);
kern_return_t IOServiceGetMatchingServices(mach_port_t mainPort, CFDictionaryRef matching, io_iterator_t *existing);
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options);

// The plug-in interface a user client is reached through.
struct IOCFPlugInInterface
{
    HRESULT (*QueryInterface)(void *thisPointer, REFIID iid, LPVOID *ppv);
    ULONG (*Release)(void *thisPointer);
};

extern const CFUUIDRef kIOCFPlugInInterfaceID;

kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType, CFUUIDRef interfaceType,
                                                IOCFPlugInInterface ***theInterface, SInt32 *theScore);
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface **interface);

// ---- IOUSBLib ----
struct IOUSBConfigurationDescriptor
{
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt16 wTotalLength;
    UInt8 bNumInterfaces;
    UInt8 bConfigurationValue;
    UInt8 iConfiguration;
    UInt8 bmAttributes;
    UInt8 MaxPower;
};
typedef IOUSBConfigurationDescriptor *IOUSBConfigurationDescriptorPtr;

// A control transfer on the default pipe, with its timeouts in milliseconds.
struct IOUSBDevRequestTO
{
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
    void *pData;
    UInt32 wLenDone;
    UInt32 noDataTimeout;
    UInt32 completionTimeout;
};

struct IOUSBDeviceInterface182
{
    HRESULT (*QueryInterface)(void *thisPointer, REFIID iid, LPVOID *ppv);
    ULONG (*Release)(void *thisPointer);
    IOReturn (*GetConfigurationDescriptorPtr)(void *self, UInt8 configIndex, IOUSBConfigurationDescriptorPtr *desc);
    IOReturn (*DeviceRequestTO)(void *self, IOUSBDevRequestTO *req);
};

extern const CFUUIDRef kIOUSBDeviceUserClientTypeID;
extern const CFUUIDRef kIOUSBDeviceInterfaceID182;

} // extern "C"
