import QtQuick
import Vidora

// The still frame of a video, fitted inside the item without cropping; a dark area with
// a video-camera icon until the frame is ready, and when the file cannot be read.
Item {
    id: root
    property string path

    readonly property bool ready: frame.status === Image.Ready

    Rectangle {
        anchors.fill: parent
        color: Theme.placeholder
        visible: !root.ready
        Image {
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height) * 0.3
            height: width
            sourceSize: Qt.size(width, height)
            source: "qrc:/Vidora/assets/svg/common/ic_record.svg"
            opacity: 0.6
        }
    }
    Image {
        id: frame
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: root.path !== "" ? "image://thumbnail/" + encodeURIComponent(root.path) : ""
    }
}
