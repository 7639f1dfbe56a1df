#pragma once

#include "log_level.h"

#include <string>
#include <string_view>

namespace vidora {

// Tags used across the application. The two "AppCore." tags name the UI component
// layer and the framework hook that `appLog` writes through.
namespace LogTags {
inline constexpr std::string_view ui = "UI";
inline constexpr std::string_view device = "Device";
inline constexpr std::string_view app = "AppCore.app";
inline constexpr std::string_view net = "AppCore.net";
inline constexpr std::string_view utils = "AppCore.utils";
inline constexpr std::string_view components = "AppCore.components";
inline constexpr std::string_view framework = "AppCore.framework";
inline constexpr std::string_view storage = "storage";
} // namespace LogTags

// Level filter: every level is enabled and nothing changes that at run time.
bool logLevelEnabled(LogLevel level);

// Tag filter shared by every logger. A tag that was never added counts as disabled.
// Safe to read from any thread; writes happen at start-up.
namespace logTagEnabled {
void set(std::string_view tag, bool enabled);
bool value(std::string_view tag);
bool contains(std::string_view tag);
void clear(); // tests only
} // namespace logTagEnabled

} // namespace vidora
