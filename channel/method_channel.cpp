/*
 * Carries named method calls and their answers over a binary messenger. An outgoing call is
 * encoded, sent under the channel's name, and its reply decoded into a MethodResponse; the
 * coroutine form is built on the callback form and turns everything but success into an exception.
 * An incoming call is decoded and handed to the handler together with a MethodResult, which lets
 * one answer through. The channel keeps only a reference to the messenger, which must therefore
 * outlive it.
 */
#include "method_channel.h"

#include "channel_log.h"

#include <exception>

namespace vidora::channel {

Q_LOGGING_CATEGORY(lcChannel, "vidora.channel")

MethodResult::MethodResult(MethodResult &&other) noexcept : reply_(std::move(other.reply_))
{
    // A moved-from optional still holds a value. Without the reset the source would count as
    // unanswered, and its destructor would send an error.
    other.reply_.reset();
}

MethodResult &MethodResult::operator=(MethodResult &&other) noexcept
{
    if (this != &other) {
        reply_ = std::move(other.reply_);
        other.reply_.reset();
    }
    return *this;
}

// Reached with a reply still held when a handler returns or throws without answering and without
// keeping the result. Moved-from and answered objects hold none and stay silent.
MethodResult::~MethodResult()
{
    if (reply_) {
        qCWarning(lcChannel) << "a method call was left unanswered";
        reply_->send(encodeErrorEnvelope(kUnansweredCode, QStringLiteral("the handler did not answer"), Value()));
    }
}

// Hands the reply out and empties reply_ before anything is sent, which is what makes every later
// answer, and the destructor, find nothing to send.
bool MethodResult::take(BinaryReply &out, const char *what)
{
    if (!reply_) {
        qCWarning(lcChannel) << "a second answer to one method call was dropped:" << what;
        return false;
    }
    out = std::move(*reply_);
    reply_.reset();
    return true;
}

void MethodResult::success(const Value &result)
{
    BinaryReply reply;
    if (take(reply, "success"))
        reply.send(encodeSuccessEnvelope(result));
}

void MethodResult::error(const QString &code, const std::optional<QString> &message, const Value &details)
{
    BinaryReply reply;
    if (take(reply, "error"))
        reply.send(encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented()
{
    BinaryReply reply;
    if (take(reply, "not implemented"))
        reply.send(encodeNotImplemented());
}

namespace {

QString describe(const MethodResponse &response)
{
    if (response.kind == MethodResponse::Kind::NotImplemented)
        return QStringLiteral("not implemented");
    return response.errorCode + QLatin1String(": ") + response.errorMessage.value_or(QString());
}

} // namespace

// The base class is initialised before response_, so describe() still sees the full response
// before it is moved.
MethodCallError::MethodCallError(MethodResponse response)
    : std::runtime_error(describe(response).toStdString()), response_(std::move(response))
{
}

MethodChannel::MethodChannel(BinaryMessenger &messenger, QString name) : messenger_(messenger), name_(std::move(name))
{
}

void MethodChannel::invokeMethod(const QString &method, const Value &arguments)
{
    messenger_.send(name_, encodeMethodCall({method, arguments}));
}

void MethodChannel::invokeMethod(const QString &method, const Value &arguments,
                                 std::function<void(MethodResponse)> onResponse)
{
    // The callback captures copies of the names and not the channel itself, so the channel may be
    // gone by the time the reply arrives.
    messenger_.send(name_, encodeMethodCall({method, arguments}),
                    [onResponse = std::move(onResponse), channel = name_, method](const QByteArray &reply) {
                        QString error;
                        auto response = decodeEnvelope(reply, &error);
                        if (!response) {
                            qCWarning(lcChannel).noquote()
                                << "corrupt reply to" << method << "on" << channel << "-" << error;
                            // A reply that can't be decoded is passed on as an error response, so
                            // the caller has one path for all failures and still hears back.
                            response = MethodResponse::error(kCorruptReplyCode, error);
                        }
                        if (onResponse)
                            onResponse(std::move(*response));
                    });
}

namespace {

// Suspends the awaiting coroutine until the reply arrives. Replies always come from the
// event loop, never inside invokeMethod(), so the resumption is never synchronous.
struct ResponseAwaiter {
    MethodChannel &channel;
    QString method;
    Value arguments;
    std::optional<MethodResponse> response;

    bool await_ready() const noexcept { return false; }
    // The callback writes into this awaiter, which lives in the frame of the suspended coroutine.
    // The response must be stored before resume(), because await_resume() dereferences it at once.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        channel.invokeMethod(method, arguments, [this, waiting](MethodResponse answer) {
            response = std::move(answer);
            waiting.resume();
        });
    }
    MethodResponse await_resume() { return std::move(*response); }
};

} // namespace

// The parameters are taken by value because a coroutine may outlive the caller's temporaries;
// references could dangle after the first suspension.
QCoro::Task<Value> MethodChannel::invoke(QString method, Value arguments)
{
    // A named awaiter: gcc 12 mishandles temporaries inside a co_await expression.
    ResponseAwaiter awaiter{*this, std::move(method), std::move(arguments), {}};
    MethodResponse response = co_await awaiter;
    if (response.kind != MethodResponse::Kind::Success)
        throw MethodCallError(std::move(response));
    co_return std::move(response.result);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    if (!handler) {
        messenger_.setMessageHandler(name_, {});
        return;
    }
    // Like the reply callback, this handler holds copies only and doesn't depend on the channel
    // object staying alive.
    messenger_.setMessageHandler(
        name_, [handler = std::move(handler), channel = name_](const QByteArray &message, const BinaryReply &reply) {
            QString error;
            auto call = decodeMethodCall(message, &error);
            if (!call) {
                qCWarning(lcChannel).noquote() << "corrupt method call on" << channel << "-" << error;
                reply.send(encodeNotImplemented());
                return;
            }
            try {
                // If the handler throws while it still owns the result, unwinding destroys the
                // MethodResult, which sends the kUnansweredCode error. The catch block therefore
                // only has to log.
                handler(*call, MethodResult(reply));
            } catch (const std::exception &failure) {
                qCWarning(lcChannel).noquote()
                    << "the handler of" << call->method << "on" << channel << "failed:" << failure.what();
            }
        });
}

} // namespace vidora::channel
