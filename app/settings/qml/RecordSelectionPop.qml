import QtQuick
import Vidora

// Picks the record resolution: the ones that suit the camera's aspect, the current one
// marked. Chooses the RecordResolution value.
SelectionPopPanel {
    id: pop
    objectName: "recordSelectionPop"
    property int current: -1

    kind: SelectionPops.Record
    model: RecordSelectionModel {
        id: entries
    }
    Component.onCompleted: {
        entries.current = pop.current
        entries.load()
    }
}
