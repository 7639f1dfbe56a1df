import QtQuick
import Vidora

// The home screen's frame until the capture controls arrive: the title, the
// no-device state and the ways to the settings and the album.
RoutePage {
    TitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: false
        title: qsTrId("LanguageIntl.appName")
    }

    Text {
        objectName: "homeStatus"
        anchors.centerIn: parent
        text: qsTrId("LanguageIntl.noDevice")
        color: Theme.foreground
        font.pixelSize: Math.max(14, 40 * DesignCanvas.textScale)
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48 * DesignCanvas.scale
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 48 * DesignCanvas.scale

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
