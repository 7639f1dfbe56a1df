import QtQuick
import Vidora
import QtQuick.Controls

// A title bar with the default back button (the common back action) and a title.
Rectangle {
    id: bar
    property string title
    property bool showBack: true
    objectName: "titleBar"
    height: 96 * DesignCanvas.scale
    color: "#262626"

    TapArea {
        id: backButton
        objectName: "backButton"
        visible: bar.showBack
        width: AppShell.backTapSize
        height: width
        anchors.left: parent.left
        anchors.leftMargin: 24 * DesignCanvas.scale
        anchors.verticalCenter: parent.verticalCenter
        accessibleName: qsTrId("LanguageIntl.back")
        activeFocusOnTab: true
        onTapped: AppShell.back()

        Image {
            anchors.centerIn: parent
            width: AppShell.backIconSize
            height: width
            sourceSize: Qt.size(48, 48)
            source: AppShell.backIcon
        }
    }

    Text {
        objectName: "titleText"
        anchors.left: backButton.visible ? backButton.right : parent.left
        anchors.leftMargin: 24 * DesignCanvas.scale
        anchors.right: parent.right
        anchors.rightMargin: 24 * DesignCanvas.scale
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        color: "white"
        font.pixelSize: TextSize.px(36)
        font.bold: true
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
