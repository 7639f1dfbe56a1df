import QtQuick
import Vidora
import QtQuick.Controls

// Base of every page shown by the navigator.
Page {
    id: page
    property string routeName
    property var routeArguments: ({})
    objectName: "page:" + routeName
    background: Rectangle { color: Theme.background }
}
