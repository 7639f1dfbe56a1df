/*
 * Pins down the text formats of the log and the rules of the tag filter. A table of cases runs
 * through formatLogLine, and plain tests cover directory and file names, the header's time stamp,
 * the split of a time point into fields, and which tags are enabled.
 */
#include "logging/log_filters.h"
#include "logging/log_format.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace vidora;

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores.
struct LineCase {
    const char *name;
    LocalTime time;
    LogLevel level;
    const char *tag;
    const char *message;
    const char *file;
    int line;
    // The whole line with its closing line feed.
    const char *expected;
};

class LogLineFormat : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LogLineFormat, FormatsOneLine)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(formatLogLine(c.time, c.level, c.tag, c.message, c.file, c.line), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineFormat,
    ::testing::Values(
        LineCase{"millisecondsWithoutLeadingZeros", {2025, 3, 7, 9, 5, 3, 5, 0}, LogLevel::debug, "Device", "zoomIn",
                 "/src/app/capture/home_page.cpp", 120,
                 "[2025-03-07 09:05:03.5] [DEBUG] [DEVICE] [home_page.cpp:120] zoomIn\n"},
        LineCase{"zeroMilliseconds", {2025, 12, 31, 23, 59, 59, 0, 0}, LogLevel::info, "UI", "x", "a.cpp", 1,
                 "[2025-12-31 23:59:59.0] [INFO] [UI] [a.cpp:1] x\n"},
        LineCase{"threeDigitMilliseconds", {2025, 1, 2, 0, 0, 0, 999, 0}, LogLevel::error, "AppCore.net", "x", "a.cpp",
                 7, "[2025-01-02 00:00:00.999] [ERROR] [NET] [a.cpp:7] x\n"},
        LineCase{"tagLastComponentUpperCase", {2025, 1, 2, 3, 4, 5, 60, 0}, LogLevel::warning, "AppCore.framework",
                 "x", "b.h", 2, "[2025-01-02 03:04:05.60] [WARNING] [FRAMEWORK] [b.h:2] x\n"},
        LineCase{"noFileIsUnknown", {2025, 1, 2, 3, 4, 5, 6, 0}, LogLevel::fatal, "storage", "x", "", 42,
                 "[2025-01-02 03:04:05.6] [FATAL] [STORAGE] [unknown:0] x\n"},
        LineCase{"noLineIsUnknown", {2025, 1, 2, 3, 4, 5, 6, 0}, LogLevel::verbose, "UI", "x", "c.cpp", 0,
                 "[2025-01-02 03:04:05.6] [VERBOSE] [UI] [unknown:0] x\n"},
        LineCase{"messageKeptAsIs", {2025, 1, 2, 3, 4, 5, 6, 0}, LogLevel::debug, "UI", "a\nb [c] 写入", "d.cpp", 3,
                 "[2025-01-02 03:04:05.6] [DEBUG] [UI] [d.cpp:3] a\nb [c] 写入\n"}),
    [](const ::testing::TestParamInfo<LineCase> &p) { return std::string(p.param.name); });

TEST(LogNames, DirectoryFileAndHeaderStamp)
{
    const LocalTime t{2025, 3, 7, 9, 5, 3, 123, 0};
    EXPECT_EQ(dateDirectoryName(t), "2025-03-07");
    EXPECT_EQ(logFileName(t), "09_05_03.log");
    EXPECT_EQ(diagnosticsTimestamp(t), "2025-03-07 09:05:03.123");
    // Microseconds are added only when they are not 0. Both parts are padded to three digits, so 5
    // and 7 give "005007" below.
    EXPECT_EQ(diagnosticsTimestamp({2025, 3, 7, 9, 5, 3, 123, 456}), "2025-03-07 09:05:03.123456");
    EXPECT_EQ(diagnosticsTimestamp({2025, 3, 7, 9, 5, 3, 5, 7}), "2025-03-07 09:05:03.005007");
}

TEST(LogNames, ToLocalTimeSplitsMillisecondsAndMicroseconds)
{
    // 2025-03-07 09:05:03 UTC (the test entry pins TZ to UTC) plus 5.007 ms.
    std::tm tm{};
    // Years count from 1900 and months from 0, so 125 and 2 mean March 2025.
    tm.tm_year = 125;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    // 5007 microseconds split into 5 milliseconds and a remainder of 7 microseconds.
    const auto tp = LogClock::from_time_t(timegm(&tm)) + std::chrono::microseconds(5007);
    const LocalTime t = toLocalTime(tp);
    EXPECT_EQ(dateDirectoryName(t), "2025-03-07");
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.second, 3);
    EXPECT_EQ(t.millisecond, 5);
    EXPECT_EQ(t.microsecond, 7);
}

TEST(LogTagFilter, UnknownTagsAreDisabled)
{
    logTagEnabled::set("Device", true);
    // A tag that is known but switched off, as opposed to "Camera", which is never set.
    logTagEnabled::set("Muted", false);
    EXPECT_TRUE(logTagEnabled::value("Device"));
    EXPECT_FALSE(logTagEnabled::value("Muted"));
    EXPECT_FALSE(logTagEnabled::value("Camera"));
    // Asked after value(), so it also shows that looking up an unknown tag does not add it.
    EXPECT_FALSE(logTagEnabled::contains("Camera"));
    // No level is filtered out, so here the tag alone decides whether a line is logged.
    for (LogLevel level : kAllLogLevels)
        EXPECT_TRUE(logLevelEnabled(level));
}

} // namespace
