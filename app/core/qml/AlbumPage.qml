import QtQuick
import Vidora

// Placeholder until the screen is built.
RoutePage {
    TitleBar {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: true
        title: AppShell.title
    }
}
