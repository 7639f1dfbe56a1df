import QtQuick
import Vidora
import QtQuick.Controls

// The root of the user interface: design-canvas scaling, the navigator's pages and,
// above them, the overlay layer for toasts, notifications and dialogs.
Item {
    id: root
    objectName: "appRoot"
    anchors.fill: parent

    Binding { target: DesignCanvas; property: "windowWidth"; value: root.width }
    Binding { target: DesignCanvas; property: "windowHeight"; value: root.height }

    NavigatorView {
        id: navigatorView
        anchors.fill: parent
    }

    OverlayLayer {
        anchors.fill: parent
        z: 100
    }

    Shortcut {
        sequence: "Esc"
        onActivated: AppShell.back()
    }
}
