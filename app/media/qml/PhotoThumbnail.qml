import QtQuick
import Vidora

// A photo made small: fitted inside the item (or covering it with `cover`), a grey image
// icon when it cannot be decoded.
Item {
    id: root
    property string path
    property bool cover: false

    readonly property bool ready: picture.status === Image.Ready

    Image {
        id: picture
        anchors.fill: parent
        fillMode: root.cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        asynchronous: true
        clip: root.cover
        source: root.path !== "" ? "image://thumbnail/" + encodeURIComponent(root.path) : ""
    }
    Text {
        anchors.centerIn: parent
        visible: picture.status === Image.Error
        text: "\u{1F5BC}"
        color: Theme.textFaint
        font.pixelSize: Math.min(root.width, root.height) * 0.3
    }
}
