#pragma once

#include "platform/service_instance.h"

#include <QObject>
#include <QSize>

class QQmlEngine;
class QJSEngine;

namespace vidora {

// Screen sizes are given for a 1920 x 1080 design canvas. Sizes scale with the
// smaller of the two axis factors; text scales with the window width, down to
// `minTextSize` pixels (QML's TextSize.px applies both).
class DesignCanvas : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int designWidth READ designWidth CONSTANT)
    Q_PROPERTY(int designHeight READ designHeight CONSTANT)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY scaleChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY scaleChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY scaleChanged)
    Q_PROPERTY(qreal minTextSize READ minTextSize CONSTANT)
public:
    // The smallest text in pixels: readable in the 820 x 540 minimum window.
    static constexpr qreal kMinTextSize = 12;

    explicit DesignCanvas(QSize design = {1920, 1080}, QObject *parent = nullptr);

    static DesignCanvas *instance() { return ServiceInstance<DesignCanvas>::get(); }
    static void setInstance(DesignCanvas *canvas) { ServiceInstance<DesignCanvas>::set(canvas); }
    static DesignCanvas *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<DesignCanvas>::forQml(); }

    int designWidth() const { return design_.width(); }
    int designHeight() const { return design_.height(); }
    qreal windowWidth() const { return width_; }
    qreal windowHeight() const { return height_; }
    void setWindowWidth(qreal w);
    void setWindowHeight(qreal h);
    qreal scale() const;
    qreal textScale() const;
    qreal minTextSize() const { return kMinTextSize; }

Q_SIGNALS:
    void scaleChanged();

private:
    QSize design_;
    qreal width_;
    qreal height_;
};

} // namespace vidora
