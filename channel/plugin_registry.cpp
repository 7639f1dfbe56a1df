/*
 * Hands out one registrar per key and keeps it, with the plug-in objects given to it, for the
 * registry's lifetime.
 */
#include "plugin_registry.h"

#include "channel_log.h"

namespace vidora::channel {

PluginRegistrar::~PluginRegistrar()
{
    // Later plug-ins may use earlier ones: release in reverse order.
    while (!plugins_.empty())
        plugins_.pop_back();
}

void PluginRegistrar::keep(std::unique_ptr<QObject> plugin)
{
    if (plugin)
        plugins_.push_back(std::move(plugin));
}

PluginRegistrar *PluginRegistry::registrarFor(const QString &key)
{
    if (contains(key)) {
        qCWarning(lcChannel) << "plug-in" << key << "is registered already";
        return nullptr;
    }
    auto registrar = std::make_unique<PluginRegistrar>(key, nativeEnd_);
    // Taken before the move below. The registrar lives on the heap, so the pointer stays valid
    // while the map grows.
    PluginRegistrar *result = registrar.get();
    registrars_.emplace(key, std::move(registrar));
    order_ << key;
    return result;
}

const PluginRegistrar *PluginRegistry::registrar(const QString &key) const
{
    // An unknown key gives nullptr and adds nothing to the map.
    const auto found = registrars_.find(key);
    return found == registrars_.end() ? nullptr : found->second.get();
}

} // namespace vidora::channel
