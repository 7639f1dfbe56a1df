import QtQuick
import QtWebView

WebView {
    objectName: "webContent"
}
