import QtQuick
import Vidora

// The saving overlay (tag "save_progress_dialog"): a progress ring with the
// percentage and the saving message. Only its tag closes it.
Item {
    id: dialog
    objectName: "saveProgressDialog"
    readonly property bool spinning: Overlay.saveProgressSpinning
    readonly property real progress: spinning ? 0 : Math.max(0, Math.min(1, Overlay.saveProgress))

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 180
        height: column.implicitHeight + 56
        radius: 12
        color: "#2C2C2C"

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16

            Item {
                width: 72
                height: 72
                anchors.horizontalCenter: parent.horizontalCenter

                Canvas {
                    id: ring
                    anchors.fill: parent
                    property real value: dialog.progress
                    property bool indeterminate: dialog.spinning
                    onValueChanged: requestPaint()
                    onIndeterminateChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineWidth = 5
                        const r = (width - 5) / 2
                        ctx.strokeStyle = "#444444"
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                        ctx.stroke()
                        const sweep = indeterminate ? 0.5 * Math.PI : 2 * Math.PI * value
                        if (sweep <= 0)
                            return
                        ctx.strokeStyle = "#0A87FC"
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + sweep)
                        ctx.stroke()
                    }
                    RotationAnimator on rotation {
                        running: dialog.spinning && dialog.visible
                        from: 0; to: 360; duration: 1000
                        loops: Animation.Infinite
                    }
                }
                Text {
                    objectName: "saveProgressText"
                    anchors.centerIn: parent
                    text: Overlay.saveProgressText
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTrId("LanguageIntl.recordSuccessSaving")
                color: "white"
                font.pixelSize: 14
            }
        }
    }
}
