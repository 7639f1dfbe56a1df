#pragma once

// Finding and measuring the items of a loaded QML screen in view tests.

#include <QQuickItem>
#include <QRectF>
#include <QString>

namespace vidora::test {

// The first item named `name` in the tree under `item` (itself included), depth first.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The item's rectangle in scene (window) coordinates.
inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace vidora::test
