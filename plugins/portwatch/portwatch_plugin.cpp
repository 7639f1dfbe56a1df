/*
 * Turns the attach and detach reports of the USB backends into device records, keeps the attached
 * ones in a table and announces changes over a method channel. registerWith() installs the call
 * handler, gives the plug-in to the registrar and only then starts the backends, whose callbacks
 * lead to handleDeviceAdded() and handleDeviceRemoved(). Both build the record with
 * getDeviceInfo(), and its "deviceId" is the key of the table. Calls from the application enter at
 * handle(), which answers the device list from that table and passes device commands to
 * deviceCommand() for an argument check and a fixed reply.
 */
#include "portwatch_plugin.h"

#include "portwatch_log.h"

#include "backends/virtual/virtual_backend.h"

#if defined(__APPLE__)
#include "backends/iokit/iokit_backend.h"
#elif defined(__linux__)
#include "backends/udev/udev_backend.h"
#endif

#include <array>

namespace vidora::portwatch {

using channel::MethodCall;
using channel::MethodResult;
using channel::StringMap;
using channel::Value;

namespace {

const QString kDeviceId = QStringLiteral("deviceId");

// A property that is missing and one that holds another type both come back as none, so callers
// need no separate type check.
std::optional<std::int64_t> integerProperty(const PropertyMap &properties, const QString &name)
{
    const Value *value = properties.find(name);
    if (value && value->integer())
        return *value->integer();
    return std::nullopt;
}

std::optional<QString> stringProperty(const PropertyMap &properties, const QString &name)
{
    const Value *value = properties.find(name);
    if (value && value->string())
        return *value->string();
    return std::nullopt;
}

// A missing flag, or one that is not a boolean, counts as not built in.
bool builtInFlag(const PropertyMap &properties)
{
    const Value *value = properties.find(QStringLiteral("IOBuiltIn"));
    return value && value->boolean() && *value->boolean();
}

// The words that mark a camera built into the computer, in any of its languages.
const std::array<QString, 8> kBuiltInWords = {
    QStringLiteral("facetime"), QStringLiteral("integrated"), QStringLiteral("built-in"),
    QStringLiteral("built in"), QStringLiteral("macbook"),    QStringLiteral("\u5185\u8535"),
    QStringLiteral("\u5185\u7f6e"), QStringLiteral("\ub0b4\uc7a5"),
};

// The words are looked for anywhere inside the lower-cased product name, so they must be written
// in lower case; `type` is the "deviceType" the application receives.
struct NameRule {
    QStringList words;
    const char *type;
};

// The first rule that matches wins, so the order matters: "USB Camera Hub" contains both "camera"
// and "hub" and is reported as a camera.
const std::array<NameRule, 5> kNameRules = {{
    {{QStringLiteral("camera"), QStringLiteral("webcam")}, "camera"},
    {{QStringLiteral("mouse")}, "mouse"},
    {{QStringLiteral("keyboard")}, "keyboard"},
    {{QStringLiteral("hub")}, "hub"},
    {{QStringLiteral("otg")}, "otg"},
}};

} // namespace

// Backends are started in the order of this list, and the device table keeps report order, so
// moving the simulated backend ahead of the platform one can change which device comes first. On a
// system that is neither Apple nor Linux, the platform option adds nothing.
std::vector<std::unique_ptr<UsbBackend>> createBackends(const PortwatchOptions &options)
{
    std::vector<std::unique_ptr<UsbBackend>> backends;
    if (options.platformBackend) {
#if defined(__APPLE__)
        backends.push_back(std::make_unique<IOKitUsbBackend>());
#elif defined(__linux__)
        backends.push_back(std::make_unique<UdevUsbBackend>());
#endif
    }
    if (options.virtualCameras > 0)
        backends.push_back(std::make_unique<VirtualUsbBackend>(options.virtualCameras, options.virtualCameraName));
    return backends;
}

PortwatchPlugin *PortwatchPlugin::registerWith(channel::PluginRegistrar &registrar, const PortwatchOptions &options)
{
    return registerWith(registrar, createBackends(options));
}

// The registrar owns the plug-in; the pointer returned here is borrowed and must not be deleted.
PortwatchPlugin *PortwatchPlugin::registerWith(channel::PluginRegistrar &registrar,
                                               std::vector<std::unique_ptr<UsbBackend>> backends)
{
    auto methodChannel = std::make_unique<channel::MethodChannel>(registrar.messenger(), kChannelName);
    // Taken before the unique_ptr is moved into the plug-in. The move passes on the pointer and
    // leaves the channel object where it is, so the reference stays valid.
    channel::MethodChannel &channelRef = *methodChannel;
    std::unique_ptr<PortwatchPlugin> plugin(new PortwatchPlugin(std::move(methodChannel), std::move(backends)));
    PortwatchPlugin *instance = plugin.get();
    channelRef.setMethodCallHandler(
        [instance](const MethodCall &call, MethodResult result) { instance->handle(call, std::move(result)); });
    registrar.keep(std::move(plugin));
    // Comes last because a backend may report devices already attached from within its start(). By
    // then the handler is in place and the plug-in has its owner.
    instance->initializeUsbDeviceListening();
    return instance;
}

PortwatchPlugin::PortwatchPlugin(std::unique_ptr<channel::MethodChannel> methodChannel,
                                 std::vector<std::unique_ptr<UsbBackend>> backends)
    : channel_(std::move(methodChannel)), backends_(std::move(backends))
{
    for (const auto &backend : backends_) {
        // The unique_ptr is the sole owner. A QObject parent would delete its child too, and the
        // backend would be destroyed twice.
        backend->setParent(nullptr);
        // A borrowed pointer into backends_, valid as long as that list holds the backend. With
        // several simulated backends the last one is remembered.
        if (auto *simulated = qobject_cast<VirtualUsbBackend *>(backend.get()))
            virtualBackend_ = simulated;
    }
}

PortwatchPlugin::~PortwatchPlugin()
{
    // The handler set by registerWith() captures a bare pointer to this object, so it is taken out
    // before the members are destroyed.
    if (channel_)
        channel_->setMethodCallHandler({});
}

double PortwatchPlugin::nowSeconds() const
{
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    // Counted in microseconds before the division, so the fraction of a second survives: 1500000
    // becomes 1.5.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    return double(micros) / 1e6;
}

// ---- listening ----------------------------------------------------------------------

void PortwatchPlugin::initializeUsbDeviceListening()
{
    // All backends feed the same two handlers, so their devices share one table and one space of
    // identifiers.
    for (const auto &backend : backends_) {
        backend->start({[this](const EntryList &entries) { handleDeviceAdded(entries); },
                        [this](const EntryList &entries) { handleDeviceRemoved(entries); }});
    }
}

void PortwatchPlugin::handleDeviceAdded(const EntryList &entries)
{
    for (const EntryPtr &entry : entries) {
        if (!entry)
            continue;
        // A failed read gives an empty record, and the entry is then skipped without stopping the
        // rest of the list.
        const StringMap record = getDeviceInfo(*entry);
        const Value *id = record.find(kDeviceId);
        if (record.isEmpty() || !id || !id->string())
            continue;
        // The table is updated before the event goes out, so an application that reacts by asking
        // for the list finds the device in it. A known identifier has its record replaced in
        // place.
        connectedDevices_.insert(*id->string(), record);
        if (channel_)
            channel_->invokeMethod(QStringLiteral("usbDeviceAdded"), Value(record.withoutNulls()));
    }
}

void PortwatchPlugin::handleDeviceRemoved(const EntryList &entries)
{
    for (const EntryPtr &entry : entries) {
        if (!entry)
            continue;
        // The record is built anew from the entry instead of being looked up. This finds the right
        // row only if the entry still reads the same vendor, product, serial number and location
        // as on arrival, so backends have to hand back an entry that can answer after the device
        // is gone.
        const StringMap record = getDeviceInfo(*entry);
        const Value *id = record.find(kDeviceId);
        if (record.isEmpty() || !id || !id->string())
            continue;
        // The event follows whether or not the table had a row under this identifier.
        connectedDevices_.remove(*id->string());
        if (channel_)
            channel_->invokeMethod(QStringLiteral("usbDeviceRemoved"), Value(record.withoutNulls()));
    }
}

// ---- device records -------------------------------------------------------------------

std::optional<PropertyMap> PortwatchPlugin::getIOProperties(const RegistryEntry &entry) const
{
    PropertyRead read = entry.readProperties();
    // A failing status and a missing map are treated alike and without a diagnostic line, unlike
    // in getDeviceInfo().
    if (read.status != 0 || !read.map)
        return std::nullopt;
    // A member of a local is not moved implicitly on return; without std::move the whole map would
    // be copied.
    return std::move(read.map);
}

// Reads the flag of the two entries above the device, not its own. With the udev backend these are
// the port and the hub: a device in an open port (false) of a hub wired into the machine (true)
// counts as built in. No parent, or one that cannot be read, ends the search with false; a
// grandparent that cannot be read leaves the parent's answer standing.
bool PortwatchPlugin::isBuiltIn(const RegistryEntry &entry) const
{
    const EntryPtr parent = entry.parent();
    if (!parent)
        return false;
    const auto parentProperties = getIOProperties(*parent);
    if (!parentProperties)
        return false;
    bool builtIn = builtInFlag(*parentProperties);
    if (const EntryPtr grandparent = parent->parent()) {
        if (const auto grandparentProperties = getIOProperties(*grandparent))
            builtIn = builtIn || builtInFlag(*grandparentProperties);
    }
    return builtIn;
}

// An empty map means that the properties could not be read. Otherwise "deviceId", "connectedAt",
// "isBuiltIn" and "deviceType" are set in every record, while the remaining fields are left out
// when their property is absent or of another type.
StringMap PortwatchPlugin::getDeviceInfo(const RegistryEntry &entry)
{
    writeDiagnostic(QStringLiteral("Getting device info for device: ") + QString::number(entry.handle()));
    const PropertyRead read = entry.readProperties();
    writeDiagnostic(QStringLiteral("IORegistryEntryCreateCFProperties returned: ") + QString::number(read.status));
    if (read.status != 0) {
        writeDiagnostic(QStringLiteral("Failed to get device properties, result: ") + QString::number(read.status));
        return {};
    }
    if (!read.map) {
        writeDiagnostic(QStringLiteral("Failed to convert properties to [String: Any]"));
        return {};
    }
    const PropertyMap &properties = *read.map;
    writeDiagnostic(QStringLiteral("Device properties: ") + channel::toDebugText(Value(properties)));

    StringMap record;
    const auto vendorId = integerProperty(properties, QStringLiteral("idVendor"));
    const auto productId = integerProperty(properties, QStringLiteral("idProduct"));
    const auto serial = stringProperty(properties, QStringLiteral("kUSBSerialNumberString"));
    const auto productName = stringProperty(properties, QStringLiteral("kUSBProductString"));
    const auto vendorName = stringProperty(properties, QStringLiteral("kUSBVendorString"));
    if (vendorId)
        record.insert(QStringLiteral("vendorId"), Value(*vendorId));
    if (productId)
        record.insert(QStringLiteral("productId"), Value(*productId));
    if (serial)
        record.insert(QStringLiteral("serialNumber"), Value(*serial));
    if (productName)
        record.insert(QStringLiteral("productName"), Value(*productName));
    if (vendorName)
        record.insert(QStringLiteral("vendorName"), Value(*vendorName));

    // Where the device is plugged in, also for a device with a serial number: the
    // application tells two units of one model apart by it, and finds each one's
    // capture device by it.
    const auto location = integerProperty(properties, QStringLiteral("locationID"));
    // A location of 0 is treated as no location, here and in the identifier below.
    if (location && *location > 0)
        record.insert(QStringLiteral("locationId"), Value(*location));

    // Vendor and product in decimal, 0 for a missing one, then the serial number or, if that is
    // absent or empty, the location. The first simulated camera (0x1209, 0x5643, location
    // 0xfe100000) becomes "4617-22083-4262461440". The time and the derived fields must stay out
    // of it, because a removal has to arrive at the same text as the arrival did.
    QString deviceId = QString::number(vendorId.value_or(0)) + QLatin1Char('-') + QString::number(productId.value_or(0));
    if (serial && !serial->isEmpty())
        deviceId += QLatin1Char('-') + *serial;
    else if (location && *location > 0)
        deviceId += QLatin1Char('-') + QString::number(*location);
    record.insert(kDeviceId, Value(deviceId));
    record.insert(QStringLiteral("connectedAt"), Value(nowSeconds()));

    // Must be in the record before classify() runs, which reads the flag without checking that it
    // is there.
    const bool builtIn = isBuiltIn(entry);
    record.insert(QStringLiteral("isBuiltIn"), Value(builtIn));
    writeDiagnostic(QStringLiteral("Determining device type for productName: ")
                    + productName.value_or(QStringLiteral("unknown")));
    writeDiagnostic(QStringLiteral("isBuiltIn: ") + (builtIn ? QStringLiteral("true") : QStringLiteral("false")));

    record.insert(QStringLiteral("deviceType"), Value(classify(record, properties)));
    writeDiagnostic(QStringLiteral("Device info created: ") + channel::toDebugText(Value(record)));
    return record;
}

// Asks four sources in turn and stops at the first answer: the built-in flag, the built-in words,
// the name rules, the device class. A simulated camera under its default name is found by the word
// "camera"; its class, 239, would give "unknown".
QString PortwatchPlugin::classify(const StringMap &record, const PropertyMap &properties)
{
    // Both pointers are dereferenced unchecked, so `record` must hold "isBuiltIn" as a boolean.
    if (*record.find(QStringLiteral("isBuiltIn"))->boolean()) {
        writeDiagnostic(QStringLiteral("Device identified as built-in (physical location)"));
        return QStringLiteral("other");
    }
    if (const Value *productName = record.find(QStringLiteral("productName"))) {
        const QString name = productName->string()->toLower();
        // Has to come before the name rules: "Integrated Camera" would otherwise match "camera"
        // and be offered as an external one.
        for (const QString &word : kBuiltInWords) {
            if (name.contains(word)) {
                writeDiagnostic(QStringLiteral("Device identified as built-in camera (filtered): ") + name);
                return QStringLiteral("other");
            }
        }
        for (const NameRule &rule : kNameRules) {
            for (const QString &word : rule.words) {
                if (name.contains(word)) {
                    const QString type = QString::fromLatin1(rule.type);
                    writeDiagnostic(QStringLiteral("Device identified as %1 by name: ").arg(type) + name);
                    return type;
                }
            }
        }
    }
    // Reached only when the name settled nothing, or when there is no name.
    if (const auto deviceClass = integerProperty(properties, QStringLiteral("bDeviceClass"))) {
        writeDiagnostic(QStringLiteral("Device class: ") + QString::number(*deviceClass));
        switch (*deviceClass) {
        case 3:
            writeDiagnostic(QStringLiteral("Device identified as HID device by class"));
            return QStringLiteral("other");
        case 9:
            writeDiagnostic(QStringLiteral("Device identified as hub by class"));
            return QStringLiteral("hub");
        case 14:
            writeDiagnostic(QStringLiteral("Device identified as camera by class"));
            return QStringLiteral("camera");
        default:
            break;
        }
    }
    writeDiagnostic(QStringLiteral("Device identified as unknown"));
    return QStringLiteral("unknown");
}

// ---- the channel ----------------------------------------------------------------------

void PortwatchPlugin::handle(const MethodCall &call, MethodResult result)
{
    // deviceCommand() tells these names apart with a chain of comparisons whose last branch stands
    // for "writeToDevice". A name added here without a branch of its own there would be answered
    // like a write.
    static const QStringList kDeviceCommands = {
        QStringLiteral("openUsbDevice"),  QStringLiteral("closeUsbDevice"), QStringLiteral("getFirmwareInfo"),
        QStringLiteral("getImageFrame"),  QStringLiteral("readFromDevice"), QStringLiteral("writeToDevice"),
    };
    if (call.method == QLatin1String("getInsertedUsbDevices"))
        getInsertedUsbDevices(std::move(result));
    else if (kDeviceCommands.contains(call.method))
        deviceCommand(call, std::move(result));
    else
        result.notImplemented();
}

void PortwatchPlugin::getInsertedUsbDevices(MethodResult result)
{
    channel::ValueList records;
    records.reserve(size_t(connectedDevices_.size()));
    // Table order is kept in the reply, and with nothing attached the caller gets an empty list,
    // not null.
    for (const StringMap &record : connectedDevices_)
        records.emplace_back(record.withoutNulls());
    result.success(Value(std::move(records)));
}

void PortwatchPlugin::sendDeviceStatusNotification(const QString &deviceId, const QString &status,
                                                   const std::optional<QString> &errorMessage)
{
    // Unlike the device events, this one is sent with its nulls: "errorMessage" is present even
    // when there is no error.
    const StringMap event{
        {"deviceId", Value(deviceId)},
        {"status", Value(status)},
        {"errorMessage", errorMessage ? Value(*errorMessage) : Value()},
        {"timestamp", Value(nowSeconds())},
    };
    if (channel_)
        channel_->invokeMethod(QStringLiteral("deviceStatusChanged"), Value(event));
}

void PortwatchPlugin::deviceCommand(const MethodCall &call, MethodResult result)
{
    const QString &method = call.method;
    // These three commands reply with a boolean, so a refusal is false for them and null for the
    // others. Bad arguments are answered as an ordinary result, not as a channel error.
    const bool answersFalse = method == QLatin1String("openUsbDevice") || method == QLatin1String("closeUsbDevice")
                              || method == QLatin1String("writeToDevice");
    // Uses `result` by reference, so each call must be followed by a return; a call gets exactly
    // one reply.
    const auto badArguments = [&] { result.success(answersFalse ? Value(false) : Value()); };

    const StringMap *arguments = call.arguments.stringMap();
    const Value *deviceId = arguments ? arguments->find(kDeviceId) : nullptr;
    // Also covers arguments that are not a map, since deviceId is null then. The checks below rely
    // on this when they use `arguments` without testing it.
    if (!deviceId || !deviceId->string())
        return badArguments();
    if (method == QLatin1String("readFromDevice")) {
        const Value *length = arguments->find(QStringLiteral("length"));
        if (!length || !length->integer())
            return badArguments();
    }
    // The payload has to arrive as a byte array; a string or a list of numbers is refused.
    if (method == QLatin1String("writeToDevice")) {
        const Value *data = arguments->find(QStringLiteral("data"));
        if (!data || !data->as<QByteArray>())
            return badArguments();
    }

    if (method == QLatin1String("openUsbDevice") || method == QLatin1String("closeUsbDevice")) {
        result.success(Value(true));
        // The reply is queued first, so the caller sees it before the event.
        sendDeviceStatusNotification(*deviceId->string(),
                                     method == QLatin1String("openUsbDevice") ? QStringLiteral("connected")
                                                                               : QStringLiteral("disconnected"),
                                     std::nullopt);
    } else if (method == QLatin1String("getFirmwareInfo")) {
        result.success(Value(StringMap{{"version", Value("1.0.0")},
                                       {"buildDate", Value("2026-03-12")},
                                       {"deviceModel", Value("OTG Camera")}}));
    } else if (method == QLatin1String("getImageFrame")) {
        // Whole milliseconds as an integer here, while the events carry seconds as a fraction: the
        // same instant is 1500 in a frame and 1.5 in an event.
        const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        result.success(Value(StringMap{{"data", Value(QByteArray())},
                                       {"width", Value(640)},
                                       {"height", Value(480)},
                                       {"format", Value(0)},
                                       {"timestamp", Value(std::int64_t(millis))}}));
    } else if (method == QLatin1String("readFromDevice")) {
        result.success(Value(QByteArray()));
    } else {
        result.success(Value(true));
    }
}

} // namespace vidora::portwatch
