pragma Singleton
import QtQuick
import Vidora

// The one rule for text sizes: a size in design units (on the 1920 x 1080 canvas)
// scales with the window width, and never below the floor that stays readable in the
// 820 x 540 minimum window. A function in QML, so a binding that calls it follows the
// window as it is resized.
QtObject {
    function px(designSize) {
        return Math.max(DesignCanvas.minTextSize, designSize * DesignCanvas.textScale)
    }
}
