/*
 * Carries binary messages between two linked ends, with an optional reply. A send is queued on the
 * peer's event loop, where the channel's handler runs, and the answer is queued back to the
 * sender. Copies of a reply share one state, so at most one answer goes out; an empty one means
 * not implemented.
 */
#include "binary_messenger.h"

#include "channel_log.h"

#include <exception>

namespace vidora::channel {

struct BinaryReply::State {
    BinaryReplyCallback deliver;
    bool sent = false;

    // Runs when the last copy of the reply goes, so a handler may keep a copy and answer later.
    ~State()
    {
        if (!sent && deliver) {
            qCWarning(lcChannel) << "a message was left unanswered; answering it as not implemented";
            deliver(QByteArray());
        }
    }
};

BinaryReply::BinaryReply(BinaryReplyCallback deliver) : state_(std::make_shared<State>())
{
    state_->deliver = std::move(deliver);
}

void BinaryReply::send(const QByteArray &reply) const
{
    if (!state_)
        return;
    if (state_->sent) {
        qCWarning(lcChannel) << "a second reply to one message was dropped";
        return;
    }
    // Set before delivering, so a nested send is dropped and the destructor does not answer again.
    state_->sent = true;
    if (state_->deliver)
        state_->deliver(reply);
}

bool BinaryReply::sent() const
{
    return state_ && state_->sent;
}

void MessengerEnd::send(const QString &channel, const QByteArray &message, BinaryReplyCallback onReply)
{
    if (!peer_) {
        qCWarning(lcChannel) << "no receiver for channel" << channel;
        return;
    }
    // Either end may be destroyed while the call is queued; the guarded pointers then turn null
    // and nothing is delivered.
    QPointer<MessengerEnd> sender(this);
    QPointer<MessengerEnd> receiver = peer_;
    QMetaObject::invokeMethod(
        receiver.data(),
        [receiver, sender, channel, message, onReply = std::move(onReply)] {
            if (receiver)
                receiver->deliver(channel, message, sender, onReply);
        },
        Qt::QueuedConnection);
}

void MessengerEnd::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (handler)
        handlers_[channel] = std::move(handler);
    else
        handlers_.remove(channel);
}

void MessengerEnd::deliver(const QString &channel, const QByteArray &message, QPointer<MessengerEnd> sender,
                           BinaryReplyCallback onReply)
{
    // Without onReply the reply has no state: send does nothing and no unanswered warning is
    // logged.
    BinaryReply reply;
    if (onReply) {
        reply = BinaryReply([sender, onReply](const QByteArray &answer) {
            if (!sender)
                return;
            QMetaObject::invokeMethod(
                sender.data(),
                [sender, onReply, answer] {
                    if (sender)
                        onReply(answer);
                },
                Qt::QueuedConnection);
        });
    }
    // A copy: the handler may replace or remove itself while it runs.
    const BinaryMessageHandler handler = handlers_.value(channel);
    if (!handler) {
        reply.send(QByteArray());
        return;
    }
    try {
        handler(message, reply);
    } catch (const std::exception &error) {
        // No answer is sent here: an unsent reply gets its empty answer when its last copy goes.
        qCWarning(lcChannel) << "the handler of channel" << channel << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcChannel) << "the handler of channel" << channel << "failed";
    }
}

MessengerPair::MessengerPair() : application_(new MessengerEnd), native_(new MessengerEnd)
{
    // Each end is the other's peer, so messages can start from either side.
    application_->peer_ = native_.get();
    native_->peer_ = application_.get();
}

MessengerPair::~MessengerPair() = default;

} // namespace vidora::channel
