#pragma once

#include "platform/service_instance.h"

#include <QColor>
#include <QObject>
#include <QStringList>

class QQmlEngine;
class QJSEngine;

namespace vidora {

// The application theme: the orange accent, the font fallbacks and the light or dark
// mode taken from the system palette (no separate dark theme of our own).
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY darkChanged)
public:
    explicit Theme(QObject *parent = nullptr);

    static Theme *instance() { return ServiceInstance<Theme>::get(); }
    static void setInstance(Theme *theme) { ServiceInstance<Theme>::set(theme); }
    static Theme *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<Theme>::forQml(); }

    QColor accent() const { return QColor(0xE9, 0x86, 0x14); }
    QStringList fontFamilies() const;
    bool dark() const { return dark_; }
    QColor background() const;
    QColor foreground() const;

    // Sets the application font with the fallback list.
    void applyApplicationFont() const;

Q_SIGNALS:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    bool dark_ = false;
};

} // namespace vidora
