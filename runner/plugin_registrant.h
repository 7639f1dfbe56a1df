#pragma once

#include "runner_options.h"

#include "channel/plugin_registry.h"

#include <QString>

#include <functional>
#include <vector>

namespace vidora {

namespace portwatch {
class PortwatchPlugin;
}

// The registered plug-ins the runner talks to directly.
struct RegisteredPlugins {
    portwatch::PortwatchPlugin *portwatch = nullptr;
};

// One role of the native side, in the platform's registration order. A role is served
// by a channel plug-in (registered through the registrar, talking to the application
// over its method channel), by a component inside this process (registered under the
// same kind of key, naming the component), or not at all.
struct PluginRegistration {
    enum class Provision { channelPlugin, inProcess, notProvided };

    QString role;     // what the role does, e.g. "camera capture"
    QString key;      // the class name of the component serving it; empty when not provided
    QString servedBy; // the component or library serving it; empty when not provided
    Provision provision = Provision::notProvided;
    // Channel plug-ins only: creates the plug-in on the registrar.
    std::function<void(channel::PluginRegistrar &registrar)> registerPlugin;

    bool provided() const { return provision != Provision::notProvided; }
};

// Every role in its fixed registration order: one list, the only place the order is
// written down.
std::vector<PluginRegistration> generatedPluginRegistrations(const RunnerOptions &options,
                                                             RegisteredPlugins *registered = nullptr);

// Registers every provided role in order with `registry` (channel plug-ins start
// here); answers the keys registered. Roles not provided are skipped.
std::vector<QString> registerGeneratedPlugins(channel::PluginRegistry &registry, const RunnerOptions &options,
                                              RegisteredPlugins *registered = nullptr);

} // namespace vidora
