#include "plugin_registrant.h"

#include "portwatch_plugin.h"

#include <cstdio>

namespace vidora {

std::vector<PluginRegistration> generatedPluginRegistrations(const RunnerOptions &options,
                                                             RegisteredPlugins *registered)
{
    // The platform order: camera capture, network connectivity, device information,
    // file selector and localization come first (served in-process here), then the USB
    // monitor sixth; the roles after it are served in-process as well.
    portwatch::PortwatchOptions usb;
    usb.virtualCameras = options.virtualCameras;
    return {
        {portwatch::PortwatchPlugin::kRegistrationKey,
         [usb, registered](channel::PluginRegistrar &registrar) {
             portwatch::PortwatchPlugin *plugin = portwatch::PortwatchPlugin::registerWith(registrar, usb);
             if (registered)
                 registered->portwatch = plugin;
         }},
    };
}

std::vector<QString> registerGeneratedPlugins(channel::PluginRegistry &registry, const RunnerOptions &options,
                                              RegisteredPlugins *registered)
{
    std::vector<QString> keys;
    for (const PluginRegistration &plugin : generatedPluginRegistrations(options, registered)) {
        channel::PluginRegistrar *registrar = registry.registrarFor(plugin.key);
        if (!registrar) {
            std::fprintf(stderr, "vidora: plug-in %s is registered twice\n", qPrintable(plugin.key));
            continue;
        }
        plugin.registerPlugin(*registrar);
        keys.push_back(plugin.key);
    }
    return keys;
}

} // namespace vidora
