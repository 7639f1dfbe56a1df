#include "tap_gate.h"

#include <QJSEngine>

namespace vidora {

TapGate::TapGate(QObject *parent)
    : QObject(parent)
{
    elapsed_.start();
    clock_ = [this] { return elapsed_.elapsed(); };
}

void TapGate::setClock(std::function<qint64()> clock)
{
    clock_ = std::move(clock);
    hasAccepted_ = false;
    lastKey_.reset();
}

bool TapGate::accept()
{
    const qint64 now = clock_();
    if (hasAccepted_ && now - lastAccepted_ < kIntervalMs)
        return false;
    hasAccepted_ = true;
    lastAccepted_ = now;
    return true;
}

bool TapGate::acceptKey(int key)
{
    const qint64 now = clock_();
    if (lastKey_ == key && now - lastKeyAccepted_ < kIntervalMs)
        return false;
    lastKey_ = key;
    lastKeyAccepted_ = now;
    return true;
}

} // namespace vidora
