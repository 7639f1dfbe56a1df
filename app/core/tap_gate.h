#pragma once

#include "platform/service_instance.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace vidora {

// The one gate every TapArea shares ("default"): after an accepted tap, taps on any
// TapArea within 500 ms are ignored. The first tap acts at once.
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
    int intervalMs() const { return kIntervalMs; }

private:
    std::function<qint64()> clock_;
    QElapsedTimer elapsed_;
    bool hasAccepted_ = false;
    qint64 lastAccepted_ = 0;
};

} // namespace vidora
