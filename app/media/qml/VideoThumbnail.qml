import QtQuick
import Vidora

// The still frame of a video (at 1 s, or the start of a shorter one), fitted inside the
// item without cropping; a dark area with a video-camera icon until the frame is ready,
// and when the file cannot be read. The frame comes from the "thumbnail" image provider,
// asked only while the item is shown.
Item {
    id: root
    property string path

    readonly property bool ready: frame.status === Image.Ready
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
            source: "qrc:/Vidora/assets/svg/common/ic_record.svg"
            opacity: 0.6
        }
    }
    Image {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        sourceSize: Qt.size(root.thumbnailEdge, root.thumbnailEdge)
        source: root.visible && root.width > 0 && root.height > 0 && root.path !== ""
                ? "image://thumbnail/" + encodeURIComponent(root.path) : ""
    }
}
