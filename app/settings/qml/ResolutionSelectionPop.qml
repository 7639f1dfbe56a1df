import QtQuick
import Vidora

// Picks the camera resolution among those the device's camera can switch to, each with
// its size text and aspect, the current one marked. Chooses the CameraResolution value.
SelectionPopPanel {
    id: pop
    objectName: "resolutionSelectionPop"
    property int current: -1
    property QtObject deviceController

    kind: SelectionPops.Resolution
    showAspect: true
    model: ResolutionSelectionModel {
        id: entries
    }
    Component.onCompleted: {
        entries.current = pop.current
        entries.deviceController = pop.deviceController
        entries.load()
    }
}
