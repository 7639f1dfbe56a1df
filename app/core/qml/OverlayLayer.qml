import QtQuick
import Vidora

// The toast and dialog layer above the navigator: dialogs and pop-ups, the loading
// overlay, notifications, toasts and the banner. Everything shown here is driven by
// the Overlay service.
//
// While a confirmation, the saving overlay or the loading overlay is shown, the layer
// holds the keyboard (Overlay.holdsKeys): the topmost dialog has the keys (its own
// buttons, Tab, Enter, Space, Escape), the rest stop here, so no key and no window
// shortcut reaches the page beneath. Escape not taken by the dialog is the common back
// action (it closes the loading overlay; a confirmation or the saving overlay holds it).
// When nothing holds the keys any more they go back to the item that had them, or,
// when that is gone, `keysReturned` asks the root to give them to the page.
FocusScope {
    id: layer
    objectName: "overlayLayer"

    signal keysReturned()

    readonly property bool holdsKeys: Overlay.holdsKeys
    // The item that had the keys before the layer took them.
    property Item keysBefore: null

    onHoldsKeysChanged: holdsKeys ? takeKeys() : giveKeysBack()
    Component.onCompleted: if (holdsKeys) takeKeys()

    function within(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
    function takeKeys() {
        if (!layer.holdsKeys || layer.activeFocus)
            return
        // Remembered when it is an item of the application beside the layer (not the
        // window's own content item, which passes keys to nobody).
        const current = layer.Window.window ? layer.Window.window.activeFocusItem : null
        if (current && layer.within(current, layer.parent) && !layer.within(current, layer))
            layer.keysBefore = current
        layer.forceActiveFocus()
    }
    function giveKeysBack() {
        const before = layer.keysBefore
        layer.keysBefore = null
        // Its focus, not its active focus, which an inactive window takes from every item.
        if (!layer.focus)
            return
        if (before && before.visible && before.enabled)
            before.forceActiveFocus()
        else
            layer.keysReturned()
    }

    // A page that takes the focus while the layer holds the keys (a route shown meanwhile)
    // gets it back when the layer lets go.
    Connections {
        target: layer.Window.window
        enabled: layer.holdsKeys
        function onActiveFocusItemChanged() { Qt.callLater(layer.takeKeys) }
    }

    Keys.onShortcutOverride: function(event) { event.accepted = layer.holdsKeys }
    Keys.onPressed: function(event) {
        if (!layer.holdsKeys)
            return
        event.accepted = true
        if (event.key === Qt.Key_Escape)
            AppShell.back()
    }
    Keys.onReleased: function(event) { event.accepted = layer.holdsKeys }

    Repeater {
        id: dialogRepeater
        objectName: "dialogRepeater"
        model: Overlay.dialogs
        delegate: Loader {
            id: dialogLoader
            required property int dialogId
            required property string tag
            required property string kind
            required property var properties
            required property var anchor
            required property int index
            anchors.fill: parent
            z: index
            // The topmost dialog has the keys while the layer holds them.
            focus: index === dialogRepeater.count - 1
            sourceComponent: kind === "confirm" ? confirmComponent
                           : kind === "saveProgress" ? saveComponent
                           : popupComponent

            Component {
                id: confirmComponent
                ConfirmDialog {
                    focus: true
                    dialogId: dialogLoader.dialogId
                    properties: dialogLoader.properties
                }
            }
            Component {
                id: saveComponent
                SaveProgressDialog { }
            }
            Component {
                id: popupComponent
                AttachedPopup {
                    dialogId: dialogLoader.dialogId
                    properties: dialogLoader.properties
                    anchorItem: dialogLoader.anchor
                }
            }
        }
    }

    LoadingView {
        anchors.fill: parent
        z: 200
        visible: Overlay.loadingVisible
        text: Overlay.loadingText
    }

    Column {
        objectName: "notifications"
        z: 300
        anchors.top: parent.top
        anchors.topMargin: Overlay.bannerVisible ? banner.height + 32 : 24
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: Overlay.notifications
            delegate: NotificationView {
                required property string kind
                required property string text
                notificationKind: kind
                message: text
            }
        }
    }

    ToastView {
        z: 400
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 80
        maximumWidth: parent.width * 0.85
    }

    Banner {
        id: banner
        z: 500
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width * 0.6, 640)
    }
}
