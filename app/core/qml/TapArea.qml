import QtQuick
import Vidora

// A tappable area behind the shared tap gate: after an accepted tap, taps on any
// TapArea within 500 ms are ignored; keys that press it pass their own gate (keyTap).
// Its accessible name is its translated label.
Item {
    id: area
    property string accessibleName
    property bool enabledTap: true
    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: area.tap()
    // With keyboard focus (where activeFocusOnTab lets Tab reach it), Enter and Space press it.
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            area.keyTap(event.key, event.isAutoRepeat)
            event.accepted = true
        }
    }

    // A tap (pointer, screen reader): behind the shared tap gate.
    function tap() {
        if (area.enabledTap && TapGate.accept())
            area.tapped()
    }
    // A key press is not a tap: only the same key again within the gate's interval, or
    // the key held down, is ignored; another key acts at once.
    function keyTap(key, autoRepeat) {
        if (area.enabledTap && !autoRepeat && TapGate.acceptKey(key))
            area.tapped()
    }

    MouseArea {
        anchors.fill: parent
        enabled: area.enabledTap
        cursorShape: Qt.PointingHandCursor
        onClicked: area.tap()
    }
}
