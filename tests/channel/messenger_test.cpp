// The messenger and method channels between the two ends: delivery from the event loop
// only, replies exactly once, errors and corrupt messages reaching the waiting caller.

#include "channel/codec.h"
#include "channel/method_channel.h"
#include "channel/plugin_registry.h"

#include "event_loop.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace vidora::channel;
using vidora::test::spinUntil;

namespace {

const QString kChannel = QStringLiteral("test.channel");

// The outcome of an awaited invoke(): its value or the error it threw.
struct Outcome {
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
};

// The coroutine writes through a reference, so the Outcome must outlive it. done is set last,
// after either branch, so a poller that sees it true can read value or error at once.
QCoro::Task<> capture(QCoro::Task<Value> task, Outcome &out)
{
    try {
        out.value = co_await std::move(task);
    } catch (...) {
        out.error = std::current_exception();
    }
    out.done = true;
}

// Turns an awaited call into a plain one by running the event loop until capture() has finished.
// It returns a value, so it can use EXPECT but not ASSERT, which needs a void function. On a
// timeout the test is marked failed and neither value nor error is set.
Outcome await(QCoro::Task<Value> task)
{
    Outcome out;
    auto running = capture(std::move(task), out);
    EXPECT_TRUE(spinUntil([&] { return out.done; }));
    return out;
}

// The MethodCallError an invoke() ended with, or none.
std::optional<MethodCallError> failure(const Outcome &out)
{
    // A call that succeeded and one that threw some other type both give nullopt, so ASSERT_TRUE
    // on the result fails in either case.
    if (!out.error)
        return std::nullopt;
    try {
        // An exception_ptr cannot be inspected directly. Rethrowing it lets the catch clauses pick
        // out the type.
        std::rethrow_exception(out.error);
    } catch (const MethodCallError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

TEST(Messenger, DeliversMessagesAndRepliesFromTheEventLoopOnly)
{
    MessengerPair pair;
    std::vector<QString> events;
    pair.nativeEnd().setMessageHandler(kChannel, [&](const QByteArray &message, const BinaryReply &reply) {
        events.push_back(QStringLiteral("received ") + QString::fromLatin1(message));
        // The reply callback must not run inside send(): "replied" is recorded before "reply
        // pong".
        reply.send("pong");
        events.push_back(QStringLiteral("replied"));
    });
    pair.applicationEnd().send(kChannel, "ping", [&](const QByteArray &reply) {
        events.push_back(QStringLiteral("reply ") + QString::fromLatin1(reply));
    });
    // Recorded right after send() returns. Because it ends up first in the list, the handler
    // cannot have run inside send(), only once the event loop turns.
    events.push_back(QStringLiteral("sent"));
    ASSERT_TRUE(spinUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events, (std::vector<QString>{"sent", "received ping", "replied", "reply pong"}));
}

TEST(Messenger, KeepsTheOrderOfMessagesInBothDirections)
{
    MessengerPair pair;
    std::vector<QByteArray> atApplication;
    pair.applicationEnd().setMessageHandler(kChannel, [&](const QByteArray &m, const BinaryReply &) {
        atApplication.push_back(m);
    });
    // All three go out before the loop runs, so they wait together and must still arrive as 1, 2,
    // 3.
    for (const char *m : {"1", "2", "3"})
        pair.nativeEnd().send(kChannel, m);
    ASSERT_TRUE(spinUntil([&] { return atApplication.size() == 3; }));
    EXPECT_EQ(atApplication, (std::vector<QByteArray>{"1", "2", "3"}));
}

TEST(Messenger, UnhandledChannelAndUnansweredMessageGetTheEmptyReply)
{
    MessengerPair pair;
    // This handler returns without using its reply. The sender must still hear back, just as it
    // does for "nobody", where no handler is set.
    pair.nativeEnd().setMessageHandler(QStringLiteral("silent"), [](const QByteArray &, const BinaryReply &) {});
    // The optional separates "no reply yet" from "an empty reply", which a bare QByteArray could
    // not do.
    std::vector<std::optional<QByteArray>> replies(2);
    pair.applicationEnd().send(QStringLiteral("nobody"), "x", [&](const QByteArray &r) { replies[0] = r; });
    pair.applicationEnd().send(QStringLiteral("silent"), "x", [&](const QByteArray &r) { replies[1] = r; });
    ASSERT_TRUE(spinUntil([&] { return replies[0] && replies[1]; }));
    EXPECT_TRUE(replies[0]->isEmpty());
    EXPECT_TRUE(replies[1]->isEmpty());
}

TEST(Messenger, OnlyTheFirstReplyIsDelivered)
{
    MessengerPair pair;
    pair.nativeEnd().setMessageHandler(kChannel, [](const QByteArray &, const BinaryReply &reply) {
        reply.send("first");
        // A copy shares the answered state with the original, so replying through it does not get
        // a second message across.
        BinaryReply copy = reply;
        copy.send("second");
    });
    std::vector<QByteArray> replies;
    pair.applicationEnd().send(kChannel, "x", [&](const QByteArray &r) { replies.push_back(r); });
    ASSERT_TRUE(spinUntil([&] { return !replies.empty(); }));
    // The predicate never holds, so the loop keeps turning until the limit runs out. That gives a
    // wrongly sent second reply time to arrive before the list is compared.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(replies, (std::vector<QByteArray>{"first"}));
}

// ---- method channels ----------------------------------------------------------------

class MethodChannelTest : public ::testing::Test
{
protected:
    // Declared before the two channels because they are built from its ends. Members are destroyed
    // in reverse order, so both channels go before the pair.
    MessengerPair pair;
    MethodChannel native{pair.nativeEnd(), kChannel};
    MethodChannel application{pair.applicationEnd(), kChannel};

    // Makes a call from the application side and spins until the response is there. If none comes,
    // it returns an error named "timeout", so the caller's comparison fails instead of reading an
    // empty optional.
    MethodResponse call(const QString &method, const Value &arguments = Value())
    {
        std::optional<MethodResponse> response;
        application.invokeMethod(method, arguments, [&](MethodResponse r) { response = std::move(r); });
        EXPECT_TRUE(spinUntil([&] { return response.has_value(); }));
        return response.value_or(MethodResponse::error("timeout"));
    }
};

TEST_F(MethodChannelTest, HandlerAnswersEachKindOfReply)
{
    std::vector<MethodCall> calls;
    native.setMethodCallHandler([&](const MethodCall &c, MethodResult result) {
        // The call is copied because it is checked after the handler has returned.
        calls.push_back(c);
        if (c.method == QLatin1String("echo"))
            result.success(c.arguments);
        else if (c.method == QLatin1String("fail"))
            result.error("bad", QStringLiteral("it failed"), Value(7));
        else
            result.notImplemented();
    });
    const Value arguments(StringMap{{"deviceId", Value("1-2")}, {"n", Value(3)}});
    EXPECT_EQ(call("echo", arguments), MethodResponse::success(arguments));
    EXPECT_EQ(call("fail"), MethodResponse::error("bad", QStringLiteral("it failed"), Value(7)));
    EXPECT_EQ(call("other"), MethodResponse::notImplemented());
    // One handler run per call: the three requests above must not be repeated or merged.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].arguments, arguments);
}

TEST_F(MethodChannelTest, EachCallIsAnsweredExactlyOnce)
{
    native.setMethodCallHandler([](const MethodCall &c, MethodResult result) {
        if (c.method == QLatin1String("twice")) {
            // The first answer wins. The caller sees 1, while the second success and the late
            // error have no effect.
            result.success(Value(1));
            result.success(Value(2));
            result.error("late");
            EXPECT_TRUE(result.answered());
        } else if (c.method == QLatin1String("throws")) {
            // An exception leaves the result unanswered, as "drops" does by returning. The caller
            // gets kUnansweredCode in both cases instead of waiting for ever.
            throw std::runtime_error("boom");
        }
        // "drops": the result goes away unanswered.
    });
    EXPECT_EQ(call("twice"), MethodResponse::success(Value(1)));
    EXPECT_EQ(call("drops").errorCode, kUnansweredCode);
    EXPECT_EQ(call("throws").errorCode, kUnansweredCode);
}

TEST_F(MethodChannelTest, ResultKeptByTheHandlerAnswersLater)
{
    std::optional<MethodResult> pending;
    // Moving the result out keeps it alive after the handler returns. If it were destroyed here,
    // the caller would at once be told that the call went unanswered.
    native.setMethodCallHandler([&](const MethodCall &, MethodResult result) { pending.emplace(std::move(result)); });
    std::optional<MethodResponse> response;
    application.invokeMethod("later", Value(), [&](MethodResponse r) { response = std::move(r); });
    ASSERT_TRUE(spinUntil([&] { return pending.has_value(); }));
    // Runs the loop for a while with the result still held, to show that nothing is sent on its
    // behalf in the meantime.
    spinUntil([] { return false; }, 20);
    EXPECT_FALSE(response);
    pending->success(Value("done"));
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }));
    EXPECT_EQ(*response, MethodResponse::success(Value("done")));
}

