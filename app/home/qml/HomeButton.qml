import QtQuick
import Vidora

// A button of the home screen: a face (round by default), the hover and pressed shades,
// the keyboard-focus ring, and 30 % opacity when it cannot be used (it then takes no
// taps and Tab passes it by). Enter and Space tap it while it has focus, before any
// window shortcut on those keys.
TapArea {
    id: button
    property color face: "transparent"
    property real radius: Math.min(width, height) / 2
    // A light face darkens on hover and press; a dark one lightens.
    property bool lightFace: false
    readonly property bool hovered: hover.hovered
    readonly property bool down: press.active

    activeFocusOnTab: enabledTap
    opacity: enabledTap ? 1.0 : 0.3
    scale: down ? 0.95 : 1.0

    Keys.onShortcutOverride: function(event) {
        event.accepted = button.enabledTap && (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                               || event.key === Qt.Key_Enter)
    }

    HoverHandler {
        id: hover
        enabled: button.enabledTap
    }
    PointHandler {
        id: press
        enabled: button.enabledTap
    }

    Rectangle {
        anchors.fill: parent
        radius: button.radius
        color: button.face
    }
    Rectangle {
        anchors.fill: parent
        radius: button.radius
        z: 1
        color: button.down ? (button.lightFace ? Theme.pressedOnLight : Theme.pressed)
                           : button.hovered ? (button.lightFace ? Theme.hoverOnLight : Theme.hover) : "transparent"
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -5
        radius: button.radius + 5
        z: 2
        color: "transparent"
        border.color: Theme.focus
        border.width: 3
        visible: button.activeFocus
    }
}
