import QtQuick

// A white ring segment turning in place: the activity indicator of the overlays.
Canvas {
    id: spinner
    property color color: "white"
    property real strokeWidth: 4
    property bool running: visible
    implicitWidth: 40
    implicitHeight: 40
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineWidth = strokeWidth
        ctx.lineCap = "round"
        ctx.strokeStyle = color
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, (Math.min(width, height) - strokeWidth) / 2, 0, 1.5 * Math.PI)
        ctx.stroke()
    }
    RotationAnimator on rotation {
        running: spinner.running
        from: 0; to: 360; duration: 900
        loops: Animation.Infinite
    }
}
