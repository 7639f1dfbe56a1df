import QtQuick
import Vidora

// An icon button of the viewer's bars: a TapArea with hover, pressed and keyboard-focus
// looks drawn from the theme. `enabledTap` false shows the icon as given (the caller
// passes the disabled asset) and takes no taps.
TapArea {
    id: button
    property url icon
    property real iconSize: Math.max(20, 48 * DesignCanvas.scale)

    implicitWidth: Math.max(36, 88 * DesignCanvas.scale)
    implicitHeight: implicitWidth
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true
    Accessible.focusable: true

    HoverHandler { id: hover; enabled: button.enabledTap }
    PointHandler { id: press; enabled: button.enabledTap }

    Rectangle {
        anchors.fill: parent
        radius: 12 * DesignCanvas.scale
        color: press.active ? Theme.pressed : hover.hovered ? Theme.hover : "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: Theme.focus
    }
    Image {
        anchors.centerIn: parent
        width: button.iconSize
        height: width
        sourceSize: Qt.size(48, 48)
        source: button.icon
    }
}
