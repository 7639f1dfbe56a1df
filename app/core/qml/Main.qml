import QtQuick
import Vidora
import QtQuick.Controls

// The main window. It opens hidden: the start-up sequence sizes, centres and shows
// it, then mounts the root view into it.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: AppShell.title
    visible: false
    width: 1080
    height: 650
    color: Theme.background
    font.family: Theme.fontFamilies[0]
}
