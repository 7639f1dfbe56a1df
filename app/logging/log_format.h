#pragma once

#include "log_level.h"

#include <chrono>
#include <string>
#include <string_view>

namespace vidora {

using LogClock = std::chrono::system_clock;

// A local wall-clock time broken into the fields the log files are named and stamped with.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0; // 0..999 within the millisecond
};

// Converts a time point to local time. The calendar part is cached per second and per
// thread, so converting many stamps within one second costs no time-zone lookup.
LocalTime toLocalTime(LogClock::time_point tp);

// "2025-03-07": year without leading zeros, month and day with two digits.
std::string dateDirectoryName(const LocalTime &t);
// "09_05_03.log"
std::string logFileName(const LocalTime &t);
// "2025-03-07 09:05:03.123", with three more digits of microseconds when they are not zero.
std::string diagnosticsTimestamp(const LocalTime &t);

// The file name of a source path without its directories.
std::string_view sourceBaseName(std::string_view path);

// Appends one formatted log line, ending with a line feed, to `out`:
// "[2025-03-07 09:05:03.7] [DEBUG] [DEVICE] [home_page.cpp:120] message"
// An empty file name or a line number of 0 or less prints as [unknown:0].
void appendLogLine(std::string &out, const LocalTime &t, LogLevel level, std::string_view tag,
                   std::string_view message, std::string_view file, int line);

std::string formatLogLine(const LocalTime &t, LogLevel level, std::string_view tag, std::string_view message,
                          std::string_view file, int line);

} // namespace vidora
