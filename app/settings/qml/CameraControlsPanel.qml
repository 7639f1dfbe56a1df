import QtQuick
import QtQuick.Controls.Basic
import Vidora

// The camera controls panel: shown in the settings screen's left column, beside the live
// preview, so each change is seen as it is made. One row per control the camera has: a
// switch for an automatic mode, a slider for a value (dimmed while its automatic mode is
// on), buttons for the power-line frequency; a reset to the camera's defaults below.
FocusScope {
    id: panel

    property real s: DesignCanvas.scale
    readonly property real bodySize: TextSize.px(32)
    readonly property real headingSize: TextSize.px(40)
    readonly property color dimmed: Qt.rgba(1, 1, 1, 0.5)

    signal closed()

    CameraControlsPanelController { id: controls }
    // The rows, handed to the Repeater as an object (a binding straight to the id, or
    // through a var property, gives the Repeater no model).
    readonly property QtObject rowModel: controls

    function close() {
        controls.flush()
        panel.closed()
    }

    // The text a value reads as, for the eye and for screen readers.
    function valueText(name, value) {
        if (name === "whiteBalanceTemperature")
            return qsTrId("LanguageIntl.kelvinValue").arg(value)
        if (name === "powerLineFrequency")
            return choiceText(value)
        return String(value)
    }
    function choiceText(value) {
        switch (value) {
        case 0: return qsTrId("LanguageIntl.powerLineOff")
        case 1: return qsTrId("LanguageIntl.powerLineHertz").arg(50)
        case 2: return qsTrId("LanguageIntl.powerLineHertz").arg(60)
        default: return qsTrId("LanguageIntl.powerLineAuto")
        }
    }

    Keys.onEscapePressed: function(event) { panel.close(); event.accepted = true }
    Component.onDestruction: controls.flush()

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.max(closeButton.height, title.implicitHeight)

        TapArea {
            id: closeButton
            objectName: "closeCameraControls"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(40, 72 * panel.s)
            height: width
            activeFocusOnTab: true
            accessibleName: qsTrId("LanguageIntl.closeCameraControls")
            onTapped: panel.close()
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Qt.rgba(1, 1, 1, 0.08)
                border.width: closeButton.activeFocus ? 2 : 0
                border.color: Theme.accent
            }
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width
                sourceSize: Qt.size(48, 48)
                source: "qrc:/Vidora/assets/svg/common/ic_back.svg"
            }
        }
        Text {
            id: title
            anchors.left: closeButton.right
            anchors.leftMargin: 16 * panel.s
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("LanguageIntl.cameraControls")
            color: "white"
            font.pixelSize: panel.headingSize
            font.bold: true
            elide: Text.ElideRight
        }
    }

    // Keyboard focus moved below or above the visible part: the list follows it.
    Connections {
        target: panel.Window.window
        function onActiveFocusItemChanged() {
            const item = panel.Window.activeFocusItem
            if (!item || !list.contentItem)
                return
            let inside = false
            for (let p = item.parent; p; p = p.parent) {
                if (p === list.contentItem) { inside = true; break }
            }
            if (!inside)
                return
            const top = item.mapToItem(list.contentItem, 0, 0).y
            const bottom = top + item.height
            if (top < list.contentY)
                list.contentY = Math.max(0, top - 16 * panel.s)
            else if (bottom > list.contentY + list.height)
                list.contentY = Math.min(list.contentHeight - list.height, bottom - list.height + 16 * panel.s)
        }
    }

    Flickable {
        id: list
        anchors.top: header.bottom
        anchors.topMargin: 24 * panel.s
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shows that more lies below (or above) when the window is short.
        ScrollIndicator.vertical: ScrollIndicator {
            active: list.contentHeight > list.height
            contentItem: Rectangle {
                implicitWidth: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.4)
            }
        }

        Column {
            id: body
            width: list.width
            spacing: 24 * panel.s

            Text {
                visible: !controls.available
                width: parent.width
                text: qsTrId("LanguageIntl.noCameraControls")
                color: panel.dimmed
                font.pixelSize: panel.bodySize
                wrapMode: Text.Wrap
            }

            Rectangle {
                objectName: "cameraControlsCard"
                visible: controls.available
                width: parent.width
                height: rows.implicitHeight + 16 * panel.s
                radius: 16 * panel.s
                color: Theme.surface

                Column {
                    id: rows
                    y: 8 * panel.s
                    width: parent.width

                    Repeater {
                        model: panel.rowModel
                        delegate: Item {
                            id: row
                            required property int index
                            required property string name
                            required property string labelKey
                            required property string kind
                            required property int minimum
                            required property int maximum
                            required property int step
                            required property int value
                            required property bool active
                            required property var choices
                            readonly property string label: qsTrId(labelKey)
                            // Set once the widgets show the camera's values: what they do
                            // while they are made (a slider clamping to its range) is not a move.
                            property bool primed: false
                            Component.onCompleted: Qt.callLater(function() { row.primed = true })
                            readonly property real pad: 24 * panel.s

                            width: rows.width
                            height: (kind === "toggle" ? toggleLine.height : labelLine.height + gap + detail.height) + 2 * pad * 0.6
                            readonly property real gap: 12 * panel.s
                            // While its automatic mode is on, a manual value is out of reach.
                            opacity: active ? 1 : 0.45

                            Rectangle {
                                visible: row.index > 0
                                x: row.pad
                                width: parent.width - 2 * row.pad
                                height: 1
                                color: Qt.rgba(1, 1, 1, 0.12)
                            }

                            // An automatic mode: its label and a switch.
                            Item {
                                id: toggleLine
                                visible: row.kind === "toggle"
                                x: row.pad
                                y: row.pad * 0.6
                                width: parent.width - 2 * row.pad
                                height: Math.max(toggleLabel.implicitHeight, toggle.implicitHeight)
                                Text {
                                    id: toggleLabel
                                    anchors.left: parent.left
                                    anchors.right: toggle.left
                                    anchors.rightMargin: 16 * panel.s
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.label
                                    color: "white"
                                    font.pixelSize: panel.bodySize
                                    wrapMode: Text.Wrap
                                }
                                Switch {
                                    id: toggle
                                    objectName: "control_" + row.name
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    enabled: row.kind === "toggle"
                                    Accessible.name: row.label
                                    // A toggle by hand, by key or by a screen reader's action
                                    // (which changes the state without a toggled signal).
                                    onCheckedChanged: {
                                        if (!row.primed || checked === (row.value === 1))
                                            return
                                        controls.setValue(row.name, checked ? 1 : 0)
                                        // What the camera took (a refused toggle springs back).
                                        checked = row.value === 1
                                    }
                                    indicator: Rectangle {
                                        implicitWidth: Math.max(44, 88 * panel.s)
                                        implicitHeight: Math.max(24, 48 * panel.s)
                                        x: toggle.leftPadding
                                        y: (toggle.height - height) / 2
                                        radius: height / 2
                                        color: toggle.checked ? Theme.accent : Qt.rgba(1, 1, 1, 0.2)
                                        border.width: toggle.activeFocus ? 2 : 0
                                        border.color: "white"
                                        Rectangle {
                                            width: parent.height - 6
                                            height: width
                                            radius: width / 2
                                            y: 3
                                            x: toggle.checked ? parent.width - width - 3 : 3
                                            color: "white"
                                            Behavior on x { NumberAnimation { duration: 120 } }
                                        }
                                    }
                                }
                            }

                            // The switch shows the camera's mode, also after a toggle it refused.
                            Binding {
                                target: toggle
                                property: "checked"
                                value: row.value === 1
                                restoreMode: Binding.RestoreNone
                            }

                            // A value or a choice: its label and value on one line, the slider
                            // or the buttons beneath.
                            Item {
                                id: labelLine
                                visible: row.kind !== "toggle"
                                x: row.pad
                                y: row.pad * 0.6
                                width: parent.width - 2 * row.pad
                                height: Math.max(valueLabel.implicitHeight, valueShown.implicitHeight)
                                Text {
                                    id: valueLabel
                                    anchors.left: parent.left
                                    anchors.right: valueShown.left
                                    anchors.rightMargin: 16 * panel.s
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.label
                                    color: "white"
                                    font.pixelSize: panel.bodySize
                                    elide: Text.ElideRight
                                }
                                Text {
                                    id: valueShown
                                    objectName: "value_" + row.name
                                    visible: row.kind === "range"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: panel.valueText(row.name, slider.pressed ? Math.round(slider.value) : row.value)
                                    color: panel.dimmed
                                    font.pixelSize: panel.bodySize
                                }
                            }
                            Item {
                                id: detail
                                visible: row.kind !== "toggle"
                                x: row.pad
                                anchors.top: labelLine.bottom
                                anchors.topMargin: row.gap
                                width: parent.width - 2 * row.pad
                                height: row.kind === "choice" ? choiceFlow.implicitHeight : slider.implicitHeight

                                Slider {
                                    id: slider
                                    objectName: "control_" + row.name
                                    visible: row.kind === "range"
                                    enabled: row.kind === "range" && row.active
                                    width: parent.width
                                    from: row.minimum
                                    to: row.maximum
                                    stepSize: row.step
                                    snapMode: Slider.SnapAlways
                                    live: true
                                    Accessible.name: row.label
                                    Accessible.description: panel.valueText(row.name, row.value)
                                    // A move by hand, by key or by a screen reader: applied at once.
                                    onValueChanged: {
                                        const v = Math.round(value)
                                        if (row.primed && visible && enabled && v !== row.value)
                                            controls.setValue(row.name, v)
                                    }
                                    background: Rectangle {
                                        x: slider.leftPadding
                                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                                        width: slider.availableWidth
                                        height: Math.max(4, 8 * panel.s)
                                        radius: height / 2
                                        color: Qt.rgba(1, 1, 1, 0.2)
                                        Rectangle {
                                            width: slider.visualPosition * parent.width
                                            height: parent.height
                                            radius: parent.radius
                                            color: Theme.accent
                                        }
                                    }
                                    handle: Rectangle {
                                        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                                        implicitWidth: Math.max(22, 40 * panel.s)
                                        implicitHeight: implicitWidth
                                        radius: width / 2
                                        color: "white"
                                        border.width: slider.activeFocus ? 3 : 0
                                        border.color: Theme.accent
                                    }
                                }
                                // The slider follows the camera except while it is held.
                                Binding {
                                    target: slider
                                    property: "value"
                                    value: row.value
                                    when: !slider.pressed
                                    restoreMode: Binding.RestoreNone
                                }

                                Flow {
                                    id: choiceFlow
                                    visible: row.kind === "choice"
                                    width: parent.width
                                    spacing: 12 * panel.s
                                    Repeater {
                                        model: row.kind === "choice" ? row.choices : []
                                        delegate: TapArea {
                                            id: choiceButton
                                            required property var modelData
                                            readonly property bool current: modelData === row.value
                                            objectName: "choice_" + row.name + "_" + modelData
                                            width: choiceText.implicitWidth + 48 * panel.s
                                            height: Math.max(36, 64 * panel.s)
                                            activeFocusOnTab: true
                                            accessibleName: row.label + ": " + panel.choiceText(modelData)
                                            Accessible.checkable: true
                                            Accessible.checked: current
                                            onTapped: controls.setValue(row.name, modelData)
                                            Rectangle {
                                                anchors.fill: parent
                                                radius: height / 2
                                                color: choiceButton.current ? Theme.accent : Qt.rgba(1, 1, 1, 0.08)
                                                border.width: choiceButton.activeFocus ? 2 : 0
                                                border.color: "white"
                                            }
                                            Text {
                                                id: choiceText
                                                anchors.centerIn: parent
                                                text: panel.choiceText(choiceButton.modelData)
                                                color: "white"
                                                font.pixelSize: TextSize.px(28)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            TapArea {
                id: resetButton
                objectName: "resetCameraControls"
                visible: controls.available
                width: Math.min(parent.width, resetText.implicitWidth + 64 * panel.s)
                height: Math.max(40, 80 * panel.s)
                activeFocusOnTab: true
                accessibleName: qsTrId("LanguageIntl.resetControls")
                onTapped: controls.reset()
                Rectangle {
                    anchors.fill: parent
                    radius: 12 * panel.s
                    color: Qt.rgba(1, 1, 1, 0.08)
                    border.width: resetButton.activeFocus ? 2 : 0
                    border.color: Theme.accent
                }
                Text {
                    id: resetText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, resetButton.width - 32 * panel.s)
                    text: qsTrId("LanguageIntl.resetControls")
                    color: "white"
                    font.pixelSize: panel.bodySize
                    elide: Text.ElideRight
                }
            }
        }
    }
}
