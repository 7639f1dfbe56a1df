import QtQuick
import Vidora

// A file's thumbnail from the "thumbnail" image provider, asked in the size class that
// covers the item's device pixels (normal 128, large 256, x-large 512, xx-large 1024).
// While that one is made, the biggest smaller one already in the cache shows in its
// place (a tile seen before at a smaller size, or by a file manager), so a growing tile
// never goes blank; it is let go once the picture of the right size is ready.
Item {
    id: root
    property string path
    property int fillMode: Image.PreserveAspectFit
    // Whether to ask at all: the item is shown.
    property bool active: true
    // The objectName of the picture of the right size.
    property string pictureName: "picture"

    readonly property int status: picture.status
    readonly property bool ready: picture.status === Image.Ready
    // Something is on screen: the picture, or a smaller one while it is made.
    readonly property bool showing: ready || smaller.status === Image.Ready
    readonly property int thumbnailEdge: edgeFor(Math.max(width, height) * Screen.devicePixelRatio)
    readonly property string requestId: active && width > 0 && height > 0 && path !== "" ? encodeURIComponent(path) : ""

    // The longest side of the smallest size class that covers `pixels`.
    function edgeFor(pixels) {
        for (const edge of [128, 256, 512]) {
            if (pixels <= edge)
                return edge
        }
        return 1024
    }

    Image {
        id: smaller
        objectName: "smallerPicture"
        anchors.fill: parent
        fillMode: root.fillMode
        clip: root.clip
        asynchronous: true
        visible: !root.ready
        sourceSize: picture.sourceSize
        source: root.requestId !== "" && !root.ready ? "image://thumbnail/smaller/" + root.requestId : ""
    }
    Image {
        id: picture
        objectName: root.pictureName
        anchors.fill: parent
        fillMode: root.fillMode
        clip: root.clip
        asynchronous: true
        sourceSize: Qt.size(root.thumbnailEdge, root.thumbnailEdge)
        source: root.requestId !== "" ? "image://thumbnail/" + root.requestId : ""
    }
}
