import QtQuick
import Vidora

// A photo made small: fitted inside the item (or covering it with `cover`), on a dark
// ground while it loads, a grey image icon when it cannot be decoded. The picture comes
// from the "thumbnail" image provider, asked only while the item is shown.
Item {
    id: root
    property string path
    property bool cover: false

    readonly property bool ready: picture.status === Image.Ready
    // The thumbnail size asked of the provider: "normal" (128 px) when that covers the
    // item's pixels, otherwise "large" (256 px).
    readonly property int thumbnailEdge: Math.max(width, height) * Screen.devicePixelRatio <= 128 ? 128 : 256

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        color: Theme.placeholder
        visible: !root.ready
        Image {
            objectName: "placeholderIcon"
            anchors.centerIn: parent
            width: Math.max(8, Math.min(parent.width, parent.height) * 0.3)
            height: width
            sourceSize: Qt.size(width, height)
            source: "qrc:/Vidora/assets/svg/common/ic_image.svg"
            visible: picture.status === Image.Error
        }
    }
    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        fillMode: root.cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        asynchronous: true
        clip: root.cover
        sourceSize: Qt.size(root.thumbnailEdge, root.thumbnailEdge)
        source: root.visible && root.width > 0 && root.height > 0 && root.path !== ""
                ? "image://thumbnail/" + encodeURIComponent(root.path) : ""
    }
}
