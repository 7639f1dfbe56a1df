import QtQuick
import Vidora

// A photo fitted into the item, zoomed by the mouse wheel and pinching and panned by
// dragging, between 0.5 and 4 times the fitted scale. While `zoom` is set (the current
// page), it follows the controller's requests and reports every change of its state.
// Its reported scale is in units of the fitted scale taken at the last reset, so a
// resize (fullscreen) keeps the photo fitted at the same zoom.
Item {
    id: view
    property url source
    property ZoomController zoom: null

    readonly property real minFactor: 0.5
    readonly property real maxFactor: 4.0
    // The scale that fits the photo into the item, 0 until the photo has loaded.
    readonly property real fittedScale: image.status === Image.Ready && image.implicitWidth > 0
                                        && image.implicitHeight > 0 && width > 0 && height > 0
                                        ? Math.min(width / image.implicitWidth, height / image.implicitHeight) : 0
    // The fitted scale taken at the last reset (0: not laid out since), the zoom
    // relative to the fitted scale, the rotation in radians and the pan offset.
    property real unit: 0
    property real factor: 1
    property real angle: 0
    property real panX: 0
    property real panY: 0
    readonly property bool loaded: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error

    clip: true

    function report() {
        if (view.zoom)
            view.zoom.report(view.unit > 0, view.unit * view.factor, view.angle, Qt.point(view.panX, view.panY))
    }
    function settle() {
        if (view.unit === 0 && view.fittedScale > 0) {
            view.unit = view.fittedScale
            view.report()
        }
    }
    function reset() {
        view.unit = 0
        view.factor = 1
        view.angle = 0
        view.panX = 0
        view.panY = 0
        Qt.callLater(view.settle)
    }
    function setFactor(f) {
        view.factor = Math.max(view.minFactor, Math.min(view.maxFactor, f))
        if (view.factor <= 1) {
            view.panX = 0
            view.panY = 0
        }
        view.report()
    }

    onFittedScaleChanged: view.settle()
    onZoomChanged: if (view.zoom) view.reset()

    Connections {
        target: view.zoom
        function onScaleRequested(viewScale) {
            if (view.unit > 0)
                view.setFactor(viewScale / view.unit)
        }
        function onRotationRequested(radians) {
            view.angle = radians
            view.report()
        }
        function onResetRequested() { view.reset() }
    }

    Image {
        id: image
        objectName: "viewerImage"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: view.panX
        anchors.verticalCenterOffset: view.panY
        width: implicitWidth
        height: implicitHeight
        source: view.source
        asynchronous: true
        autoTransform: true
        smooth: true
        mipmap: true
        scale: view.fittedScale * view.factor
        rotation: view.angle * 180 / Math.PI
    }

    // Undecodable photos show a grey image icon.
    Image {
        anchors.centerIn: parent
        visible: view.failed
        width: Math.min(parent.width, parent.height) * 0.2
        height: width
        sourceSize: Qt.size(width, height)
        source: "qrc:/Vidora/assets/svg/common/ic_camera.svg"
        opacity: 0.4
    }

    WheelHandler {
        enabled: view.zoom !== null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: function(event) {
            const steps = event.angleDelta.y / 120
            if (steps !== 0)
                view.setFactor(view.factor * Math.pow(1.2, steps))
        }
    }
    PinchHandler {
        id: pinch
        enabled: view.zoom !== null
        target: null
        property real startFactor: 1
        onActiveChanged: if (active) startFactor = view.factor
        onActiveScaleChanged: if (active) view.setFactor(startFactor * activeScale)
    }
    // Dragging pans a zoomed photo; at the fitted size it leaves the drag to the pages.
    DragHandler {
        id: drag
        enabled: view.zoom !== null && view.factor > 1
        target: null
        property real startX: 0
        property real startY: 0
        onActiveChanged: if (active) { startX = view.panX; startY = view.panY }
        onTranslationChanged: {
            if (!active)
                return
            view.panX = startX + translation.x
            view.panY = startY + translation.y
            view.report()
        }
    }
}
