import QtQuick
import Vidora

// Picks the USB camera: empty until the device query answers, the selected device
// marked. Chooses the device's id.
SelectionPopPanel {
    id: pop
    objectName: "deviceSelectionPop"
    property string selectedDeviceId

    kind: SelectionPops.Device
    model: DeviceSelectionModel {
        id: entries
    }
    Component.onCompleted: {
        entries.selectedDeviceId = pop.selectedDeviceId
        entries.load()
    }
}
