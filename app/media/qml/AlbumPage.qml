import QtQuick
import Vidora
import QtQuick.Controls

// The album screen: every photo and video of the media folder as a grid of 4:3 tiles,
// newest first, under a header with the counts. A tap opens the viewer; a long press
// (or Space) starts the selection, in which the bar at the right of the header deletes,
// reveals or exports the selected files. Laid out on the 1920 x 1080 design canvas.
RoutePage {
    id: page

    readonly property real s: DesignCanvas.scale
    readonly property real headingSize: TextSize.px(40)
    readonly property real bodySize: TextSize.px(30)
    readonly property real iconSize: Math.max(22, 48 * page.s)
    // Gap between tiles, and their corner radius.
    readonly property real gap: Math.max(6, 16 * page.s)
    readonly property real radius: page.gap

    background: Rectangle { color: Theme.ground }

    AlbumController {
        id: album
        Component.onCompleted: open()
    }

    // The page keeps the keyboard focus while it is shown.
    StackView.onActivated: keys.forceActiveFocus()
    Component.onCompleted: keys.forceActiveFocus()

    FocusScope {
        id: keys
        objectName: "albumKeys"
        anchors.fill: parent
        focus: true

        // Escape leaves the selection; outside it, it does nothing (the back button leaves
        // the album, not Escape), so it never reaches the application's back action.
        Keys.onEscapePressed: album.handleEscape()

        TitleBar {
            id: titleBar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            title: ""
            color: Theme.surface

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 24 * page.s + AppShell.backTapSize + 24 * page.s
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16 * page.s

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    height: Math.max(20, 56 * page.s)
                    width: height
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/Vidora/assets/png/common/ic_tarn_logo.png"
                }
                Text {
                    objectName: "albumAppName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("LanguageIntl.appName")
                    color: Theme.text
                    font.pixelSize: TextSize.px(36)
                    font.bold: true
                }
            }
        }

        // The header: the title and the counts, the selection bar at the right end.
        Item {
            id: header
            anchors.top: titleBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 48 * page.s
            anchors.rightMargin: 48 * page.s
            height: Math.max(44, 112 * page.s)

            Row {
                anchors.left: parent.left
                anchors.right: selectionBar.visible ? selectionBar.left : parent.right
                anchors.rightMargin: 16 * page.s
                anchors.verticalCenter: parent.verticalCenter
                spacing: 24 * page.s
                clip: true

                Text {
                    objectName: "albumTitle"
                    anchors.baseline: counts.baseline
                    text: qsTrId("LanguageIntl.photoLib")
                    color: Theme.text
                    font.pixelSize: page.headingSize
                    font.bold: true
                }
                Text {
                    id: counts
                    objectName: "albumCounts"
                    anchors.verticalCenter: parent.verticalCenter
                    text: album.photoCount + qsTrId("LanguageIntl.countPhotos") + ", "
                          + album.videoCount + qsTrId("LanguageIntl.countVideos")
                    color: Theme.textDim
                    font.pixelSize: page.bodySize
                    Accessible.role: Accessible.StaticText
                    Accessible.name: counts.text
                }
            }

            Row {
                id: selectionBar
                objectName: "selectionBar"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8 * page.s
                visible: album.isSelectionMode

                TapArea {
                    id: cancelSelection
                    objectName: "cancelSelection"
                    height: Math.max(36, 80 * page.s)
                    width: cancelRow.implicitWidth + 32 * page.s
                    activeFocusOnTab: true
                    accessibleName: selectedText.text
                    onTapped: album.cancelSelection()

                    FocusRing { target: cancelSelection; radius: height / 2 }
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.raised
                    }
                    Row {
                        id: cancelRow
                        anchors.centerIn: parent
                        spacing: 8 * page.s
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(16, 36 * page.s)
                            height: width
                            sourceSize: Qt.size(64, 64)
                            source: "qrc:/Vidora/assets/png/common/ic_cancel_sel.png"
                        }
                        Text {
                            id: selectedText
                            objectName: "selectedText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTrId("LanguageIntl.selected") + album.selectedCount
                            color: Theme.text
                            font.pixelSize: page.bodySize
                        }
                    }
                }

                Repeater {
                    model: [
                        { name: "deleteButton", icon: "qrc:/Vidora/assets/svg/common/ic_delete.svg",
                          label: qsTrId("LanguageIntl.confirmDelete"), action: "delete" },
                        { name: "shareButton", icon: "qrc:/Vidora/assets/svg/common/ic_share.svg",
                          label: qsTrId("LanguageIntl.shareMediaFiles"), action: "share" },
                        { name: "exportButton", icon: "qrc:/Vidora/assets/svg/common/ic_file_path.svg",
                          label: qsTrId("LanguageIntl.exportItems"), action: "export" }
                    ]
                    delegate: TapArea {
                        id: barButton
                        required property var modelData
                        objectName: modelData.name
                        height: Math.max(36, 80 * page.s)
                        width: height
                        activeFocusOnTab: true
                        accessibleName: modelData.label
                        onTapped: {
                            if (modelData.action === "delete")
                                album.deleteButton()
                            else if (modelData.action === "share")
                                album.shareButton()
                            else
                                album.exportButton()
                        }

                        FocusRing { target: barButton; radius: height / 2 }
                        Image {
                            anchors.centerIn: parent
                            width: page.iconSize
                            height: width
                            sourceSize: Qt.size(width, height)
                            source: barButton.modelData.icon
                        }
                    }
                }
            }
        }

        // The body: the first case that applies of loading, error, grid and empty.
        Item {
            id: body
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 48 * page.s - page.gap / 2
            anchors.rightMargin: 48 * page.s - page.gap / 2
            anchors.bottomMargin: 24 * page.s

            readonly property string state: album.isLoading ? "loading"
                                             : album.errorMessage !== "" ? "error"
                                             : album.count > 0 ? "grid" : "empty"

            Spinner {
                objectName: "albumLoading"
                anchors.centerIn: parent
                visible: body.state === "loading"
                width: Math.max(32, 80 * page.s)
                height: width
            }

            Text {
                objectName: body.state === "error" ? "albumError" : "albumEmpty"
                anchors.centerIn: parent
                width: parent.width * 0.8
                visible: body.state === "error" || body.state === "empty"
                text: body.state === "error" ? album.errorMessage : qsTrId("LanguageIntl.noMediaFilesInDirectory")
                color: Theme.textDim
                font.pixelSize: page.bodySize
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            GridView {
                id: grid
                objectName: "albumGrid"
                anchors.fill: parent
                visible: body.state === "grid"
                clip: true
                model: album.model
                cellWidth: Math.floor(width / 3)
                // 4:3 tiles inside the gap.
                cellHeight: Math.round((cellWidth - page.gap) * 3 / 4 + page.gap)
                activeFocusOnTab: visible
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                // Tiles a little off screen are kept, so a short scroll finds them ready.
                cacheBuffer: cellHeight * 2
                Accessible.role: Accessible.List
                Accessible.name: qsTrId("LanguageIntl.photoLib")

                // A list loaded after the grid was made leaves no tile current; the
                // keyboard starts on the first.
                onActiveFocusChanged: {
                    if (activeFocus && currentIndex < 0 && count > 0)
                        currentIndex = 0
                }
                // Enter acts as a tap; Space as a long press outside the selection and a
                // tap inside it.
                Keys.onReturnPressed: album.tapTile(currentIndex)
                Keys.onEnterPressed: album.tapTile(currentIndex)
                Keys.onSpacePressed: {
                    if (album.isSelectionMode)
                        album.tapTile(currentIndex)
                    else
                        album.longPressTile(currentIndex)
                }

                delegate: Item {
                    id: cell
                    required property int index
                    required property string path
                    required property string name
                    required property bool isVideo
                    required property bool selected
                    objectName: "tile:" + name
                    width: grid.cellWidth
                    height: grid.cellHeight

                    Accessible.role: Accessible.ListItem
                    Accessible.name: cell.name
                    Accessible.description: cell.isVideo ? qsTrId("LanguageIntl.video") : qsTrId("LanguageIntl.photo")
                    Accessible.selectable: album.isSelectionMode
                    Accessible.selected: cell.selected
                    Accessible.onPressAction: album.tapTile(cell.index)

                    Rectangle {
                        id: tile
                        anchors.fill: parent
                        anchors.margins: page.gap / 2
                        radius: page.radius
                        color: Theme.surface

                        Loader {
                            anchors.fill: parent
                            sourceComponent: cell.isVideo ? videoThumb : photoThumb
                        }
                        Component {
                            id: photoThumb
                            PhotoThumbnail { path: cell.path }
                        }
                        Component {
                            id: videoThumb
                            VideoThumbnail { path: cell.path }
                        }

                        // Curved corners: a ring of the ground colour covers the
                        // picture's corners outside the tile's rounded outline. Half the
                        // radius covers them (more than 1 - 1/sqrt(2) of it) and stays
                        // inside the tile's half of the gap.
                        Rectangle {
                            readonly property real ring: page.radius / 2
                            anchors.fill: parent
                            anchors.margins: -ring
                            radius: tile.radius + ring
                            color: "transparent"
                            border.width: ring
                            border.color: Theme.ground
                        }

                        Image {
                            objectName: "videoBadge"
                            visible: cell.isVideo
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.margins: Math.max(4, 12 * page.s)
                            width: Math.max(20, 48 * page.s)
                            height: width
                            sourceSize: Qt.size(width, height)
                            source: "qrc:/Vidora/assets/svg/common/ic_video.svg"
                        }
                        Image {
                            objectName: "selectedMark"
                            visible: album.isSelectionMode && cell.selected
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: Math.max(4, 12 * page.s)
                            width: Math.max(20, 48 * page.s)
                            height: width
                            sourceSize: Qt.size(width, height)
                            source: "qrc:/Vidora/assets/svg/common/ic_media_selected.svg"
                        }
                        // A selected tile is outlined too, so the mark is not the only sign.
                        Rectangle {
                            anchors.fill: parent
                            radius: tile.radius
                            color: "transparent"
                            visible: album.isSelectionMode && cell.selected
                            border.width: Math.max(2, 4 * page.s)
                            border.color: Theme.accent
                        }
                        // Keyboard focus.
                        Rectangle {
                            anchors.fill: parent
                            radius: tile.radius
                            color: "transparent"
                            visible: grid.activeFocus && cell.GridView.isCurrentItem
                            border.width: Math.max(2, 4 * page.s)
                            border.color: Theme.focus
                        }
                    }

                    MouseArea {
                        anchors.fill: tile
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            grid.currentIndex = cell.index
                            album.tapTile(cell.index)
                        }
                        onPressAndHold: {
                            grid.currentIndex = cell.index
                            album.longPressTile(cell.index)
                        }
                    }
                }
            }
        }
    }

    // The ring drawn around a button while it has the keyboard focus.
    component FocusRing: Rectangle {
        property Item target
        anchors.fill: parent
        anchors.margins: -2
        color: "transparent"
        visible: target && target.activeFocus
        border.width: 2
        border.color: Theme.focus
        z: 1
    }
}
