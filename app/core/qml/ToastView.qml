import QtQuick
import Vidora

// The plain toast: one at a time, queued by the Overlay service.
Rectangle {
    id: toast
    objectName: "toast"
    property real maximumWidth: 400
    readonly property string text: Overlay.toastText
    width: Math.min(label.implicitWidth + 32, maximumWidth)
    height: label.implicitHeight + 32
    radius: 10
    color: "#2C2C2C"
    opacity: Overlay.toastVisible ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Text {
        id: label
        objectName: "toastText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.maximumWidth - 32)
        text: toast.text
        color: "white"
        font.pixelSize: 18
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
