#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <exception>
#include <functional>
#include <string>

namespace vidora {

// Where errors that escape a started task end: logged, then discarded.
using ErrorSink = std::function<void(const std::string &what)>;
void setErrorSink(ErrorSink sink);
void reportUncaughtError(const std::string &what);

// Starts `task` without waiting for it. An error escaping it goes to the error sink;
// it never crosses the event loop.
void startDetached(QCoro::Task<> task);

// The text of a caught error for a log line or a message: its what(), or
// "unknown error" for anything that is not a std::exception.
QString describeError(const std::exception_ptr &error);

} // namespace vidora
