#include "app_log.h"

#include "app_logger.h"
#include "log_filters.h"

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vidora {

namespace {

std::atomic<bool> gRouted{false};

LogLevel levelForQtMessage(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LogLevel::debug;
    case QtInfoMsg: return LogLevel::info;
    case QtWarningMsg: return LogLevel::warning;
    case QtCriticalMsg: return LogLevel::error;
    case QtFatalMsg: return LogLevel::fatal;
    }
    return LogLevel::debug;
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QByteArray text;
    const char *category = context.category;
    if (category && qstrcmp(category, "default") != 0 && qstrcmp(category, "qml") != 0 && qstrcmp(category, "js") != 0) {
        text += '[';
        text += category;
        text += "] ";
    }
    text += message.toUtf8();
    writeLogLine(levelForQtMessage(type), LogTags::framework, std::string_view(text.constData(), size_t(text.size())),
                 context.file ? std::string_view(context.file) : std::string_view(), context.line);
    if (type == QtFatalMsg) {
        // Qt aborts right after this handler: write what is queued first.
        if (AppLogger *logger = AppLogger::instance())
            logger->flushAndWait();
    }
}

} // namespace

void appPrint(std::string_view line)
{
    static std::mutex printMutex;
    std::lock_guard lock(printMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void writeLogLine(LogLevel level, std::string_view tag, std::string_view message, std::string_view file, int line)
{
    if (AppLogger *logger = AppLogger::instance()) {
        logger->log(level, tag, message, file, line);
        return;
    }
    if (!logTagEnabled::value(tag))
        return;
    std::string text = formatLogLine(toLocalTime(LogClock::now()), level, tag, message, file, line);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void appLog(LogText text, bool isError, std::source_location where)
{
    if (!gRouted.load(std::memory_order_acquire)) {
        appPrint(text.view());
        return;
    }
    writeLogLine(isError ? LogLevel::error : LogLevel::debug, LogTags::framework, text.view(), where.file_name(),
                 static_cast<int>(where.line()));
}

void logDebug(std::string_view tag, LogText message, std::source_location where)
{
    writeLogLine(LogLevel::debug, tag, message.view(), where.file_name(), static_cast<int>(where.line()));
}

void logError(std::string_view tag, LogText message, std::source_location where)
{
    writeLogLine(LogLevel::error, tag, message.view(), where.file_name(), static_cast<int>(where.line()));
}

void routeFrameworkLogToLogger()
{
    gRouted.store(true, std::memory_order_release);
    qInstallMessageHandler(&qtMessageHandler);
}

bool frameworkLogRouted()
{
    return gRouted.load(std::memory_order_acquire);
}

void resetFrameworkLogRoutingForTests()
{
    gRouted.store(false);
    qInstallMessageHandler(nullptr);
}

} // namespace vidora
