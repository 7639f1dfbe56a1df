import QtQuick
import Vidora

// The confirmation dialog (tag "confirm"): title, content and one or two buttons.
// The mask holds input; neither a tap on it nor a back request closes the dialog.
// Keys: the cancel button has the focus first (the confirm button when it is alone);
// Tab moves between the buttons, Enter or Space presses the focused one, Escape
// cancels a dialog with a cancel button.
FocusScope {
    id: dialog
    objectName: "confirmDialog"
    property int dialogId
    property var properties: ({})
    readonly property real s: DesignCanvas.scale
    readonly property bool showCancel: !!properties.showCancel
    readonly property string title: properties.title || ""
    readonly property string content: properties.content || ""
    readonly property string cancelText: properties.cancelText || qsTrId("AppToastIntl.cancel")
    readonly property string confirmText: properties.confirmText || qsTrId("AppToastIntl.sure")

    Keys.onTabPressed: dialog.switchButton()
    Keys.onBacktabPressed: dialog.switchButton()
    Keys.onEscapePressed: {
        if (dialog.showCancel)
            Overlay.finishDialog(dialog.dialogId, false)
    }
    function switchButton() {
        if (dialog.showCancel)
            (cancelButton.activeFocus ? confirmButton : cancelButton).forceActiveFocus(Qt.TabFocusReason)
    }

    Rectangle {
        objectName: "confirmMask"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.49)
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    }

    Rectangle {
        id: box
        objectName: "confirmBox"
        anchors.centerIn: parent
        // A narrow window would leave no room for the texts: keep a usable minimum.
        width: Math.max(dialog.width * 0.15, 260)
        height: column.implicitHeight
        radius: 24 * dialog.s
        color: "#2C2C2C"
        opacity: 0
        Component.onCompleted: opacity = 1
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Column {
            id: column
            width: parent.width
            Item { width: 1; height: 40 * dialog.s }
            Text {
                objectName: "confirmTitle"
                visible: dialog.title.length > 0
                x: 32 * dialog.s
                width: parent.width - 64 * dialog.s
                text: dialog.title
                color: "white"
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item { visible: dialog.title.length > 0; width: 1; height: 16 * dialog.s }
            Text {
                objectName: "confirmContent"
                visible: dialog.content.length > 0
                x: 32 * dialog.s
                width: parent.width - 64 * dialog.s
                text: dialog.content
                color: "white"
                font.pixelSize: 18
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item { visible: dialog.content.length > 0; width: 1; height: 16 * dialog.s }
            Rectangle { width: parent.width; height: Math.max(1, 2 * dialog.s); color: "#4A4A4A" }
            Item { width: 1; height: 24 * dialog.s }
            Row {
                id: buttons
                width: parent.width
                height: 104 * dialog.s
                readonly property real buttonWidth: dialog.showCancel ? (width - 1) / 2 : width

                TapArea {
                    id: cancelButton
                    objectName: "cancelButton"
                    visible: dialog.showCancel
                    focus: dialog.showCancel
                    width: buttons.buttonWidth
                    height: parent.height
                    accessibleName: dialog.cancelText
                    onTapped: Overlay.finishDialog(dialog.dialogId, false)
                    FocusMark { visible: cancelButton.activeFocus }
                    Text {
                        anchors.centerIn: parent
                        text: dialog.cancelText
                        color: "#BDBDBD"
                        font.pixelSize: 18
                    }
                }
                Rectangle {
                    visible: dialog.showCancel
                    width: 1
                    height: parent.height
                    color: "#4A4A4A"
                }
                TapArea {
                    id: confirmButton
                    objectName: "confirmButton"
                    focus: !dialog.showCancel
                    width: buttons.buttonWidth
                    height: parent.height
                    accessibleName: dialog.confirmText
                    onTapped: Overlay.finishDialog(dialog.dialogId, true)
                    FocusMark { visible: confirmButton.activeFocus }
                    Text {
                        objectName: "confirmButtonText"
                        anchors.centerIn: parent
                        text: dialog.confirmText
                        color: "white"
                        font.pixelSize: 18
                        font.bold: true
                    }
                }
            }
        }
    }

    // The ring inside a button while it has the keyboard focus.
    component FocusMark: Rectangle {
        anchors.fill: parent
        anchors.margins: 6 * dialog.s
        radius: 12 * dialog.s
        color: "transparent"
        border.width: 2
        border.color: Theme.focus
    }
}