TEST_F(MethodChannelTest, InvokeAwaitsTheResultOrThrows)
{
    native.setMethodCallHandler([](const MethodCall &c, MethodResult result) {
        if (c.method == QLatin1String("list"))
            result.success(Value(ValueList{Value(1), Value(2.5)}));
        else if (c.method == QLatin1String("fail"))
            result.error("E", QStringLiteral("message"));
        else
            result.notImplemented();
    });
    // An empty optional never equals a Value, so this comparison also fails if invoke() threw.
    EXPECT_EQ(await(application.invoke("list")).value, Value(ValueList{Value(1), Value(2.5)}));
    const auto failed = failure(await(application.invoke("fail")));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->response().errorCode, QStringLiteral("E"));
    // An error reply and a missing method are both thrown as MethodCallError. notImplemented() is
    // what tells them apart.
    EXPECT_FALSE(failed->notImplemented());
    const auto missing = failure(await(application.invoke("missing")));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->notImplemented());
}

TEST_F(MethodChannelTest, InvokeWithoutAHandlerOnTheOtherSideFails)
{
    // With no handler on the native end the messenger sends back the empty reply, and the method
    // channel reads that as "not implemented".
    const auto missing = failure(await(application.invoke("anything")));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->notImplemented());
}

TEST_F(MethodChannelTest, CorruptCallIsAnsweredAsNotImplementedAndCorruptReplyIsAnError)
{
    bool handled = false;
    native.setMethodCallHandler([&](const MethodCall &, MethodResult result) {
        handled = true;
        result.success();
    });
    std::optional<QByteArray> raw;
    // Sent through the messenger itself, so the bytes skip the application channel's encoding. The
    // native channel cannot read them as a call: it leaves the handler alone and sends the empty
    // reply, the one a caller takes as "not implemented".
    pair.applicationEnd().send(kChannel, QByteArray::fromHex("0701"), [&](const QByteArray &r) { raw = r; });
    ASSERT_TRUE(spinUntil([&] { return raw.has_value(); }));
    EXPECT_TRUE(raw->isEmpty());
    EXPECT_FALSE(handled);

    // Takes the place of the native method channel's handler under the same name, so the next call
    // is answered with raw bytes. fromHex() skips the space, which leaves two bytes.
    pair.nativeEnd().setMessageHandler(kChannel, [](const QByteArray &, const BinaryReply &reply) {
        reply.send(QByteArray::fromHex("00 0f"));
    });
    const MethodResponse response = call("x");
    // A reply that is not empty but unreadable must become an error with its own code, not be
    // taken for a missing method.
    EXPECT_EQ(response.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(response.errorCode, kCorruptReplyCode);
}

TEST_F(MethodChannelTest, EventsFromTheNativeSideReachTheApplicationHandler)
{
    std::vector<MethodCall> received;
    application.setMethodCallHandler([&](const MethodCall &c, MethodResult result) {
        received.push_back(c);
        result.success();
    });
    // Neither call passes a callback, so no answer is awaited here. The application handler still
    // gets a result object and answers it.
    native.invokeMethod("usbDeviceAdded", Value(StringMap{{"deviceId", Value("1-2")}}));
    native.invokeMethod("usbDeviceRemoved", Value(ValueList{}));
    ASSERT_TRUE(spinUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].method, QStringLiteral("usbDeviceAdded"));
    EXPECT_EQ(received[0].arguments, Value(StringMap{{"deviceId", Value("1-2")}}));
    EXPECT_EQ(received[1].method, QStringLiteral("usbDeviceRemoved"));
}

TEST(PluginRegistry, RegistersEachKeyOnceInOrder)
{
    PluginHost host;
    // The first request for a key creates its registrar and a repeated one gets nullptr, so a
    // plugin cannot be registered twice. The refused "A" leaves no second entry in keys(). The
    // pointer must stay good after "B" is added, since it is used again below.
    PluginRegistrar *first = host.registry().registrarFor("A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->key(), QStringLiteral("A"));
    EXPECT_NE(host.registry().registrarFor("B"), nullptr);
    EXPECT_EQ(host.registry().registrarFor("A"), nullptr);
    EXPECT_EQ(host.registry().keys(), (QStringList{"A", "B"}));

    // A channel on the registrar's messenger is reached from the application messenger.
    MethodChannel plugin(first->messenger(), QStringLiteral("a"));
    plugin.setMethodCallHandler([](const MethodCall &, MethodResult result) { result.success(Value(42)); });
    MethodChannel client(host.applicationMessenger(), QStringLiteral("a"));
    EXPECT_EQ(await(client.invoke("get")).value, Value(42));
}

} // namespace
