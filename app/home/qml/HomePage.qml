import QtQuick
import Vidora

// The capture station: the live picture of the selected camera and every capture
// control, laid out on the 1920 x 1080 design canvas. Top bar: logo, device name and
// settings on the left, the device selector in the middle. Left column: the photo
// delay. Centre: the preview (or the no-camera picture) with the recording and
// countdown badges. Right column: photo, record and zoom, the album at the bottom.
// Keys: Space or Enter takes a photo, R starts and stops a recording.
RoutePage {
    id: page

    readonly property real s: DesignCanvas.scale
    // The preview runs only while this screen is on top: the settings screen shows its
    // own, and one preview at a time holds the camera.
    readonly property bool previewShown: home.previewVisible
    readonly property bool showingPreview: home.hasCamera && home.previewVisible
                                           && DevicesManager.currentCameraId !== ""
    // With the port it is plugged into when another camera has the same name.
    readonly property string deviceName: DevicesManager.selectedDeviceId === ""
                                         ? qsTrId("LanguageIntl.noDevice")
                                         : DevicesManager.selectedDevicePort === "" ? DevicesManager.selectedDeviceName
                                         : qsTrId("LanguageIntl.cameraAtUsbPort").arg(DevicesManager.selectedDeviceName)
                                                                                 .arg(DevicesManager.selectedDevicePort)
    // Dialogs and pop-ups of the overlay take the keys while they are open.
    property int openDialogs: 0
    readonly property bool keysActive: home.previewVisible && openDialogs === 0

    // The blinking of the badges' dots: 0.1 to 1.0 and back, one second each way.
    property real blink: 0.1
    SequentialAnimation on blink {
        loops: Animation.Infinite
        running: true
        NumberAnimation { from: 0.1; to: 1.0; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.0; to: 0.1; duration: 1000; easing.type: Easing.InOutQuad }
    }

    background: Rectangle { color: Theme.ground }

    HomeController {
        id: home
        Component.onCompleted: onInit()
        Component.onDestruction: onClose()
    }

    Connections {
        target: Overlay.dialogs
        function onRowsInserted() { page.openDialogs = Overlay.dialogs.rowCount() }
        function onRowsRemoved() { page.openDialogs = Overlay.dialogs.rowCount() }
        function onModelReset() { page.openDialogs = Overlay.dialogs.rowCount() }
    }
    Component.onCompleted: openDialogs = Overlay.dialogs ? Overlay.dialogs.rowCount() : 0

    // Keys press the buttons through the key gate (TapArea.keyTap), not the tap gate: R
    // right after Space still starts the recording. A held key presses once.
    Shortcut {
        sequence: "Space"
        autoRepeat: false
        enabled: page.keysActive && photoButton.enabledTap
        onActivated: photoButton.keyTap(Qt.Key_Space, false)
    }
    Shortcut {
        sequence: "Return"
        autoRepeat: false
        enabled: page.keysActive && photoButton.enabledTap
        onActivated: photoButton.keyTap(Qt.Key_Return, false)
    }
    Shortcut {
        sequence: "Enter"
        autoRepeat: false
        enabled: page.keysActive && photoButton.enabledTap
        onActivated: photoButton.keyTap(Qt.Key_Enter, false)
    }
    Shortcut {
        sequence: "R"
        autoRepeat: false
        enabled: page.keysActive && recordButton.enabledTap
        onActivated: recordButton.keyTap(Qt.Key_R, false)
    }

    // Top bar ----------------------------------------------------------------------
    Item {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 24 * page.s
        anchors.leftMargin: 40 * page.s
        anchors.rightMargin: 40 * page.s
        height: Math.max(identity.height + 8 * page.s + settingButton.height, selector.height)

        Row {
            id: identity
            anchors.left: parent.left
            anchors.top: parent.top
            spacing: 16 * page.s
            width: Math.min(implicitWidth, selector.x - 24 * page.s)
            clip: true

            Image {
                id: logo
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(24, 64 * page.s)
                height: width
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(128, 128)
                source: "qrc:/Vidora/assets/png/common/ic_tarn_logo.png"
            }
            Text {
                objectName: "homeDeviceName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, selector.x - 24 * page.s - logo.width - identity.spacing))
                text: page.deviceName
                color: Theme.text
                font.pixelSize: TextSize.px(32)
                font.bold: true
                // The port at the end tells two cameras of one name apart: cut the middle.
                elide: Text.ElideMiddle
            }
        }

        HomeButton {
            id: settingButton
            objectName: "settingButton"
            anchors.left: parent.left
            anchors.top: identity.bottom
            anchors.topMargin: 8 * page.s
            width: Math.max(32, 64 * page.s)
            height: width
            radius: 12 * page.s
            accessibleName: qsTrId("LanguageIntl.setting")
            onTapped: home.openSettings()

            Image {
                anchors.centerIn: parent
                width: parent.width * 0.7
                height: width
                sourceSize: Qt.size(64, 64)
                source: "qrc:/Vidora/assets/svg/setting/ic_setting.svg"
            }
        }

        // The device selector: icon, device name, arrow.
        HomeButton {
            id: selector
            objectName: "deviceSelector"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            // Wide enough for the name (its unclamped width), at most 760 design units and
            // never into the identity block on the left.
            width: Math.max(Math.min(180, maxWidth),
                            Math.min(maxWidth, selectorName.implicitWidth + deviceIcon.width + arrowIcon.width
                                               + 2 * selectorRow.spacing + 2 * padding + 4))
            readonly property real maxWidth: Math.min(760 * page.s, topBar.width - 2 * (logo.width + 260 * page.s))
            height: Math.max(32, 72 * page.s)
            radius: height / 2
            face: Theme.raised
            accessibleName: qsTrId("LanguageIntl.camera") + ": " + page.deviceName
            readonly property real padding: 24 * page.s
            onTapped: home.chooseDevice(selector)

            Row {
                id: selectorRow
                anchors.centerIn: parent
                spacing: 12 * page.s
                Image {
                    id: deviceIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(16, 36 * page.s)
                    height: width
                    sourceSize: Qt.size(64, 64)
                    source: "qrc:/Vidora/assets/png/common/ic_device.png"
                }
                Text {
                    id: selectorName
                    objectName: "selectorDeviceName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth,
                                    selector.width - 2 * selector.padding - deviceIcon.width - arrowIcon.width
                                    - 2 * selectorRow.spacing)
                    text: page.deviceName
                    color: Theme.text
                    font.pixelSize: TextSize.px(28)
                    elide: Text.ElideMiddle
                }
                Image {
                    id: arrowIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(14, 32 * page.s)
                    height: width
                    sourceSize: Qt.size(48, 48)
                    source: "qrc:/Vidora/assets/svg/common/ic_arrow_downward.svg"
                }
            }
        }
    }

    // Body -------------------------------------------------------------------------
    Item {
        id: body
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: 24 * page.s
        anchors.bottomMargin: 40 * page.s

        readonly property real columnWidth: Math.max(photoButton.width, albumButton.width) + 2 * 48 * page.s

        // Left column: the photo delay.
        Item {
            id: leftColumn
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: body.columnWidth

            HomeButton {
                id: delayButton
                objectName: "delayButton"
                anchors.centerIn: parent
                width: Math.max(36, 70 * page.s)
                height: width
                enabledTap: home.hasCamera
                accessibleName: home.delayOption === 0 ? qsTrId("LanguageIntl.photoDelayOff")
                                : qsTrId("LanguageIntl.photoDelaySeconds").arg([0, 2, 5, 10][home.delayOption])
                onTapped: home.cycleDelay()

                Image {
                    anchors.fill: parent
                    sourceSize: Qt.size(64, 64)
                    source: "qrc:/Vidora/" + home.delayIcon
                }
            }
        }

        // Centre: the preview, or the no-camera picture.
        Item {
            id: stage
            objectName: "previewArea"
            anchors.left: leftColumn.right
            anchors.right: rightColumn.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            readonly property real aspect: home.previewAspect > 0 ? home.previewAspect : 4 / 3

            Item {
                id: previewBox
                objectName: "previewBox"
                anchors.centerIn: parent
                width: Math.min(stage.width, stage.height * stage.aspect)
                height: width / stage.aspect
                visible: home.hasCamera
                clip: true

                Rectangle {
                    anchors.fill: parent
                    color: Theme.placeholder
                }

                // The preview asks the session's camera owner for the camera; a new
                // camera, preset or reopen is the owner's to carry out.
                Repeater {
                    model: page.showingPreview ? 1 : 0
                    delegate: CameraPreview {
                        objectName: "homePreview"
                        anchors.fill: previewBox
                        owner: CameraSession.cameraOwner
                        deviceId: DevicesManager.currentCameraId
                        pictureResolution: CameraSession.pictureResolution
                        active: page.showingPreview
                        loadingColor: Theme.placeholder
                        textColor: Theme.text
                    }
                }

                // The badges, centred near the top.
                Column {
                    anchors.top: parent.top
                    anchors.topMargin: 24 * page.s
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8 * page.s

                    Badge {
                        objectName: "recordingBadge"
                        visible: home.isRecording
                        dotSize: Math.max(8, 17 * page.s)
                        text: String(Math.floor(home.recordSeconds / 60) % 60).padStart(2, "0") + ":"
                              + String(home.recordSeconds % 60).padStart(2, "0")
                    }
                    Badge {
                        objectName: "countdownBadge"
                        visible: home.delayRemaining > 0
                        dotSize: Math.max(6, 12 * page.s)
                        text: home.delayRemaining + " S"
                    }
                }
            }

            Column {
                id: noCamera
                objectName: "noCamera"
                anchors.centerIn: parent
                visible: !home.hasCamera
                spacing: 74 * page.s

                Image {
                    objectName: "noCameraPicture"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(374 * page.s, stage.width)
                    height: width
                    fillMode: Image.PreserveAspectFit
                    sourceSize: Qt.size(192, 192)
                    source: "qrc:/Vidora/assets/png/common/ic_offline.png"
                }
                Text {
                    objectName: "noCameraText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, stage.width)
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTrId("LanguageIntl.deviceNotConnected")
                    color: Theme.textFaint
                    font.pixelSize: TextSize.px(25)
                    wrapMode: Text.Wrap
                }
            }
        }

        // Right column: photo, record, zoom; the album at the bottom.
        Item {
            id: rightColumn
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: body.columnWidth

            readonly property real buttonSize: Math.max(44, 124 * page.s)

            Column {
                id: captureButtons
                anchors.horizontalCenter: parent.horizontalCenter
                // Centred, but never reaching down to the album button.
                y: Math.max(0, Math.min((parent.height - height) / 2,
                                        albumButton.y - height - 24 * page.s))
                spacing: Math.max(12, 48 * page.s)

                HomeButton {
                    id: photoButton
                    objectName: "photoButton"
                    width: rightColumn.buttonSize
                    height: width
                    face: Theme.text
                    lightFace: true
                    enabledTap: home.hasCamera
                    accessibleName: qsTrId("LanguageIntl.takePhoto")
                    onTapped: home.requestPhoto()

                    Image {
                        anchors.centerIn: parent
                        width: parent.width * 0.42
                        height: width
                        sourceSize: Qt.size(64, 64)
                        source: "qrc:/Vidora/assets/svg/common/ic_camera_dark.svg"
                    }
                }

                HomeButton {
                    id: recordButton
                    objectName: "recordButton"
                    width: rightColumn.buttonSize
                    height: width
                    face: home.isRecording ? Theme.record : Theme.text
                    lightFace: !home.isRecording
                    enabledTap: home.hasCamera
                    accessibleName: home.isRecording ? qsTrId("LanguageIntl.stopRecording") : qsTrId("LanguageIntl.record")
                    onTapped: home.toggleRecording()

                    Image {
                        anchors.centerIn: parent
                        visible: !home.isRecording
                        width: parent.width * 0.42
                        height: width
                        sourceSize: Qt.size(64, 64)
                        source: "qrc:/Vidora/assets/svg/common/ic_record_dark.svg"
                    }
                    Rectangle {
                        objectName: "stopSquare"
                        anchors.centerIn: parent
                        visible: home.isRecording
                        width: 40 * parent.width / 124
                        height: width
                        radius: 10 * parent.width / 124
                        color: Theme.text
                    }
                }

                HomeButton {
                    id: zoomButton
                    objectName: "zoomButton"
                    width: rightColumn.buttonSize
                    height: width
                    face: Theme.text
                    lightFace: true
                    enabledTap: home.hasCamera
                    accessibleName: qsTrId("LanguageIntl.zoomLevel").arg(home.zoomText)
                    onTapped: home.cycleZoom()

                    Text {
                        objectName: "zoomText"
                        anchors.centerIn: parent
                        text: home.zoomText
                        color: Theme.ground
                        font.pixelSize: Math.max(14, parent.width * 0.3)
                        font.bold: true
                    }
                }
            }

            HomeButton {
                id: albumButton
                objectName: "albumButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: Math.max(44, 96 * page.s)
                height: width
                radius: 0
                face: Theme.surface
                accessibleName: qsTrId("LanguageIntl.album")
                // The newest item's file name, for screen readers (empty album: none).
                Accessible.description: mediaPath === "" ? "" : mediaPath.substring(mediaPath.lastIndexOf("/") + 1)
                onTapped: home.openAlbum()

                readonly property var media: DevicesManager.latestMedia
                readonly property string mediaPath: media && media.path ? media.path : ""

                PhotoThumbnail {
                    objectName: "albumPhoto"
                    anchors.fill: parent
                    visible: albumButton.mediaPath !== "" && albumButton.media.fileType === "1"
                    path: visible ? albumButton.mediaPath : ""
                    cover: true
                }
                VideoThumbnail {
                    objectName: "albumVideo"
                    anchors.fill: parent
                    visible: albumButton.mediaPath !== "" && albumButton.media.fileType === "2"
                    path: visible ? albumButton.mediaPath : ""
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: Theme.text
                    border.width: 2
                }
            }
        }
    }

    // A badge on its black pill: a blinking red dot and a white text.
    component Badge: Rectangle {
        property alias text: label.text
        property real dotSize: 12
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: content.implicitWidth + 2 * Math.max(12, 24 * page.s)
        height: Math.max(28, 48 * page.s)
        radius: height / 2
        color: Theme.badge

        Row {
            id: content
            anchors.centerIn: parent
            spacing: Math.max(6, 12 * page.s)
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.parent.dotSize
                height: width
                radius: width / 2
                color: Theme.recordDot
                opacity: page.blink
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.text
                font.pixelSize: TextSize.px(20)
                font.bold: true
            }
        }
    }
}
