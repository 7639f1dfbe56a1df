import QtQuick
import QtMultimedia
import Vidora

// Live preview of one capture device: a plain loading area until the first frame, then
// the frames fitted into the item (the whole frame visible, letter-boxed). The camera is
// asked of `owner` (the session's camera owner), which opens and closes it; while
// another program holds the camera the area says so, and the preview starts by itself
// once the camera is free. Tapping focuses at that point where the camera supports it.
Item {
    id: root

    property alias owner: camera.owner
    property alias deviceId: camera.deviceId
    property alias pictureResolution: camera.pictureResolution
    property alias active: camera.active
    readonly property alias loading: camera.loading
    readonly property alias initialised: camera.initialised
    readonly property alias nativeSize: camera.nativeSize
    readonly property alias controller: camera.controller
    readonly property alias busy: camera.busy
    readonly property alias errorText: camera.errorText
    property color loadingColor: Qt.rgba(44 / 255, 44 / 255, 44 / 255, 1)
    property color textColor: "white"

    // The first frame arrived: the open camera's controller and its native frame size.
    signal cameraInitialised(var controller, size nativeSize)
    signal cameraFailed(string message)

    CameraView {
        id: camera
        videoSink: output.videoSink
        onCameraInitialised: function(controller, nativeSize) { root.cameraInitialised(controller, nativeSize) }
        onCameraFailed: function(message) { root.cameraFailed(message) }
    }

    Rectangle {
        objectName: "cameraLoading"
        anchors.fill: parent
        color: root.loadingColor
        visible: !camera.initialised

        // In place of the plain area while another program holds the camera; screen
        // readers hear it too.
        Column {
            objectName: "cameraBusy"
            anchors.centerIn: parent
            width: parent.width * 0.8
            spacing: Math.max(4, root.height * 0.02)
            visible: camera.busy

            Text {
                objectName: "cameraBusyText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTrId("LanguageIntl.cameraInUse")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: root.textColor
                font.pixelSize: Math.max(12, root.height * 0.05)
                font.bold: true
            }
            Text {
                objectName: "cameraBusyHint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTrId("LanguageIntl.previewStartsWhenFree")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: root.textColor
                opacity: 0.7
                font.pixelSize: Math.max(11, root.height * 0.035)
            }
        }
    }

    VideoOutput {
        id: output
        objectName: "cameraVideoOutput"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
        visible: camera.initialised
    }

    TapHandler {
        enabled: camera.focusSupported
        onTapped: function(eventPoint) {
            const r = output.contentRect
            if (r.width > 0 && r.height > 0)
                camera.focusAt((eventPoint.position.x - r.x) / r.width, (eventPoint.position.y - r.y) / r.height)
        }
    }
}
