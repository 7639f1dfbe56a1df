import QtQuick
import Vidora

// A tappable area behind the shared tap gate: after an accepted tap, taps on any
// TapArea within 500 ms are ignored. Its accessible name is its translated label.
Item {
    id: area
    property string accessibleName
    property bool enabledTap: true
    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: area.tap()
    // With keyboard focus (where activeFocusOnTab lets Tab reach it), Enter and Space tap.
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            area.tap()
            event.accepted = true
        }
    }

    function tap() {
        if (area.enabledTap && TapGate.accept())
            area.tapped()
    }

    MouseArea {
        anchors.fill: parent
        enabled: area.enabledTap
        cursorShape: Qt.PointingHandCursor
        onClicked: area.tap()
    }
}
