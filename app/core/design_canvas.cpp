/*
 * Derives layout and text factors from the window size and the design size; a change to either
 * window edge announces both factors through scaleChanged.
 */
#include "design_canvas.h"

#include <QJSEngine>

#include <algorithm>

namespace vidora {

DesignCanvas::DesignCanvas(QSize design, QObject *parent)
    : QObject(parent)
    , design_(design)
    , width_(design.width())
    , height_(design.height())
{
}

void DesignCanvas::setWindowWidth(qreal w)
{
    if (qFuzzyCompare(w, width_))
        return;
    width_ = w;
    Q_EMIT scaleChanged();
}

void DesignCanvas::setWindowHeight(qreal h)
{
    if (qFuzzyCompare(h, height_))
        return;
    height_ = h;
    Q_EMIT scaleChanged();
}

qreal DesignCanvas::scale() const
{
    if (design_.isEmpty())
        return 1.0;
    // The smaller factor keeps the design inside the window: 960 x 1080 on a 1920 x 1080 design
    // gives min(0.5, 1.0) = 0.5.
    return std::min(width_ / design_.width(), height_ / design_.height());
}

qreal DesignCanvas::textScale() const
{
    return design_.width() > 0 ? width_ / design_.width() : 1.0;
}

} // namespace vidora
