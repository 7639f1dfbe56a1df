import QtQuick
import Vidora

// A transient banner at the top of the window with a title and a message.
Rectangle {
    id: banner
    objectName: "banner"
    height: column.implicitHeight + 24
    radius: 8
    color: "#2C2C2C"
    border.color: Theme.accent
    border.width: 2
    y: Overlay.bannerVisible ? 16 : -height - 8
    visible: Overlay.bannerVisible || slide.running
    Behavior on y { NumberAnimation { id: slide; duration: 200 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: Overlay.bannerTitle + ": " + Overlay.bannerMessage

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 4
        Text {
            objectName: "bannerTitle"
            width: parent.width
            text: Overlay.bannerTitle
            color: "white"
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "bannerMessage"
            width: parent.width
            text: Overlay.bannerMessage
            color: "#DDDDDD"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
