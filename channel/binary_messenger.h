#pragma once

// The binary messenger: named channels that carry encoded messages between the
// application and the native side of the process. Every message and every reply is
// delivered from the receiver's event loop, never inside the sender's call, so a
// sender may rely on its own code finishing before anything comes back.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <QHash>

namespace vidora::channel {

using BinaryReplyCallback = std::function<void(const QByteArray &reply)>;

// The receiver's way to answer one message. Copies share one answer: the first send
// wins and later ones are dropped with a log line. A message left unanswered when the
// last copy goes away is answered with the empty (not implemented) reply, so that no
// sender waits forever.
class BinaryReply
{
public:
    BinaryReply() = default;
    explicit BinaryReply(BinaryReplyCallback deliver);

    void send(const QByteArray &reply) const;
    bool sent() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

using BinaryMessageHandler = std::function<void(const QByteArray &message, const BinaryReply &reply)>;

class BinaryMessenger
{
public:
    virtual ~BinaryMessenger() = default;
    // Sends `message` on `channel` to the other side. `onReply`, when given, receives the
    // answer (the empty message when nobody handles the channel there).
    virtual void send(const QString &channel, const QByteArray &message, BinaryReplyCallback onReply = {}) = 0;
    // Installs the handler for messages arriving on `channel`; an empty handler removes it.
    virtual void setMessageHandler(const QString &channel, BinaryMessageHandler handler) = 0;
};

class MessengerPair;

// One end of a MessengerPair. Lives on the thread of the event loop that delivers to it.
class MessengerEnd : public QObject, public BinaryMessenger
{
    Q_OBJECT
public:
    void send(const QString &channel, const QByteArray &message, BinaryReplyCallback onReply = {}) override;
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler) override;

private:
    friend class MessengerPair;
    MessengerEnd() = default;
    void deliver(const QString &channel, const QByteArray &message, QPointer<MessengerEnd> sender,
                 BinaryReplyCallback onReply);

    QPointer<MessengerEnd> peer_;
    QHash<QString, BinaryMessageHandler> handlers_;
};

// The two ends of the in-process messenger: what the application sends arrives at the
// native end and the other way round.
class MessengerPair
{
public:
    MessengerPair();
    ~MessengerPair();
    MessengerPair(const MessengerPair &) = delete;
    MessengerPair &operator=(const MessengerPair &) = delete;

    BinaryMessenger &applicationEnd() { return *application_; }
    BinaryMessenger &nativeEnd() { return *native_; }

private:
    std::unique_ptr<MessengerEnd> application_;
    std::unique_ptr<MessengerEnd> native_;
};

} // namespace vidora::channel
