#include "startup_marks.h"

#include "app_log.h"

#include <atomic>
#include <chrono>

#ifdef __linux__
#include <QFile>
#include <QList>
#include <ctime>
#include <unistd.h>
#endif

namespace vidora {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_open{false};
std::atomic<bool> g_mainLogged{false};
Clock::time_point g_mainAt;
double g_beforeMainMs = 0;

// The time from the process's start to now, from the kernel's start time in clock ticks
// after boot (coarse: a tick is 10 ms on most systems). 0 where it cannot be read.
double processAgeMs()
{
#ifdef __linux__
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // starttime is field 22 of the line, the 20th after the command name.
    if (fields.size() < 20)
        return 0;
    bool ok = false;
    const double ticks = fields.at(19).toDouble(&ok);
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    const double age = (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - ticks / double(perSecond)) * 1000.0;
    return age > 0 ? age : 0;
#else
    return 0;
#endif
}

double sinceStart()
{
    return g_beforeMainMs + std::chrono::duration<double, std::milli>(Clock::now() - g_mainAt).count();
}

} // namespace

void startStartupClock()
{
    g_mainAt = Clock::now();
    g_beforeMainMs = processAgeMs();
    g_open = true;
}

void markStartup(const QString &step)
{
    if (!g_open)
        return;
    const double at = sinceStart();
    // The reference comes with the first mark, so that the modes that never open a
    // window (help, listings) print nothing of it.
    if (!g_mainLogged.exchange(true))
        appLog(QStringLiteral("[Startup] main: %1 ms").arg(g_beforeMainMs, 0, 'f', 0));
    appLog(QStringLiteral("[Startup] %1: %2 ms").arg(step).arg(at, 0, 'f', 0));
}

double startupClockMs()
{
    return g_mainAt == Clock::time_point() ? 0 : sinceStart();
}

void markFirstCameraPicture()
{
    if (!g_open)
        return;
    markStartup(QStringLiteral("first camera picture"));
    g_open = false;
}

} // namespace vidora
