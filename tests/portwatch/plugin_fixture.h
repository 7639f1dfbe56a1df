/*
 * Runs the plug-in inside a test process, with a scripted backend on one side and the
 * application's channel on the other. A test builds entries with the helper functions and hands
 * them to start() or to the fake backend, which passes them straight to the plug-in's listener.
 * What the plug-in sends comes back through the channel on the event loop, so a test has to spin
 * the loop, with call() or settle(), before it looks at the events. Replies and events also share
 * one sequence, which lets tests check their relative order.
 */
#pragma once

// A plug-in registered over a fake backend, with the application's end of the channel
// recording every event, and the diagnostic lines collected.

#include "portwatch_log.h"
#include "portwatch_plugin.h"

#include "channel/method_channel.h"
#include "channel/plugin_registry.h"

#include "event_loop.h"
#include "value_printer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vidora::portwatch::test {

using channel::StringMap;
using channel::Value;

// Entries are attached and detached by the test, synchronously, as a backend does from
// its event loop.
class FakeBackend : public UsbBackend
{
public:
    explicit FakeBackend(EntryList initial = {}) : initial_(std::move(initial)) {}
    QString name() const override { return QStringLiteral("fake"); }
    // The listener is stored before the initial entries are reported through it. attach() and
    // detach() depend on it too, so they may be used only after this has run. An empty initial
    // list causes no report.
    bool start(Listener listener) override
    {
        listener_ = std::move(listener);
        if (!initial_.empty())
            listener_.added(initial_);
        return true;
    }
    void attach(EntryList entries) { listener_.added(entries); }
    void detach(EntryList entries) { listener_.removed(entries); }

private:
    EntryList initial_;
    Listener listener_;
};

inline quint64 nextHandle()
{
    // One counter for the whole process: no two entries share a handle, even across tests.
    static quint64 handle = 1000;
    return handle++;
}

inline EntryPtr entry(PropertyMap properties, EntryPtr parent = nullptr)
{
    // Status 0 together with a map stands for a successful read.
    return std::make_shared<SnapshotEntry>(nextHandle(), PropertyRead{0, std::move(properties)}, std::move(parent));
}

// Takes a Value and not a bool, so a test can supply a flag of the wrong type; nullopt leaves the
// flag out.
inline EntryPtr port(std::optional<Value> builtIn, EntryPtr parent = nullptr)
{
    PropertyMap properties{{"IOService", Value("port")}};
    if (builtIn)
        properties.insert(QStringLiteral("IOBuiltIn"), *builtIn);
    return entry(std::move(properties), std::move(parent));
}

// An entry whose properties cannot be read (kIOReturnNoDevice), or read as no map.
inline EntryPtr unreadable(int status = -536870208, EntryPtr parent = nullptr)
{
    return std::make_shared<SnapshotEntry>(nextHandle(), PropertyRead{status, std::nullopt}, std::move(parent));
}

struct Event {
    QString method;
    Value arguments;
};

class PluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDiagnosticSink([this](const QString &line) { lines.push_back(line); });
        application.setMethodCallHandler([this](const channel::MethodCall &call, channel::MethodResult result) {
            order.push_back(QStringLiteral("event ") + call.method);
            events.push_back({call.method, call.arguments});
            result.success();
        });
    }
    // The sink captures this fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override { setDiagnosticSink({}); }

    // Registers the plug-in with a fake backend reporting `initial` at start.
    void start(EntryList initial = {})
    {
        // The raw pointer is taken before ownership moves away, so that the test can still drive
        // the backend.
        auto fake = std::make_unique<FakeBackend>(std::move(initial));
        backend = fake.get();
        std::vector<std::unique_ptr<UsbBackend>> backends;
        backends.push_back(std::move(fake));
        plugin = PortwatchPlugin::registerWith(*host.registry().registrarFor(PortwatchPlugin::kRegistrationKey),
                                               std::move(backends));
    }

    channel::MethodResponse call(const QString &method, const Value &arguments = Value())
    {
        std::optional<channel::MethodResponse> response;
        application.invokeMethod(method, arguments, [&](channel::MethodResponse r) {
            order.push_back(QStringLiteral("reply ") + method);
            response = std::move(r);
        });
        // On a timeout the test is marked as failed and an error response is returned, so the
        // caller still gets a value to compare.
        EXPECT_TRUE(vidora::test::spinUntil([&] { return response.has_value(); }));
        return response.value_or(channel::MethodResponse::error("timeout"));
    }

    // Lets queued events arrive.
    void settle() { vidora::test::spinUntil([] { return false; }, 30); }

    // An unknown identifier gives a shared empty map; check isEmpty() before relying on a key.
    const StringMap &record(const QString &deviceId) const
    {
        static const StringMap none;
        const auto it = plugin->connectedDevices().find(deviceId);
        return it == plugin->connectedDevices().end() ? none : *it;
    }

    // Matches the complete line, not a part of it.
    bool logged(const QString &line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    channel::PluginHost host;
    channel::MethodChannel application{host.applicationMessenger(), PortwatchPlugin::kChannelName};
    FakeBackend *backend = nullptr;
    PortwatchPlugin *plugin = nullptr;
    std::vector<Event> events;
    std::vector<QString> order;
    std::vector<QString> lines;
};

} // namespace vidora::portwatch::test
