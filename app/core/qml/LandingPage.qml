import QtQuick
import Vidora

// Shown for a moment at start; its controller moves on to "/home".
RoutePage {
    LandingController {
        navigator: Navigator
    }

    Text {
        anchors.centerIn: parent
        text: AppShell.title
        color: Theme.accent
        font.pixelSize: TextSize.px(96)
        font.bold: true
    }
}
