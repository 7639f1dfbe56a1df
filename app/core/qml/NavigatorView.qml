import QtQuick
import Vidora
import QtQuick.Controls

// Follows the C++ navigator: every change of its stack is mirrored here.
StackView {
    id: stack
    objectName: "navigatorView"

    readonly property var pages: ({
        "/landing": "LandingPage.qml",
        "/web": "WebPage.qml",
        "/home": "HomePage.qml",
        "/setting": "SettingPage.qml",
        "/album": "AlbumPage.qml",
        "/viewer": "MediaViewerPage.qml"
    })

    function pageUrl(name) { return Qt.resolvedUrl(pages[name]) }
    function pageProperties(name, args) { return { routeName: name, routeArguments: args } }

    Connections {
        target: Navigator
        function onPushed(key, name, args) {
            stack.push(stack.pageUrl(name), stack.pageProperties(name, args), StackView.Immediate)
        }
        function onPopped() {
            stack.pop(StackView.Immediate)
        }
        function onReplacedTop(key, name, args) {
            stack.replace(stack.pageUrl(name), stack.pageProperties(name, args), StackView.Immediate)
        }
        function onReplacedAll(key, name, args) {
            stack.replace(null, stack.pageUrl(name), stack.pageProperties(name, args), StackView.Immediate)
        }
        function onRemovedAt(index) {
            if (index === stack.depth - 1) {
                stack.pop(StackView.Immediate)
                return
            }
            // StackView cannot drop a page from the middle: rebuild it from the navigator.
            const items = []
            for (const entry of Navigator.entryList()) {
                items.push(stack.pageUrl(entry.name))
                items.push(stack.pageProperties(entry.name, entry.arguments))
            }
            stack.replace(null, items, StackView.Immediate)
        }
    }
}
