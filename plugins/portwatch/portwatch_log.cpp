/*
 * Sends each diagnostic line to the installed sink, or to standard output as UTF-8 when there is
 * none.
 */
#include "portwatch_log.h"

#include <cstdio>

namespace vidora::portwatch {

namespace {

DiagnosticSink &sink()
{
    // Built on first use, so even a line written during static initialisation finds it.
    static DiagnosticSink installed;
    return installed;
}

void writeTo(std::FILE *stream, const QString &line)
{
    const QByteArray utf8 = line.toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream);
    std::fflush(stream);
}

} // namespace

void setDiagnosticSink(DiagnosticSink newSink)
{
    // An empty function restores standard output.
    sink() = std::move(newSink);
}

void writeDiagnostic(const QString &line)
{
    if (sink())
        sink()(line);
    else
        writeTo(stdout, line);
}

void sendDiagnosticsToStandardError()
{
    setDiagnosticSink([](const QString &line) { writeTo(stderr, line); });
}

} // namespace vidora::portwatch
