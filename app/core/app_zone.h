#pragma once

#include <qcoro/qcorotask.h>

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

} // namespace vidora
