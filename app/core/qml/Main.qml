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
    // No font here: the window takes the application font, which carries the whole
    // fallback list (Theme.applyApplicationFont), so text in any of the seven languages
    // finds its face. Naming one family would cut the list down to it.
}
