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

    // With prevent-close on, a close request (the window's close button) leaves the
    // window open and is reported as closeRequested() instead.
    void setPreventClose(bool prevent);
    bool preventClose() const { return preventClose_; }
    // An ordinary close: the window is asked again (prevent-close applies). Throws
    // std::runtime_error when the window refuses to close.
    void close();
    // Closes the window without asking and ends the event loop.
    void destroy();

    // Top-left corner that centres a window of `size` in `available`, kept inside it
    // when the window is larger than the screen.
    static QPoint centredPosition(const QRect &available, const QSize &size);

Q_SIGNALS:
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    QPointer<QWindow> window_;
    bool centreWhenShown_ = false;
    bool preventClose_ = false;
};

} // namespace vidora
