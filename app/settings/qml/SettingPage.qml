import QtQuick
import Vidora

// The settings screen: the camera and record resolutions of the current camera beside
// its live preview, and the about block. Laid out on the 1920 x 1080 design canvas;
// the left column gives way first when the window is small.
RoutePage {
    id: page

    readonly property real s: DesignCanvas.scale
    // White and dimmed-white texts need a dark ground.
    readonly property color groundColor: Theme.ground
    readonly property color cardColor: Theme.surface
    readonly property color dimmed: Qt.rgba(1, 1, 1, 0.5)
    // The camera controls panel is open in the left column (closed again when the camera
    // goes, as the rows are then out of reach).
    property bool controlsOpen: false
    onControlsOpenChanged: if (!controlsOpen) controlsEntry.forceActiveFocus()
    Connections {
        target: settings
        function onHasCameraChanged() { if (!settings.hasCamera) page.controlsOpen = false }
    }

    background: Rectangle { color: page.groundColor }

    SettingController {
        id: settings
        Component.onCompleted: {
            setRouteArguments(page.routeArguments)
            onInit()
        }
    }

    TitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: ""

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 24 * page.s + AppShell.backTapSize + 24 * page.s
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16 * page.s

            Image {
                anchors.verticalCenter: parent.verticalCenter
                height: Math.max(20, 56 * page.s)
                width: height
                fillMode: Image.PreserveAspectFit
                source: "qrc:/Vidora/assets/png/common/ic_tarn_logo.png"
            }
            Text {
                objectName: "settingAppName"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("LanguageIntl.appName")
                color: "white"
                font.pixelSize: TextSize.px(36)
                font.bold: true
            }
        }
    }

    // The text size of the rows, never below what stays readable.
    readonly property real bodySize: TextSize.px(32)
    readonly property real headingSize: TextSize.px(40)

    Item {
        id: content
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 48 * page.s

        readonly property real gap: 48 * page.s
        readonly property real captionHeight: previewCaption.implicitHeight + 16 * page.s
        // The preview keeps 4:3 and its design size at most; it never takes more than
        // half the width, nor more height than there is.
        readonly property real previewWidth: Math.max(0, Math.min(1032 * page.s, (width - gap) * 0.5,
                                                                  (height - captionHeight) * 4 / 3))

        // The camera controls panel takes the left column's place while it is open.
        Loader {
            id: controlsPanel
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: leftColumn.width
            active: page.controlsOpen
            sourceComponent: CameraControlsPanel {
                focus: true
                onClosed: page.controlsOpen = false
            }
            onLoaded: item.forceActiveFocus()
        }

        Flickable {
            id: leftColumn
            visible: !page.controlsOpen
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: content.width - content.previewWidth - content.gap
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: leftColumn.width
                spacing: 24 * page.s

                Text {
                    text: qsTrId("LanguageIntl.setting")
                    color: "white"
                    font.pixelSize: page.headingSize
                    font.bold: true
                    width: parent.width
                    elide: Text.ElideRight
                }

                Rectangle {
                    objectName: "settingsCard"
                    width: parent.width
                    height: rows.implicitHeight
                    radius: 16 * page.s
                    color: page.cardColor

                    Column {
                        id: rows
                        width: parent.width

                        // The camera row and the video row, a thin line between them.
                        Repeater {
                            model: [
                                { icon: "qrc:/Vidora/assets/svg/common/ic_camera.svg", key: "LanguageIntl.cameraSetting",
                                  box: "cameraValue" },
                                { icon: "qrc:/Vidora/assets/svg/common/ic_record.svg", key: "LanguageIntl.videoSetting",
                                  box: "recordValue" }
                            ]
                            delegate: Item {
                                id: row
                                required property var modelData
                                required property int index
                                readonly property string label: qsTrId(modelData.key)
                                readonly property string value: index === 0 ? settings.cameraText : settings.recordText

                                width: rows.width
                                height: Math.max(56, 112 * page.s, rowLabel.implicitHeight + 16)

                                Rectangle {
                                    visible: row.index > 0
                                    x: 24 * page.s
                                    width: parent.width - 48 * page.s
                                    height: 1
                                    color: Qt.rgba(1, 1, 1, 0.12)
                                }
                                Image {
                                    id: rowIcon
                                    anchors.left: parent.left
                                    anchors.leftMargin: 24 * page.s
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(16, 48 * page.s)
                                    height: width
                                    sourceSize: Qt.size(48, 48)
                                    source: row.modelData.icon
                                }
                                Text {
                                    id: rowLabel
                                    anchors.left: rowIcon.right
                                    anchors.leftMargin: 16 * page.s
                                    anchors.right: box.left
                                    anchors.rightMargin: 16 * page.s
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.label
                                    color: "white"
                                    font.pixelSize: page.bodySize
                                    elide: Text.ElideRight
                                }
                                // The value box: taps, and Tab focus with Enter or Space (TapArea).
                                TapArea {
                                    id: box
                                    objectName: row.modelData.box
                                    readonly property real padding: 16 * page.s
                                    anchors.right: parent.right
                                    anchors.rightMargin: 24 * page.s
                                    anchors.verticalCenter: parent.verticalCenter
                                    // At most 60 % of the row; the value elides when narrow.
                                    width: Math.min(valueText.implicitWidth + arrow.width + boxRow.spacing + 2 * padding,
                                                    row.width * 0.6)
                                    height: Math.max(36, 72 * page.s)
                                    enabledTap: settings.rowsEnabled
                                    activeFocusOnTab: true
                                    accessibleName: row.label + ": " + row.value
                                    onTapped: {
                                        if (row.index === 0)
                                            settings.switchResolution(box)
                                        else
                                            settings.chooseRecordResolution(box)
                                    }

                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 12 * page.s
                                        color: Qt.rgba(1, 1, 1, 0.08)
                                        border.width: box.activeFocus ? 2 : 0
                                        border.color: Theme.accent
                                    }
                                    Row {
                                        id: boxRow
                                        anchors.centerIn: parent
                                        spacing: 8 * page.s
                                        Text {
                                            id: valueText
                                            objectName: row.modelData.box + "Text"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.max(0, box.width - 2 * box.padding - arrow.width - boxRow.spacing)
                                            text: row.value
                                            color: settings.rowsEnabled ? "white" : page.dimmed
                                            font.pixelSize: page.bodySize
                                            elide: Text.ElideRight
                                        }
                                        Image {
                                            id: arrow
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.max(12, 32 * page.s)
                                            height: width
                                            sourceSize: Qt.size(32, 32)
                                            source: "qrc:/Vidora/assets/svg/common/ic_arrow_downward.svg"
                                            opacity: settings.rowsEnabled ? 1 : 0.4
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // The entry to the camera controls panel.
                TapArea {
                    id: controlsEntry
                    objectName: "cameraControlsEntry"
                    width: parent.width
                    height: Math.max(56, 112 * page.s, entryLabel.implicitHeight + 16)
                    enabledTap: settings.rowsEnabled
                    activeFocusOnTab: true
                    accessibleName: qsTrId("LanguageIntl.cameraControls")
                    onTapped: page.controlsOpen = true

                    Rectangle {
                        anchors.fill: parent
                        radius: 16 * page.s
                        color: page.cardColor
                        border.width: controlsEntry.activeFocus ? 2 : 0
                        border.color: Theme.accent
                    }
                    Image {
                        id: entryIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 24 * page.s
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(16, 48 * page.s)
                        height: width
                        sourceSize: Qt.size(48, 48)
                        source: "qrc:/Vidora/assets/svg/common/ic_camera.svg"
                        opacity: settings.rowsEnabled ? 1 : 0.4
                    }
                    Text {
                        id: entryLabel
                        anchors.left: entryIcon.right
                        anchors.leftMargin: 16 * page.s
                        anchors.right: entryArrow.left
                        anchors.rightMargin: 16 * page.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("LanguageIntl.cameraControls")
                        color: settings.rowsEnabled ? "white" : page.dimmed
                        font.pixelSize: page.bodySize
                        elide: Text.ElideRight
                    }
                    Image {
                        id: entryArrow
                        anchors.right: parent.right
                        anchors.rightMargin: 24 * page.s + 16 * page.s
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(12, 32 * page.s)
                        height: width
                        rotation: -90
                        sourceSize: Qt.size(32, 32)
                        source: "qrc:/Vidora/assets/svg/common/ic_arrow_downward.svg"
                        opacity: settings.rowsEnabled ? 1 : 0.4
                    }
                }

                Text {
                    text: qsTrId("LanguageIntl.about")
                    color: "white"
                    font.pixelSize: page.headingSize
                    font.bold: true
                    width: parent.width
                    elide: Text.ElideRight
                }

                Rectangle {
                    objectName: "aboutCard"
                    width: parent.width
                    height: about.implicitHeight + 48 * page.s
                    radius: 16 * page.s
                    color: page.cardColor

                    Column {
                        id: about
                        anchors.centerIn: parent
                        width: parent.width - 48 * page.s
                        spacing: 12 * page.s

                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: Math.max(24, 96 * page.s)
                            width: height
                            fillMode: Image.PreserveAspectFit
                            source: "qrc:/Vidora/assets/png/common/ic_tarn_logo.png"
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTrId("LanguageIntl.appName")
                            color: "white"
                            font.pixelSize: page.bodySize
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTrId("LanguageIntl.copyright")
                            color: page.dimmed
                            font.pixelSize: TextSize.px(26)
                            wrapMode: Text.Wrap
                        }
                    }
                }

                Rectangle {
                    objectName: "versionCard"
                    width: parent.width
                    height: Math.max(versionLabel.implicitHeight, versionText.implicitHeight) + 48 * page.s
                    radius: 16 * page.s
                    color: page.cardColor

                    Text {
                        id: versionLabel
                        anchors.left: parent.left
                        anchors.leftMargin: 24 * page.s
                        anchors.right: versionText.left
                        anchors.rightMargin: 16 * page.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("LanguageIntl.appVersion")
                        color: "white"
                        font.pixelSize: page.bodySize
                        elide: Text.ElideRight
                    }
                    Text {
                        id: versionText
                        objectName: "versionText"
                        anchors.right: parent.right
                        anchors.rightMargin: 24 * page.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: "1.0.0(15)"
                        color: page.dimmed
                        font.pixelSize: page.bodySize
                    }
                }
            }
        }

        Item {
            id: previewColumn
            anchors.right: parent.right
            anchors.top: parent.top
            width: content.previewWidth
            height: previewBox.height + content.captionHeight

            Rectangle {
                id: previewBox
                objectName: "previewBox"
                width: parent.width
                height: width * 3 / 4
                radius: 24 * page.s
                color: Theme.line
                clip: true

                Repeater {
                    model: settings.hasCamera && DevicesManager.currentCameraId !== "" ? 1 : 0
                    delegate: CameraPreview {
                        objectName: "settingPreview"
                        anchors.fill: previewBox
                        owner: CameraSession.cameraOwner
                        deviceId: DevicesManager.currentCameraId
                        pictureResolution: CameraSession.pictureResolution
                        active: true
                    }
                }

                // The curved corners: what lies outside them is painted over in the
                // page's colour (the clip above is rectangular).
                Canvas {
                    id: corners
                    anchors.fill: parent
                    readonly property real r: previewBox.radius
                    readonly property color fill: page.groundColor
                    onRChanged: requestPaint()
                    onFillChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.fillStyle = fill
                        const w = width, h = height, k = Math.min(r, w / 2, h / 2)
                        ctx.beginPath()
                        ctx.moveTo(0, 0); ctx.lineTo(k, 0); ctx.arc(k, k, k, -Math.PI / 2, Math.PI, true); ctx.closePath()
                        ctx.moveTo(w, 0); ctx.lineTo(w, k); ctx.arc(w - k, k, k, 0, -Math.PI / 2, true); ctx.closePath()
                        ctx.moveTo(w, h); ctx.lineTo(w - k, h); ctx.arc(w - k, h - k, k, Math.PI / 2, 0, true); ctx.closePath()
                        ctx.moveTo(0, h); ctx.lineTo(0, h - k); ctx.arc(k, h - k, k, Math.PI, Math.PI / 2, true); ctx.closePath()
                        ctx.fill()
                    }
                }
            }

            Text {
                id: previewCaption
                anchors.top: previewBox.bottom
                anchors.topMargin: 16 * page.s
                anchors.horizontalCenter: previewBox.horizontalCenter
                width: previewBox.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("LanguageIntl.preview")
                color: page.dimmed
                font.pixelSize: page.bodySize
                elide: Text.ElideRight
            }
        }
    }
}
