// The toolkit's own floor for the start-up measurement: a bare Qt Quick window with a
// button and a video output (what the home screen is built from, without the
// application), from process start to its first frame on screen.
//   bench_window_floor
// Prints the milliseconds from the process's start (the kernel's start time, to its
// 10 ms tick) to the first frame, then exits.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

#include "logging/startup_marks.h"

int main(int argc, char **argv)
{
    vidora::startStartupClock();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "import QtQuick.Controls\n"
                                      "import QtMultimedia\n"
                                      "ApplicationWindow {\n"
                                      "    width: 1080; height: 650; visible: true\n"
                                      "    Button { text: \"Photo\" }\n"
                                      "    VideoOutput { x: 200; width: 640; height: 360 }\n"
                                      "}\n"));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&app] {
            std::printf("first frame: %.0f ms\n", vidora::startupClockMs());
            std::fflush(stdout);
            app.exit(0);
        },
        Qt::QueuedConnection);
    return app.exec();
}
