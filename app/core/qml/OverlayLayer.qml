import QtQuick
import Vidora

// The toast and dialog layer above the navigator: dialogs and pop-ups, the loading
// overlay, notifications, toasts and the banner. Everything shown here is driven by
// the Overlay service.
Item {
    id: layer
    objectName: "overlayLayer"

    Repeater {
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
            sourceComponent: kind === "confirm" ? confirmComponent
                           : kind === "saveProgress" ? saveComponent
                           : popupComponent

            Component {
                id: confirmComponent
                ConfirmDialog {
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
