/*
 * Builds the text block of device and application facts that goes at the top of a log file. Entry
 * lists are made first, optionally through entriesOrFailure, and composeDiagnosticsBlock then
 * prints whatever lists it is handed.
 */
#include "diagnostics.h"

#include <exception>

namespace vidora {

std::string_view diagnosticsPlatformName()
{
#if defined(__APPLE__)
    return "macos";
#else
    return "linux";
#endif
}

InfoEntries deviceInfoEntries(bool deviceInfoEnabled)
{
    if (!deviceInfoEnabled)
        return {};
    return {
        {"平台", std::string(diagnosticsPlatformName())},
        {"设备型号", ""},
        {"设备名称", ""},
        {"系统版本", ""},
    };
}

InfoEntries appInfoEntries(const AppInfo &info)
{
    return {
        {"应用名称", info.appName},
        {"包名/标识符", info.packageName},
        {"版本号", info.version},
        {"构建号", info.buildNumber},
    };
}

InfoEntries entriesOrFailure(const std::function<InfoEntries()> &build, const std::string &failureLabel)
{
    try {
        // An exception from build becomes an ordinary entry, so composeDiagnosticsBlock prints the
        // failure as one "label: text" line and the header is still produced.
        return build();
    } catch (const std::exception &e) {
        return {{failureLabel, e.what()}};
    } catch (...) {
        return {{failureLabel, "unknown error"}};
    }
}

std::string composeDiagnosticsBlock(const LocalTime &createdAt, const InfoEntries &device, const InfoEntries &app)
{
    std::string text;
    text += "******** 设备和应用信息 ********\n";
    text += "日志文件创建时间: " + diagnosticsTimestamp(createdAt) + "\n";
    text += "\n";
    text += "设备信息:\n";
    // Entries print in list order, and an empty value still gets its line, ending after the colon
    // and space.
    for (const auto &[label, value] : device)
        text += label + ": " + value + "\n";
    text += "\n";
    text += "应用信息:\n";
    for (const auto &[label, value] : app)
        text += label + ": " + value + "\n";
    text += std::string(32, '*') + "\n";
    text += "\n";
    return text;
}

} // namespace vidora
