#pragma once

// Method channels: calls by name with one argument value, over a binary messenger.

#include "binary_messenger.h"
#include "method_codec.h"
#include "value.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vidora::channel {

// The one answer of a method-call handler: success, error or not implemented, exactly
// once. Move-only; a handler may keep it and answer later. Answers after the first are
// dropped with a log line; a result destroyed unanswered answers with the error
// kUnansweredCode, so the caller learns of it instead of waiting forever.
class MethodResult
{
public:
    explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
    MethodResult(MethodResult &&other) noexcept;
    MethodResult &operator=(MethodResult &&other) noexcept;
    MethodResult(const MethodResult &) = delete;
    MethodResult &operator=(const MethodResult &) = delete;
    ~MethodResult();

    void success(const Value &result = Value());
    void error(const QString &code, const std::optional<QString> &message = std::nullopt,
               const Value &details = Value());
    void notImplemented();
    bool answered() const { return !reply_; }

private:
    bool take(BinaryReply &out, const char *what);

    std::optional<BinaryReply> reply_;
};

inline const QString kUnansweredCode = QStringLiteral("unanswered");

using MethodCallHandler = std::function<void(const MethodCall &call, MethodResult result)>;

// An error reply, a not-implemented reply or a corrupt reply, as an exception of invoke().
class MethodCallError : public std::runtime_error
{
public:
    explicit MethodCallError(MethodResponse response);
    const MethodResponse &response() const { return response_; }
    bool notImplemented() const { return response_.kind == MethodResponse::Kind::NotImplemented; }

private:
    MethodResponse response_;
};

class MethodChannel
{
public:
    MethodChannel(BinaryMessenger &messenger, QString name);

    const QString &name() const { return name_; }

    // Sends a call and does not wait for, or read, the reply.
    void invokeMethod(const QString &method, const Value &arguments = Value());
    // Sends a call; `onResponse` receives the decoded reply from the event loop.
    void invokeMethod(const QString &method, const Value &arguments,
                      std::function<void(MethodResponse)> onResponse);
    // Sends a call and waits for the reply: the result on success, MethodCallError otherwise.
    QCoro::Task<Value> invoke(QString method, Value arguments = Value());

    // Installs the handler for calls arriving on this channel; an empty one removes it.
    // A call that cannot be decoded is logged and answered as not implemented.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    BinaryMessenger &messenger_;
    QString name_;
};

} // namespace vidora::channel
