/*
 * Prints the attached USB devices as JSON lines by asking the USB plug-in over its method channel.
 * runUsbDeviceListing sets up a core application and a plug-in host, then starts the coroutine
 * listDevices from the event loop; that prints the records through toJson and ends the loop with
 * the exit code. The order matters: options first, then diagnostics to standard error, then
 * registration, which starts the plug-ins, then the loop.
 */
#include "usb_device_listing.h"

#include "plugin_registrant.h"
#include "runner_options.h"

#include "channel/method_channel.h"
#include "channel/plugin_registry.h"
#include "portwatch_log.h"
#include "portwatch_plugin.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <exception>

namespace vidora {

namespace {

// Recurses through maps and lists, so nested values keep their structure.
QJsonValue toJson(const channel::Value &value)
{
    using Kind = channel::Value::Kind;
    switch (value.kind()) {
    case Kind::Null:
        return QJsonValue::Null;
    case Kind::Bool:
        return *value.boolean();
    case Kind::Integer:
        return qint64(*value.integer());
    case Kind::Double:
        return *value.as<double>();
    case Kind::String:
        return *value.string();
    case Kind::StringMap: {
        QJsonObject object;
        for (const auto &[key, item] : *value.stringMap())
            object.insert(key, toJson(item));
        return object;
    }
    case Kind::List: {
        QJsonArray array;
        for (const channel::Value &item : *value.list())
            array.append(toJson(item));
        return array;
    }
    default:
        // Buffers, typed lists and maps with other keys do not occur in device records.
        return channel::toDebugText(value);
    }
}

// Both references must stay valid while the coroutine is suspended; they belong to
// runUsbDeviceListing, which stays in exec() until exit() is called here. Errors are caught inside
// because no caller awaits the task, and exit() still runs after the catch; without it the loop
// would go on.
QCoro::Task<> listDevices(channel::BinaryMessenger &applicationEnd, int &exitCode)
{
    channel::MethodChannel usb(applicationEnd, portwatch::PortwatchPlugin::kChannelName);
    try {
        const channel::Value reply = co_await usb.invoke(QStringLiteral("getInsertedUsbDevices"));
        const channel::ValueList *records = reply.list();
        if (!records) {
            std::fprintf(stderr, "vidora: the USB plug-in answered no list: %s\n",
                         qPrintable(channel::toDebugText(reply)));
            exitCode = 1;
        } else {
            for (const channel::Value &record : *records) {
                // A record that is not a map becomes an empty object here and prints as {}.
                const QByteArray line =
                    QJsonDocument(toJson(record).toObject()).toJson(QJsonDocument::Compact) + '\n';
                std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            }
            std::fflush(stdout);
            if (records->empty())
                std::fprintf(stderr, "vidora: no USB devices are attached\n");
            exitCode = 0;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vidora: the USB plug-in did not answer: %s\n", error.what());
        exitCode = 1;
    }
    QCoreApplication::exit(exitCode);
}

} // namespace

int runUsbDeviceListing(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = processCommandLine(app);
    if (!options)
        return 2;

    // Standard output carries only the records.
    portwatch::sendDiagnosticsToStandardError();
    channel::PluginHost host;
    registerGeneratedPlugins(host.registry(), *options);

    int exitCode = 1;
    // The zero timer fires once exec() is running; a QCoreApplication::exit() called before that
    // would have no effect and the loop would not end.
    QTimer::singleShot(0, &app, [&] {
        // Detached: it ends the event loop itself when the answer is printed.
        [[maybe_unused]] auto task = listDevices(host.applicationMessenger(), exitCode);
    });
    return QCoreApplication::exec();
}

} // namespace vidora
