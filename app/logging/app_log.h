#pragma once

#include "log_level.h"

#include <QByteArray>
#include <QString>

#include <source_location>
#include <string>
#include <string_view>

namespace vidora {

// A log message in any of the text types the code base uses, viewed as UTF-8.
class LogText
{
public:
    LogText(const char *text) : view_(text ? std::string_view(text) : std::string_view()) {}
    LogText(std::string_view text) : view_(text) {}
    LogText(const std::string &text) : view_(text) {}
    LogText(const QString &text) : owned_(text.toUtf8()), view_(owned_.constData(), size_t(owned_.size())) {}
    LogText(const QByteArray &text) : view_(text.constData(), size_t(text.size())) {}

    std::string_view view() const { return view_; }

private:
    QByteArray owned_;
    std::string_view view_;
};

// The application-wide log call: writes `text` with the framework tag at level DEBUG,
// or ERROR when `isError` is set, with the caller's file and line. Returns at once.
// Until the framework hook is routed to the logger (start-up), lines go to the console only.
void appLog(LogText text, bool isError = false, std::source_location where = std::source_location::current());

// The same for any tag, at DEBUG and ERROR.
void logDebug(std::string_view tag, LogText message, std::source_location where = std::source_location::current());
void logError(std::string_view tag, LogText message, std::source_location where = std::source_location::current());

// Writes one line through the process-wide logger; when no logger can be created the
// line is printed on standard error instead of being lost.
void writeLogLine(LogLevel level, std::string_view tag, std::string_view message, std::string_view file, int line);

// Routes `appLog` and Qt's own messages (QML warnings, console output) into the logger.
void routeFrameworkLogToLogger();
bool frameworkLogRouted();
void resetFrameworkLogRoutingForTests();

// Prints one line to standard output, as the application's print handler does.
void appPrint(std::string_view line);

} // namespace vidora
