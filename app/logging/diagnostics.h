#pragma once

#include "log_format.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vidora {

// The four package facts shown in every log file's header.
struct AppInfo {
    std::string appName;
    std::string packageName;
    std::string version;
    std::string buildNumber;
};

using InfoEntries = std::vector<std::pair<std::string, std::string>>;

// "linux" or "macos": the platform this build runs on.
std::string_view diagnosticsPlatformName();

// The device lines of the header: four entries when device information is enabled
// (platform, then model, name and system version left empty), none otherwise.
InfoEntries deviceInfoEntries(bool deviceInfoEnabled);
InfoEntries appInfoEntries(const AppInfo &info);

// Builds the entries through `build`; when it throws, the map holds one entry
// `failureLabel` -> the error text instead.
InfoEntries entriesOrFailure(const std::function<InfoEntries()> &build, const std::string &failureLabel);

inline const std::string kDeviceInfoFailureLabel = "获取设备信息失败";
inline const std::string kAppInfoFailureLabel = "获取应用信息失败";

// The header block written at the top of each log file. With four device and four
// application entries it is 16 lines, the last one empty.
std::string composeDiagnosticsBlock(const LocalTime &createdAt, const InfoEntries &device, const InfoEntries &app);

} // namespace vidora
