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
