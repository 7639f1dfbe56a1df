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

// One native plug-in: the key it registers under (its class name) and how.
struct PluginRegistration {
    QString key;
    std::function<void(channel::PluginRegistrar &registrar)> registerPlugin;
};

// The native plug-ins of this build in their fixed registration order. The camera,
// device-information, package-information, preferences, video, display-sleep and
// window roles are served in-process by the platform components; the plug-ins listed
// here speak to the application over their method channels.
std::vector<PluginRegistration> generatedPluginRegistrations(const RunnerOptions &options,
                                                             RegisteredPlugins *registered = nullptr);

// Registers every plug-in in order with `registry`; answers the keys registered.
std::vector<QString> registerGeneratedPlugins(channel::PluginRegistry &registry, const RunnerOptions &options,
                                              RegisteredPlugins *registered = nullptr);

} // namespace vidora
