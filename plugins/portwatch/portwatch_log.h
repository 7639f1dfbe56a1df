#pragma once

#include <QString>

#include <functional>

namespace vidora::portwatch {

// Where the plug-in's diagnostic lines go: standard output, one line each, flushed,
// unless a sink is installed (the device listing sends them to standard error so that
// its own output stays machine-readable; tests collect them).
using DiagnosticSink = std::function<void(const QString &line)>;
void setDiagnosticSink(DiagnosticSink sink);
void writeDiagnostic(const QString &line);
// Writes lines to standard error instead of standard output.
void sendDiagnosticsToStandardError();

} // namespace vidora::portwatch
