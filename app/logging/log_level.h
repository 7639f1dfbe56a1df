#pragma once

#include <array>
#include <string_view>

namespace vidora {

// Severity of one log line, from the chattiest to the most severe.
enum class LogLevel { verbose, debug, info, warning, error, fatal };

inline constexpr std::array<LogLevel, 6> kAllLogLevels{LogLevel::verbose, LogLevel::debug, LogLevel::info,
                                                        LogLevel::warning, LogLevel::error, LogLevel::fatal};

// The printed name of a level: VERBOSE, DEBUG, INFO, WARNING, ERROR, FATAL.
constexpr std::string_view logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::verbose: return "VERBOSE";
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warning: return "WARNING";
    case LogLevel::error: return "ERROR";
    case LogLevel::fatal: return "FATAL";
    }
    return "DEBUG";
}

} // namespace vidora
