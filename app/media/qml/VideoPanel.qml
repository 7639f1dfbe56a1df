import QtQuick
import QtQuick.Controls
import QtMultimedia
import Vidora

// The current video: its picture fitted without cropping and, over its lower part, a
// translucent bar with play/pause, the position, the seek bar and the duration. While
// the seek bar is dragged only the shown position follows; the player is moved when
// the drag ends.
Item {
    id: panel
    property VideoPlayer player: null
    signal togglePlay()
    signal seek(real positionMs)

    readonly property bool initialized: panel.player !== null && panel.player.initialized
    readonly property real duration: panel.initialized ? panel.player.duration : 0
    readonly property real position: panel.initialized ? panel.player.position : 0
    // The seek bar's range is never empty.
    readonly property real rangeEnd: Math.max(1, panel.duration)
    readonly property real shownPosition: seekBar.pressed ? seekBar.value : Math.min(Math.max(panel.position, 0),
                                                                                     panel.rangeEnd)
    readonly property real s: DesignCanvas.scale

    // Whole minutes modulo 60 and whole seconds modulo 60, two digits each: "07:05".
    function formatTime(ms) {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        const mm = Math.floor(seconds / 60) % 60
        const ss = seconds % 60
        return (mm < 10 ? "0" : "") + mm + ":" + (ss < 10 ? "0" : "") + ss
    }

    function attach() {
        if (panel.player)
            panel.player.setVideoOutput(output)
    }
    onPlayerChanged: attach()
    Component.onCompleted: attach()

    Spinner {
        anchors.centerIn: parent
        visible: !panel.initialized
    }

    // The picture at its natural size (the available size while none is known), fitted.
    VideoOutput {
        id: output
        objectName: "videoOutput"
        readonly property size natural: panel.initialized && panel.player.pictureSize.width > 0
                                        ? panel.player.pictureSize : Qt.size(panel.width, panel.height)
        readonly property real fit: natural.width > 0 && natural.height > 0
                                    ? Math.min(panel.width / natural.width, panel.height / natural.height) : 0
        anchors.centerIn: parent
        width: natural.width * fit
        height: natural.height * fit
        fillMode: VideoOutput.PreserveAspectFit
        visible: panel.initialized
    }

    Rectangle {
        id: bar
        objectName: "videoControlBar"
        visible: panel.initialized
        anchors.left: output.left
        anchors.right: output.right
        anchors.bottom: output.bottom
        height: Math.max(40, 96 * panel.s)
        color: Qt.rgba(0, 0, 0, 0.55)

        TapArea {
            id: playButton
            objectName: "playPauseButton"
            anchors.left: parent.left
            anchors.leftMargin: 16 * panel.s
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(32, 72 * panel.s)
            height: width
            activeFocusOnTab: true
            readonly property bool playing: panel.initialized && panel.player.playing
            accessibleName: playing ? qsTrId("LanguageIntl.pause") : qsTrId("LanguageIntl.play")
            onTapped: panel.togglePlay()

            HoverHandler { id: playHover }
            PointHandler { id: playPress }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: playPress.active ? Theme.pressed : playHover.hovered ? Theme.hover : "transparent"
                border.width: playButton.activeFocus ? 2 : 0
                border.color: Theme.focus
            }
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.6
                height: width
                sourceSize: Qt.size(48, 48)
                source: playButton.playing ? "qrc:/Vidora/assets/svg/album/ic_pause.svg"
                                           : "qrc:/Vidora/assets/svg/album/ic_play.svg"
            }
        }
        Text {
            id: positionText
            objectName: "positionText"
            Accessible.role: Accessible.StaticText
            Accessible.name: positionText.text
            anchors.left: playButton.right
            anchors.leftMargin: 16 * panel.s
            anchors.verticalCenter: parent.verticalCenter
            text: panel.formatTime(panel.shownPosition)
            color: Theme.text
            font.pixelSize: TextSize.px(28)
        }
        Slider {
            id: seekBar
            objectName: "seekBar"
            anchors.left: positionText.right
            anchors.leftMargin: 16 * panel.s
            anchors.right: durationText.left
            anchors.rightMargin: 16 * panel.s
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: panel.rangeEnd
            live: true
            focusPolicy: Qt.NoFocus
            Accessible.name: qsTrId("LanguageIntl.seek")
            onPressedChanged: if (!pressed) panel.seek(Math.round(value))
        }
        // The bar follows the player except while the user holds it.
        Binding {
            target: seekBar
            property: "value"
            value: Math.min(Math.max(panel.position, 0), panel.rangeEnd)
            when: !seekBar.pressed
            restoreMode: Binding.RestoreNone
        }
        Text {
            id: durationText
            objectName: "durationText"
            Accessible.role: Accessible.StaticText
            Accessible.name: durationText.text
            anchors.right: parent.right
            anchors.rightMargin: 16 * panel.s
            anchors.verticalCenter: parent.verticalCenter
            text: panel.formatTime(panel.duration)
            color: Theme.text
            font.pixelSize: TextSize.px(28)
        }
    }
}
