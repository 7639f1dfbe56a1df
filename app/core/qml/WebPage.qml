import QtQuick
import Vidora

// A title bar and a web view: route arguments "title" and "url" (a web address, or
// the path of a page among the application's assets).
RoutePage {
    id: page
    readonly property string pageTitle: routeArguments && routeArguments.title ? routeArguments.title : ""
    readonly property url pageUrl: AppShell.webPageUrl(routeArguments && routeArguments.url ? routeArguments.url : "")

    TitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.pageTitle
    }

    WebContent {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        url: page.pageUrl
    }
}
