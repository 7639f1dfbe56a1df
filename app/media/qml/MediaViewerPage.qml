import QtQuick
import QtQuick.Controls
import Vidora

// The media viewer on black: one page per record of the list it was opened with, the
// photo zoomable and rotatable, the video playing with its control bar. The bars give
// way to the pages in fullscreen, which also takes the window fullscreen.
RoutePage {
    id: page

    readonly property real s: DesignCanvas.scale
    readonly property bool full: viewer.isFullscreen
    // The window's visibility before fullscreen, given back when leaving it.
    property int visibilityBefore: Window.Windowed
    property bool windowTaken: false

    background: Rectangle { color: "black" }
    focus: true

    MediaViewerController {
        id: viewer
        onJumpRequested: function(index) { pages.positionViewAtIndex(index, ListView.Beginning) }
        onFullscreenChanged: page.applyWindowFullscreen(viewer.isFullscreen)
    }

    Component.onCompleted: {
        viewer.start(page.routeArguments)
        page.forceActiveFocus()
    }
    Component.onDestruction: page.applyWindowFullscreen(false)
    StackView.onActivated: page.forceActiveFocus()

    Keys.onPressed: function(event) { event.accepted = viewer.handleKey(event.key) }

    function applyWindowFullscreen(on) {
        const w = page.Window.window
        if (!w)
            return
        if (on && !page.windowTaken) {
            page.visibilityBefore = w.visibility
            page.windowTaken = true
            w.visibility = Window.FullScreen
        } else if (!on && page.windowTaken) {
            page.windowTaken = false
            w.visibility = page.visibilityBefore === Window.FullScreen ? Window.Windowed : page.visibilityBefore
        }
    }

    // ---- top bar ----
    Rectangle {
        id: topBar
        objectName: "viewerTopBar"
        visible: !page.full
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: page.full ? 0 : Math.max(44, 96 * page.s)
        color: Theme.surface

        ViewerButton {
            id: backButton
            objectName: "viewerBack"
            anchors.left: parent.left
            anchors.leftMargin: 16 * page.s
            anchors.verticalCenter: parent.verticalCenter
            icon: "qrc:/Vidora/assets/svg/common/ic_back.svg"
            accessibleName: qsTrId("LanguageIntl.back")
            onTapped: viewer.close()
        }
        Image {
            id: logo
            anchors.left: backButton.right
            anchors.leftMargin: 16 * page.s
            anchors.verticalCenter: parent.verticalCenter
            height: Math.max(20, 56 * page.s)
            width: height
            fillMode: Image.PreserveAspectFit
            source: "qrc:/Vidora/assets/png/common/ic_tarn_logo.png"
        }
        Text {
            anchors.left: logo.right
            anchors.leftMargin: 16 * page.s
            anchors.right: actions.left
            anchors.rightMargin: 16 * page.s
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("LanguageIntl.appName")
            color: Theme.text
            font.pixelSize: TextSize.px(36)
            font.bold: true
            elide: Text.ElideRight
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 16 * page.s
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * page.s

            TapArea {
                id: cancelElement
                objectName: "viewerCancel"
                anchors.verticalCenter: parent.verticalCenter
                width: cancelRow.implicitWidth + 24 * page.s
                height: Math.max(36, 72 * page.s)
                activeFocusOnTab: true
                accessibleName: cancelText.text
                onTapped: viewer.close()
                HoverHandler { id: cancelHover }
                PointHandler { id: cancelPress }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: cancelPress.active ? Theme.pressed : cancelHover.hovered ? Theme.hover : Theme.raised
                    border.width: cancelElement.activeFocus ? 2 : 0
                    border.color: Theme.focus
                }
                Row {
                    id: cancelRow
                    anchors.centerIn: parent
                    spacing: 8 * page.s
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(16, 36 * page.s)
                        height: width
                        sourceSize: Qt.size(48, 48)
                        source: "qrc:/Vidora/assets/png/common/ic_cancel_sel.png"
                    }
                    Text {
                        id: cancelText
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("LanguageIntl.selected") + "1"
                        color: Theme.text
                        font.pixelSize: TextSize.px(28)
                    }
                }
            }
            ViewerButton {
                objectName: "viewerDelete"
                icon: "qrc:/Vidora/assets/svg/common/ic_delete.svg"
                accessibleName: qsTrId("LanguageIntl.deleteItem")
                onTapped: viewer.deleteCurrent()
            }
            ViewerButton {
                objectName: "viewerShare"
                icon: "qrc:/Vidora/assets/svg/common/ic_share.svg"
                accessibleName: qsTrId("LanguageIntl.showInFileManager")
                onTapped: viewer.revealCurrent()
            }
            ViewerButton {
                objectName: "viewerExport"
                icon: "qrc:/Vidora/assets/svg/common/ic_file_path.svg"
                accessibleName: qsTrId("LanguageIntl.exportItems")
                onTapped: viewer.exportCurrent()
            }
        }
    }

    // ---- bottom toolbar ----
    Rectangle {
        id: bottomBar
        objectName: "viewerBottomBar"
        visible: !page.full
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: page.full ? 0 : Math.max(48, 112 * page.s)
        color: Theme.surface

        Row {
            anchors.centerIn: parent
            spacing: 16 * page.s

            ViewerButton {
                objectName: "viewerRotate"
                visible: !viewer.currentIsVideo
                icon: "qrc:/Vidora/assets/svg/album/ic_rotation.svg"
                accessibleName: qsTrId("LanguageIntl.rotate")
                onTapped: viewer.rotate()
            }
            Text {
                id: scaleText
                objectName: "viewerScaleText"
                Accessible.role: Accessible.StaticText
                Accessible.name: scaleText.text
                visible: !viewer.currentIsVideo
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(48, 120 * page.s)
                horizontalAlignment: Text.AlignHCenter
                text: viewer.scalePercent + "%"
                color: Theme.text
                font.pixelSize: TextSize.px(30)
            }
            ViewerButton {
                objectName: "viewerZoomOut"
                visible: !viewer.currentIsVideo
                enabledTap: viewer.canZoomOut
                icon: viewer.canZoomOut ? "qrc:/Vidora/assets/svg/album/ic_zoom_out.svg"
                                        : "qrc:/Vidora/assets/svg/album/ic_zoom_out_dis.svg"
                accessibleName: qsTrId("LanguageIntl.zoomOut")
                onTapped: viewer.zoomOut()
            }
            ViewerButton {
                objectName: "viewerZoomIn"
                visible: !viewer.currentIsVideo
                enabledTap: viewer.canZoomIn
                icon: viewer.canZoomIn ? "qrc:/Vidora/assets/svg/album/ic_zoom_in.svg"
                                       : "qrc:/Vidora/assets/svg/album/ic_zoom_in_dis.svg"
                accessibleName: qsTrId("LanguageIntl.zoomIn")
                onTapped: viewer.zoomIn()
            }
            ViewerButton {
                objectName: "viewerOriginScale"
                visible: !viewer.currentIsVideo
                icon: "qrc:/Vidora/assets/svg/album/ic_origin_scale.svg"
                accessibleName: qsTrId("LanguageIntl.actualSize")
                onTapped: viewer.resetZoom()
            }
            ViewerButton {
                objectName: "viewerFullscreen"
                icon: "qrc:/Vidora/assets/svg/album/ic_fullscreen.svg"
                accessibleName: qsTrId("LanguageIntl.fullscreen")
                onTapped: viewer.toggleFullscreen()
            }
        }
    }

    // ---- middle row: previous, the pages, next ----
    Item {
        id: middle
        anchors.top: topBar.visible ? topBar.bottom : parent.top
        anchors.bottom: bottomBar.visible ? bottomBar.top : parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        ViewerButton {
            id: previousButton
            objectName: "viewerPrevious"
            visible: !page.full
            anchors.left: parent.left
            anchors.leftMargin: 16 * page.s
            anchors.verticalCenter: parent.verticalCenter
            icon: "qrc:/Vidora/assets/svg/album/ic_previous.svg"
            accessibleName: qsTrId("LanguageIntl.previous")
            onTapped: viewer.previous()
        }
        ViewerButton {
            id: nextButton
            objectName: "viewerNext"
            visible: !page.full
            anchors.right: parent.right
            anchors.rightMargin: 16 * page.s
            anchors.verticalCenter: parent.verticalCenter
            icon: "qrc:/Vidora/assets/svg/album/ic_next.svg"
            accessibleName: qsTrId("LanguageIntl.next")
            onTapped: viewer.next()
        }

        ListView {
            id: pages
            objectName: "viewerPages"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: page.full ? parent.left : previousButton.right
            anchors.right: page.full ? parent.right : nextButton.left
            anchors.leftMargin: page.full ? 0 : 16 * page.s
            anchors.rightMargin: page.full ? 0 : 16 * page.s
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            cacheBuffer: 0
            model: viewer.count
            // A zoomed photo takes the drag for panning.
            interactive: viewer.currentIsVideo || viewer.scale <= 1.0

            onMovementEnded: viewer.pageSettled(pages.indexAt(pages.contentX + pages.width / 2, pages.height / 2))
            onWidthChanged: Qt.callLater(function() { pages.positionViewAtIndex(viewer.currentIndex, ListView.Beginning) })

            delegate: Item {
                id: slot
                required property int index
                readonly property bool isCurrent: slot.index === viewer.currentIndex
                readonly property bool isVideo: viewer.isVideoAt(slot.index)
                width: pages.width
                height: pages.height

                Loader {
                    anchors.fill: parent
                    sourceComponent: !slot.isVideo ? photoPage : slot.isCurrent ? currentVideoPage : otherVideoPage
                }
                Component {
                    id: photoPage
                    ZoomableImage {
                        objectName: slot.isCurrent ? "currentPhoto" : ""
                        source: viewer.urlAt(slot.index)
                        zoom: slot.isCurrent ? viewer.zoom : null
                    }
                }
                Component {
                    id: currentVideoPage
                    Item {
                        Spinner {
                            anchors.centerIn: parent
                            visible: !(viewer.isVideoReady && viewer.player)
                        }
                        // The panel, and with it the picture's output, exists as soon as
                        // the player does: the output is attached before the video opens.
                        Loader {
                            anchors.fill: parent
                            active: viewer.player !== null
                            sourceComponent: VideoPanel {
                                objectName: "videoPanel"
                                player: viewer.player
                                onTogglePlay: viewer.togglePlay()
                                onSeek: function(positionMs) { viewer.seekTo(positionMs) }
                            }
                        }
                    }
                }
                Component {
                    id: otherVideoPage
                    VideoThumbnail { path: viewer.pathAt(slot.index) }
                }
            }
        }
    }

    // ---- fullscreen: only the pages and the way out ----
    ViewerButton {
        objectName: "viewerExitFullscreen"
        visible: page.full
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 24 * page.s
        icon: "qrc:/Vidora/assets/svg/album/ic_fullscreen.svg"
        accessibleName: qsTrId("LanguageIntl.exitFullscreen")
        onTapped: viewer.toggleFullscreen()
        Rectangle {
            z: -1
            anchors.fill: parent
            radius: 12 * page.s
            color: Theme.badge
        }
    }
}
