import QtQuick
import Vidora

// Built without a web view: web addresses open in the system browser.
Item {
    id: content
    property url url
    objectName: "webContent"

    Text {
        anchors.centerIn: parent
        width: parent.width * 0.8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WrapAnywhere
        text: content.url
        color: Theme.foreground
    }

    Component.onCompleted: AppShell.openExternally(content.url)
}
