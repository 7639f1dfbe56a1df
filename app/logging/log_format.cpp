/*
 * Turns a clock reading into local calendar fields and formats these as directory names, file
 * names, header timestamps and log lines. The append helpers write digits straight onto the
 * caller's string, and the public functions combine them. The only state is a per-thread copy of
 * the last converted second in toLocalTime.
 */
#include "log_format.h"

#include <charconv>
#include <ctime>

namespace vidora {

namespace {

void appendInt(std::string &out, long value)
{
    // 24 characters hold any 64-bit long, which needs at most 20 with its sign, so the conversion
    // result needs no check.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

void append2(std::string &out, int value)
{
    // Exactly two digits come out, whatever the value: 7 gives "07" and 123 gives "23".
    out.push_back(static_cast<char>('0' + (value / 10) % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

void append3(std::string &out, int value)
{
    // The hundreds digit is written here and append2 pads the rest: 45 gives "0" and then "45".
    out.push_back(static_cast<char>('0' + (value / 100) % 10));
    append2(out, value % 100);
}

void appendDate(std::string &out, const LocalTime &t)
{
    appendInt(out, t.year);
    out.push_back('-');
    append2(out, t.month);
    out.push_back('-');
    append2(out, t.day);
}

// "2025-03-07 09:05:03." : the date and the clock up to the fraction of a second.
void appendDateTime(std::string &out, const LocalTime &t)
{
    appendDate(out, t);
    out.push_back(' ');
    append2(out, t.hour);
    out.push_back(':');
    append2(out, t.minute);
    out.push_back(':');
    append2(out, t.second);
    out.push_back('.');
}

// The part of a tag after its last '.', in upper case.
void appendTagLabel(std::string &out, std::string_view tag)
{
    // "AppCore.net" prints as "NET", and a tag without a dot is used whole. Only a to z are
    // changed, so the bytes of UTF-8 text pass through untouched.
    const auto dot = tag.rfind('.');
    if (dot != std::string_view::npos)
        tag.remove_prefix(dot + 1);
    for (char c : tag)
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

} // namespace

LocalTime toLocalTime(LogClock::time_point tp)
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(tp.time_since_epoch()).count();
    long long secs = us / 1'000'000;
    long long sub = us % 1'000'000;
    // Division rounds toward zero, so a time before the epoch leaves a negative remainder. For
    // -1,250,000 microseconds, secs is -1 and sub -250,000; borrowing a second gives -2 and
    // 750,000.
    if (sub < 0) {
        sub += 1'000'000;
        --secs;
    }

    thread_local long long cachedSecond = -1;
    thread_local LocalTime cached;
    if (secs != cachedSecond) {
        std::time_t tt = static_cast<std::time_t>(secs);
        std::tm tm{};
        localtime_r(&tt, &tm);
        cached.year = tm.tm_year + 1900;
        cached.month = tm.tm_mon + 1;
        cached.day = tm.tm_mday;
        cached.hour = tm.tm_hour;
        cached.minute = tm.tm_min;
        cached.second = tm.tm_sec;
        cachedSecond = secs;
    }
    // The fraction goes into a copy, since the cached fields serve every stamp of the same second.
    // A sub of 500,250 becomes 500 milliseconds and 250 microseconds.
    LocalTime out = cached;
    out.millisecond = static_cast<int>(sub / 1000);
    out.microsecond = static_cast<int>(sub % 1000);
    return out;
}

std::string dateDirectoryName(const LocalTime &t)
{
    std::string out;
    appendDate(out, t);
    return out;
}

std::string logFileName(const LocalTime &t)
{
    std::string out;
    append2(out, t.hour);
    out.push_back('_');
    append2(out, t.minute);
    out.push_back('_');
    append2(out, t.second);
    out += ".log";
    return out;
}

std::string diagnosticsTimestamp(const LocalTime &t)
{
    std::string out;
    // appendInt does not pad, so short years get their zeros here: 7 becomes "0007" and 850
    // becomes "0850".
    if (t.year >= 0 && t.year < 1000) {
        out.append(t.year < 10 ? "000" : t.year < 100 ? "00" : "0");
    }
    appendDateTime(out, t);
    append3(out, t.millisecond);
    if (t.microsecond != 0)
        append3(out, t.microsecond);
    return out;
}

std::string_view sourceBaseName(std::string_view path)
{
    // Both separators count, so Windows paths work too. The result points into the caller's text
    // and lives no longer than it; a path ending in a separator gives an empty name.
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path;
}

void appendLogLine(std::string &out, const LocalTime &t, LogLevel level, std::string_view tag,
                   std::string_view message, std::string_view file, int line)
{
    const std::string_view base = sourceBaseName(file);
    out.reserve(out.size() + 64 + tag.size() + base.size() + message.size());
    out.push_back('[');
    appendDateTime(out, t);
    appendInt(out, t.millisecond);
    out.append("] [");
    out.append(logLevelName(level));
    out.append("] [");
    appendTagLabel(out, tag);
    out.append("] [");
    if (base.empty() || line <= 0) {
        out.append("unknown:0");
    } else {
        out.append(base);
        out.push_back(':');
        appendInt(out, line);
    }
    out.append("] ");
    out.append(message);
    out.push_back('\n');
}

std::string formatLogLine(const LocalTime &t, LogLevel level, std::string_view tag, std::string_view message,
                          std::string_view file, int line)
{
    std::string out;
    appendLogLine(out, t, level, tag, message, file, line);
    return out;
}

} // namespace vidora
