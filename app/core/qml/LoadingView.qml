import QtQuick
import Vidora

// The loading overlay: a transparent mask that holds input, and a dark box with a
// spinning indicator (and an optional message below it).
Item {
    id: loading
    objectName: "loadingOverlay"
    property string text

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Rectangle {
        anchors.centerIn: parent
        width: content.implicitWidth + 32
        height: content.implicitHeight + 32
        radius: 5
        color: Qt.rgba(0, 0, 0, 0.6)

        Column {
            id: content
            anchors.centerIn: parent
            spacing: 14
            Spinner {
                objectName: "loadingIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: loading.visible
            }
            Text {
                visible: loading.text.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                text: loading.text
                color: "white"
            }
        }
    }
}
