#include "plugin_registrant.h"

#include "logging/app_log.h"

namespace vidora {

std::vector<PluginRegistration> generatedPluginRegistrations()
{
    // The USB monitor plug-in joins this list, sixth in the platform order, when it
    // is built.
    return {};
}

std::vector<QString> registerGeneratedPlugins()
{
    std::vector<QString> keys;
    for (const PluginRegistration &plugin : generatedPluginRegistrations()) {
        plugin.registerPlugin();
        keys.push_back(plugin.key);
    }
    return keys;
}

} // namespace vidora
