/*
 * Runs tasks nobody waits for and gives their escaping exceptions one place to end. startDetached
 * wraps a task in guarded, which catches what it throws and passes the text to the replaceable
 * sink.
 */
#include "app_zone.h"

#include "logging/app_log.h"

#include <exception>
#include <mutex>

namespace vidora {

namespace {

std::mutex gSinkMutex;
ErrorSink &sinkSlot()
{
    static ErrorSink sink = [](const std::string &what) { appLog("[AppZone] uncaught error: " + what, true); };
    return sink;
}

QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        reportUncaughtError(e.what());
    } catch (...) {
        reportUncaughtError("unknown error");
    }
}

} // namespace

void setErrorSink(ErrorSink sink)
{
    std::lock_guard lock(gSinkMutex);
    sinkSlot() = std::move(sink);
}

void reportUncaughtError(const std::string &what)
{
    ErrorSink sink;
    {
        std::lock_guard lock(gSinkMutex);
        // Copied under the lock and called outside it, so a sink that itself calls setErrorSink or
        // reports an error does not deadlock.
        sink = sinkSlot();
    }
    if (sink)
        sink(what);
}

void startDetached(QCoro::Task<> task)
{
    // The wrapper coroutine runs eagerly; dropping its handle detaches it.
    (void)guarded(std::move(task));
}

// The pointer must not be null: rethrowing a null exception_ptr is undefined.
QString describeError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace vidora
