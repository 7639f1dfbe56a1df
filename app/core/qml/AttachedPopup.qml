import QtQuick
import Vidora

// A pop-up attached below an anchor item. Its view is a component with a
// `chosen(value)` signal; tapping outside dismisses it without a value.
Item {
    id: popup
    objectName: "attachedPopup"
    property int dialogId
    property var properties: ({})
    property Item anchorItem

    MouseArea {
        anchors.fill: parent
        onClicked: Overlay.finishDialog(popup.dialogId, undefined)
    }

    Loader {
        id: view
        readonly property point origin: popup.anchorItem
            ? popup.anchorItem.mapToItem(popup, 0, popup.anchorItem.height) : Qt.point(0, 0)
        x: Math.max(0, Math.min(origin.x, popup.width - width))
        y: Math.max(0, Math.min(origin.y, popup.height - height))
        Component.onCompleted: {
            const props = Object.assign({}, popup.properties)
            delete props.view
            setSource(popup.properties.view, props)
        }
        Connections {
            target: view.item
            ignoreUnknownSignals: true
            function onChosen(value) { Overlay.finishDialog(popup.dialogId, value) }
        }
    }
}
