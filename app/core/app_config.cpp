/*
 * Holds the process-wide configuration in one object that setAppConfig replaces and appConfig
 * exposes by reference.
 */
#include "app_config.h"

namespace vidora {

namespace {
AppConfig &storage()
{
    static AppConfig config;
    return config;
}
} // namespace

const AppConfig &appConfig()
{
    return storage();
}

void setAppConfig(AppConfig config)
{
    storage() = std::move(config);
}

} // namespace vidora
