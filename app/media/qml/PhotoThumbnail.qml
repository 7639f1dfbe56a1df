import QtQuick
import Vidora

// A photo made small: fitted inside the item (or covering it with `cover`), on a dark
// ground while it loads, a grey image icon when it cannot be decoded. The picture comes
// from the "thumbnail" image provider (see ThumbnailPicture), asked only while the item
// is shown.
Item {
    id: root
    property string path
    property bool cover: false

    readonly property bool ready: picture.ready
    // The size class asked of the provider: the longest side in pixels.
    readonly property int thumbnailEdge: picture.thumbnailEdge

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        color: Theme.placeholder
        visible: !picture.showing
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
    ThumbnailPicture {
        id: picture
        anchors.fill: parent
        fillMode: root.cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        clip: root.cover
        active: root.visible
        path: root.path
        pictureName: "picture"
    }
}
