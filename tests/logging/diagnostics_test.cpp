/*
 * Checks the header block that opens a log file, composed from a creation time, the device entries
 * and the application entries. The cases cover the full block, device information switched off,
 * and a source of entries that throws.
 */
#include "logging/diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace vidora;

namespace {

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

const AppInfo kInfo{"Vidora", "app.vidora", "1.2.3", "45"};
// The last field, microseconds, is 0, so the time stamp stops after the milliseconds.
const LocalTime kCreated{2025, 3, 7, 9, 5, 3, 123, 0};

TEST(DiagnosticsBlock, SixteenLinesWithDeviceInformation)
{
    const std::string block = composeDiagnosticsBlock(kCreated, deviceInfoEntries(true), appInfoEntries(kInfo));
    const std::vector<std::string> expected{
        "******** 设备和应用信息 ********",
        "日志文件创建时间: 2025-03-07 09:05:03.123",
        "",
        "设备信息:",
        "平台: linux",
        "设备型号: ",
        "设备名称: ",
        "系统版本: ",
        "",
        "应用信息:",
        "应用名称: Vidora",
        "包名/标识符: app.vidora",
        "版本号: 1.2.3",
        "构建号: 45",
        "********************************",
        "",
    };
    EXPECT_EQ(linesOf(block), expected);
    // The block ends with a line feed, so the first log line appended becomes line 17.
    EXPECT_EQ(block.back(), '\n');
}

TEST(DiagnosticsBlock, NoDeviceLinesWhenDisabled)
{
    // Dropping the four device lines turns 16 lines into 12. The heading stays, directly followed
    // by the blank line.
    const auto lines = linesOf(composeDiagnosticsBlock(kCreated, deviceInfoEntries(false), appInfoEntries(kInfo)));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[3], "设备信息:");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "应用信息:");
}

TEST(DiagnosticsBlock, FailedEntriesShowTheError)
{
    // The lambda only throws, so its return type has to be spelled out; it would be deduced as
    // void otherwise.
    const InfoEntries device =
        entriesOrFailure([]() -> InfoEntries { throw std::runtime_error("no sysinfo"); }, kDeviceInfoFailureLabel);
    const auto lines = linesOf(composeDiagnosticsBlock(kCreated, device, appInfoEntries(kInfo)));
    // The exception becomes a single entry, the label followed by its text, in place of the four
    // device lines. The blank line therefore moves up to index 5.
    EXPECT_EQ(lines[4], "获取设备信息失败: no sysinfo");
    EXPECT_EQ(lines[5], "");
}

} // namespace
