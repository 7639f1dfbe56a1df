#pragma once

#include "platform/service_instance.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vidora {

// The one gate every TapArea shares ("default"): after an accepted tap, taps on any
// TapArea within 500 ms are ignored. The first tap acts at once.
//
// Keys are not taps: a key press that acts on a control neither waits for nor closes
// the tap gate. Only a repeat of the same key within 500 ms of its accepted press is
// ignored (a bounced or doubled key); another key acts at once, so R pressed just after
// Space starts the recording.
class TapGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int intervalMs READ intervalMs CONSTANT)
public:
    static constexpr int kIntervalMs = 500;

    explicit TapGate(QObject *parent = nullptr);

    static TapGate *instance() { return ServiceInstance<TapGate>::get(); }
    static void setInstance(TapGate *gate) { ServiceInstance<TapGate>::set(gate); }
    static TapGate *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<TapGate>::forQml(); }

    // A monotonic clock in milliseconds; tests install their own.
    void setClock(std::function<qint64()> clock);

    // Answers whether a tap now may act, and if so closes the gate for 500 ms.
    Q_INVOKABLE bool accept();
    // Answers whether a press of `key` (a Qt::Key value) now may act: not when the same
    // key was accepted less than 500 ms ago. Taps do not count, and neither does this
    // press for them.
    Q_INVOKABLE bool acceptKey(int key);
    int intervalMs() const { return kIntervalMs; }

private:
    std::function<qint64()> clock_;
    QElapsedTimer elapsed_;
    bool hasAccepted_ = false;
    qint64 lastAccepted_ = 0;
    std::optional<int> lastKey_;
    qint64 lastKeyAccepted_ = 0;
};

} // namespace vidora
