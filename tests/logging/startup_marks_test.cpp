#include "logging/app_log.h"
#include "logging/startup_marks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vidora;

// The marks are process-wide, one start per process: a single test walks them through.
TEST(StartupMarks, EachStepOnceInOrderUpToTheFirstPicture)
{
    // Before the log is routed to its files (as at the start of main), lines go to the
    // standard output.
    ::testing::internal::CaptureStdout();

    markStartup(QStringLiteral("before the clock")); // ignored: the clock has not started
    startStartupClock();
    markStartup(QStringLiteral("window"));
    markStartup(QStringLiteral("camera"));
    markFirstCameraPicture();
    markFirstCameraPicture();
    markStartup(QStringLiteral("after the picture"));
    std::istringstream out(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
        if (line.find("[Startup]") != std::string::npos)
            lines.push_back(line);
    }

    // "... [Startup] <step>: <ms> ms"
    std::vector<std::string> steps;
    std::vector<long> times;
    for (const std::string &line : lines) {
        const std::string tag = "[Startup] ";
        const size_t start = line.find(tag);
        const size_t colon = line.rfind(": ");
        ASSERT_TRUE(start != std::string::npos && colon != std::string::npos && colon > start) << line;
        ASSERT_EQ(line.substr(line.size() - 3), " ms") << line;
        steps.push_back(line.substr(start + tag.size(), colon - start - tag.size()));
        times.push_back(std::stol(line.substr(colon + 2)));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"main", "window", "camera", "first camera picture"}));
    // The steps after main count from the process's start, which main's figure is.
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_GE(times[i], times[i - 1]);
    ASSERT_GE(times.size(), 2u);
    EXPECT_GE(times[1], times[0]);
    // The lines give whole milliseconds, rounded.
    EXPECT_GE(std::lround(startupClockMs()), times.back());
}

} // namespace
