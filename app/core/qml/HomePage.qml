import QtQuick
import Vidora

// Placeholder until the screen is built.
RoutePage {
    TitleBar {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: false
        title: AppShell.title
    }
}
