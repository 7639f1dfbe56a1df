import QtQuick
import Vidora

// The still frame of a video (at 1 s, or the start of a shorter one), fitted inside the
// item without cropping; a dark area with a video-camera icon until the frame is ready,
// and when the file cannot be read. The frame comes from the "thumbnail" image provider
// (see ThumbnailPicture), asked only while the item is shown.
Item {
    id: root
    property string path

    readonly property bool ready: frame.ready
    // The size class asked of the provider: the longest side in pixels.
    readonly property int thumbnailEdge: frame.thumbnailEdge

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        color: Theme.placeholder
        visible: !frame.showing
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
    ThumbnailPicture {
        id: frame
        anchors.fill: parent
        active: root.visible
        path: root.path
        pictureName: "frame"
    }
}
