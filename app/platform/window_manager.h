#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <qcoro/qcorotask.h>

#include <QWindow>

namespace vidora {

struct WindowOptions {
    QSize size;
    bool center = true;
    QSize minimumSize;
};

// The main window's manager: geometry before the first show, show and focus, and
// (with the shutdown sequence) prevent-close, close and destroy.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    explicit WindowManager(QWindow *window, QObject *parent = nullptr);

    QWindow *window() const { return window_; }

    // Throws std::runtime_error when there is no window to manage.
    QCoro::Task<> ensureInitialized();
    // Leaves full screen, un-maximises and restores a minimised window, then applies
    // the size, the centring and the minimum size, in that order.
    QCoro::Task<> waitUntilReadyToShow(WindowOptions options);
    void show();
    void focus();

    // Top-left corner that centres a window of `size` in `available`, kept inside it
    // when the window is larger than the screen.
    static QPoint centredPosition(const QRect &available, const QSize &size);

private:
    void centre();

    QPointer<QWindow> window_;
    bool centreWhenShown_ = false;
};

} // namespace vidora
