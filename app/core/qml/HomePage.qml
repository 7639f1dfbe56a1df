import QtQuick
import Vidora

// The home screen's frame until the full capture controls arrive: the live preview of
// the selected camera (or the no-device state), the record button (R on the keyboard)
// with the elapsed time, and the ways to the settings and the album.
RoutePage {
    id: page
    // The preview runs only while this screen is on top: the settings screen shows its
    // own, and one preview at a time holds the camera.
    readonly property bool previewShown: Navigator.currentRoute === "/home"

    HomeController {
        id: home
        hasCamera: DevicesManager.selectedDeviceId !== ""
    }

    Shortcut {
        sequence: "R"
        enabled: home.hasCamera
        onActivated: home.toggleRecording()
    }

    TitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: false
        title: qsTrId("LanguageIntl.appName")
    }

    Item {
        id: stage
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 24 * DesignCanvas.scale

        // One view per key: a new camera or a new generation builds a fresh view.
        Repeater {
            model: page.previewShown && DevicesManager.currentCameraId !== ""
                   ? [CameraSession.previewKey(DevicesManager.currentCameraId) + "#" + CameraSession.viewGeneration]
                   : []
            delegate: CameraPreview {
                objectName: "homePreview"
                anchors.fill: stage
                deviceId: DevicesManager.currentCameraId
                pictureResolution: CameraSession.pictureResolution
                active: true
                Component.onCompleted: CameraSession.previewLoading(deviceId)
                onCameraInitialised: function(controller, nativeSize) {
                    CameraSession.previewInitialised(deviceId, controller, nativeSize)
                }
            }
        }

        Text {
            objectName: "homeStatus"
            anchors.centerIn: parent
            visible: DevicesManager.currentCameraId === ""
            text: qsTrId("LanguageIntl.noDevice")
            color: Theme.foreground
            font.pixelSize: Math.max(14, 40 * DesignCanvas.textScale)
        }
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * DesignCanvas.scale
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 48 * DesignCanvas.scale
        height: 48

        TapArea {
            objectName: "recordButton"
            accessibleName: home.isRecording ? qsTrId("LanguageIntl.recordingInProgress") : ""
            width: 48
            height: 48
            enabledTap: home.hasCamera
            opacity: enabledTap ? 1.0 : 0.3
            onTapped: home.toggleRecording()
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "#F5222D"
            }
            Rectangle {
                anchors.centerIn: parent
                width: home.isRecording ? 18 : 0
                height: width
                radius: 4
                color: "white"
            }
        }

        Text {
            objectName: "recordTime"
            visible: home.isRecording
            anchors.verticalCenter: parent.verticalCenter
            text: Math.floor(home.recordSeconds / 60).toString().padStart(2, "0") + ":"
                  + (home.recordSeconds % 60).toString().padStart(2, "0")
            color: Theme.foreground
            font.pixelSize: 18
        }

        Repeater {
            model: [
                { name: "settingButton", label: qsTrId("LanguageIntl.setting"), route: "/setting" },
                { name: "albumButton", label: qsTrId("LanguageIntl.album"), route: "/album" }
            ]
            delegate: TapArea {
                required property var modelData
                objectName: modelData.name
                accessibleName: modelData.label
                width: Math.max(120, label.implicitWidth + 48)
                height: 48
                onTapped: Navigator.push(modelData.route)
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.accent
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: modelData.label
                    color: "white"
                    font.pixelSize: 16
                    font.bold: true
                }
            }
        }
    }
}
