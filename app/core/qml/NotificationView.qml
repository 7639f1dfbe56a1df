import QtQuick
import Vidora

// One notification. The four kinds differ in symbol, in outline and in colour, so
// they are told apart at a glance without relying on colour alone.
Rectangle {
    id: note
    property string notificationKind: "success"
    property string message
    objectName: "notification:" + notificationKind

    // `said`: the kind's word, which screen readers read before the message.
    readonly property var look: ({
        "success": { symbol: "\u2713", tint: "#2E9E5B", dashed: false, said: qsTrId("AppToastIntl.success") },
        "failure": { symbol: "\u2715", tint: "#D64541", dashed: false, said: qsTrId("LanguageIntl.fail") },
        "warning": { symbol: "!", tint: "#E9A514", dashed: true, said: qsTrId("AppToastIntl.warning") },
        "error":   { symbol: "\u26A0", tint: "#B0302C", dashed: true, said: qsTrId("AppToastIntl.error") }
    })[notificationKind]

    width: Math.min(row.implicitWidth + 40, 520)
    height: Math.max(48, row.implicitHeight + 24)
    radius: notificationKind === "warning" || notificationKind === "error" ? 4 : height / 2
    color: "#2C2C2C"
    border.width: 2
    border.color: look.tint
    Accessible.role: Accessible.AlertMessage
    Accessible.name: look.said + ": " + message

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        Rectangle {
            width: 28
            height: 28
            radius: note.notificationKind === "warning" ? 2 : 14
            rotation: note.notificationKind === "warning" ? 45 : 0
            color: note.look.tint
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.centerIn: parent
                rotation: -parent.rotation
                text: note.look.symbol
                color: "white"
                font.pixelSize: 18
                font.bold: true
            }
        }
        Text {
            objectName: "notificationText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 440)
            text: note.message
            color: "white"
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
    }
}
