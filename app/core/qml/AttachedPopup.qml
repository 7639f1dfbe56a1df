import QtQuick
import Vidora

// A pop-up attached to an anchor item. Its view is a component with a
// `chosen(value)` signal; tapping outside dismisses it without a value. It opens
// below the anchor, unless the view places itself: a view with a `placement`
// point gets the anchor's rectangle in `anchorRect` and the layer's width in
// `areaWidth`, and is put at its `placement`.
Item {
    id: popup
    objectName: "attachedPopup"
    property int dialogId
    property var properties: ({})
    property Item anchorItem
    // The anchor's rectangle in the layer; empty when there is no anchor.
    readonly property rect anchorRect: popup.anchorItem
        ? popup.anchorItem.mapToItem(popup, 0, 0, popup.anchorItem.width, popup.anchorItem.height)
        : Qt.rect(0, 0, 0, 0)

    MouseArea {
        anchors.fill: parent
        onClicked: Overlay.finishDialog(popup.dialogId, undefined)
    }

    Loader {
        id: view
        readonly property bool placesItself: view.item !== null && view.item.placement !== undefined
        readonly property point origin: view.placesItself ? view.item.placement
            : Qt.point(popup.anchorRect.x, popup.anchorRect.y + popup.anchorRect.height)
        // Kept inside the layer. The view's own size is read: the Loader re-applies its
        // size when it moves, which a binding on its own height would see as a loop.
        x: Math.max(0, Math.min(origin.x, popup.width - (view.item ? view.item.width : 0)))
        y: Math.max(0, Math.min(origin.y, popup.height - (view.item ? view.item.height : 0)))
        Component.onCompleted: {
            const props = Object.assign({}, popup.properties)
            delete props.view
            setSource(popup.properties.view, props)
        }
        onLoaded: {
            if (!view.placesItself)
                return
            view.item.anchorRect = Qt.binding(() => popup.anchorRect)
            view.item.areaWidth = Qt.binding(() => popup.width)
        }
        Connections {
            target: view.item
            ignoreUnknownSignals: true
            function onChosen(value) { Overlay.finishDialog(popup.dialogId, value) }
        }
    }
}
