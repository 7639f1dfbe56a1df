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

    // Keys reach the root when no item has taken them on the way up: the page first.
    // The root has the focus from the start, so that a page that takes none (home,
    // settings) still passes its keys up to here.
    focus: true
    Component.onCompleted: root.forceActiveFocus()

    NavigatorView {
        id: navigatorView
        anchors.fill: parent
    }

    OverlayLayer {
        anchors.fill: parent
        z: 100
        // The item that had the keys before a dialog is gone: the page on top takes them.
        onKeysReturned: (navigatorView.currentItem || root).forceActiveFocus()
    }

    // Escape is the common back action once the page has passed it on: a page that
    // answers Escape itself (the album, the viewer) acts first, and a dialog holding the
    // keys answers it before any page.
    Keys.onEscapePressed: AppShell.back()
}
