#pragma once

#include "logging/app_log.h"

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <ostream>
#include <unistd.h>

// Readable values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &time, std::ostream *os)
{
    *os << time.toString(Qt::ISODateWithMs).toStdString();
}

namespace vidora::test {

// Collects the application's log lines while it lives. Until the logger is routed (as
// in the tests), `appLog` prints each line to standard output, so standard output is
// redirected to a temporary file and read back.
class LogCapture
{
public:
    LogCapture()
    {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(::fileno(file_), STDOUT_FILENO);
    }
    ~LogCapture()
    {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        std::fflush(stdout);
        QByteArray bytes;
        std::rewind(file_);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
            bytes.append(chunk, qsizetype(n));
        std::fseek(file_, 0, SEEK_END);
        return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    std::FILE *file_ = nullptr;
    int saved_ = -1;
};

} // namespace vidora::test
