import QtQuick
import Vidora

// The body of a selection pop-up: a dark panel with curved corners holding one row of
// equal height per entry of `model`. It is as wide as its widest row needs (never
// narrower than its design width, never wider than the layer less a margin each side),
// so no row's text is cut where the window has room for it. The current row is lighter and carries a short
// blue marker before its text. A tapped row (or Enter / Space on a focused row) emits
// `chosen` with the row's value; the overlay closes the pop-up with it.
Item {
    id: panel
    objectName: "selectionPopPanel"

    // Which pop-up this is (SelectionPops.Device, .Record or .Resolution).
    property int kind: SelectionPops.Device
    // The rows: a model with the roles value, text, aspect and current.
    property QtObject model
    // Whether rows show the aspect label after their text.
    property bool showAspect: false

    // Set by the attached pop-up: the anchor's rectangle and the layer's width.
    property rect anchorRect: Qt.rect(0, 0, 0, 0)
    property real areaWidth: 0
    readonly property point placement: SelectionPops.position(panel.kind, panel.anchorRect, panel.areaWidth,
                                                               DesignCanvas.scale, panel.width)

    signal chosen(var value)

    readonly property real unit: DesignCanvas.scale
    readonly property real textSize: TextSize.px(20)
    readonly property real aspectSize: TextSize.px(15)
    readonly property real rowHeight: Math.max(56 * unit, 2 * textSize)
    readonly property real padding: 8 * unit
    // A row: the marker's room and the text from 24 units, the aspect label 16 units after
    // it, 12 units to the right edge.
    readonly property real neededWidth: 2 * padding + 24 * unit + widestText.width + 12 * unit
                                        + (showAspect && widestAspect.width > 0 ? widestAspect.width + 16 * unit : 0)
    readonly property real widthLimit: areaWidth > 0 ? areaWidth - 2 * 16 * unit : Number.POSITIVE_INFINITY

    width: Math.min(widthLimit, Math.max(SelectionPops.panelWidth(panel.kind) * unit, Math.ceil(neededWidth)))
    height: rows.height + 2 * panel.padding

    // The widest text and aspect label of the rows, measured unseen.
    Column {
        id: widestText
        visible: false
        Repeater {
            model: panel.model
            delegate: Text {
                required text
                font.pixelSize: panel.textSize
            }
        }
    }
    Column {
        id: widestAspect
        visible: false
        Repeater {
            model: panel.showAspect ? panel.model : null
            delegate: Text {
                required property string aspect
                text: aspect
                font.pixelSize: panel.aspectSize
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12 * panel.unit
        color: Theme.popup
        border.color: Theme.popupLine
        border.width: Math.max(1, panel.unit)
    }

    // Taps on the panel between rows do not reach the dismissing mask.
    MouseArea {
        anchors.fill: parent
    }

    // Rows placed by their index (not by a positioner), so that they stand where they
    // belong as soon as they exist.
    Item {
        id: rows
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
        height: repeater.count * panel.rowHeight

        Repeater {
            id: repeater
            model: panel.model
            delegate: TapArea {
                id: row
                required property int index
                required property var value
                required property string text
                required property string aspect
                required property bool current

                objectName: "selectionRow" + index
                y: index * panel.rowHeight
                width: rows.width
                height: panel.rowHeight
                accessibleName: row.text
                // A screen reader tells the current row by its selected state.
                Accessible.selected: row.current
                activeFocusOnTab: true
                Keys.onReturnPressed: function(event) { row.keyTap(event.key, event.isAutoRepeat) }
                Keys.onEnterPressed: function(event) { row.keyTap(event.key, event.isAutoRepeat) }
                Keys.onSpacePressed: function(event) { row.keyTap(event.key, event.isAutoRepeat) }
                onTapped: panel.chosen(row.value)

                Rectangle {
                    objectName: "rowBackground"
                    anchors.fill: parent
                    radius: 8 * panel.unit
                    color: row.current ? Theme.popupCurrent : "transparent"
                    border.color: row.activeFocus ? Theme.focus : "transparent"
                    border.width: Math.max(1, panel.unit)
                }
                Rectangle {
                    objectName: "currentMarker"
                    visible: row.current
                    x: 10 * panel.unit
                    anchors.verticalCenter: parent.verticalCenter
                    width: 4 * panel.unit
                    height: 20 * panel.unit
                    radius: width / 2
                    color: Theme.selection
                }
                Text {
                    id: label
                    objectName: "rowText"
                    x: 24 * panel.unit
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - x - (aspectText.visible ? aspectText.width + 16 * panel.unit : 0)
                                    - 12 * panel.unit)
                    text: row.text
                    elide: Text.ElideMiddle
                    color: Theme.text
                    font.pixelSize: panel.textSize
                }
                Text {
                    id: aspectText
                    objectName: "rowAspect"
                    visible: panel.showAspect && row.aspect.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 12 * panel.unit
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.aspect
                    color: Theme.textDim
                    font.pixelSize: panel.aspectSize
                }
            }
        }
    }
}
