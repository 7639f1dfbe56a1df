import QtQuick
import Vidora

// The album screen's frame until its content arrives.
RoutePage {
    TitleBar {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTrId("LanguageIntl.album")
    }
}
