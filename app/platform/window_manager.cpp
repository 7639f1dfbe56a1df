/*
 * Drives one main window: prepares its state and geometry before it is first shown, then shows,
 * focuses, closes or destroys it. An event filter installed at construction sees the window's
 * close events and, while closing is prevented, turns them into closeRequested(). Calling
 * waitUntilReadyToShow() before show() matters for centring, which is done once in each.
 */
#include "window_manager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <stdexcept>

namespace vidora {

WindowManager::WindowManager(QWindow *window, QObject *parent)
    : QObject(parent)
    , window_(window)
{
    if (window_)
        window_->installEventFilter(this);
}

QCoro::Task<> WindowManager::ensureInitialized()
{
    // Thrown inside a coroutine, so the caller gets it on awaiting the task, not from the call
    // itself.
    if (!window_)
        throw std::runtime_error("window manager: no main window");
    co_return;
}

QCoro::Task<> WindowManager::waitUntilReadyToShow(WindowOptions options)
{
    if (!window_)
        throw std::runtime_error("window manager: no main window");
    QWindow *w = window_;
    // Leave full screen, un-maximise, restore from minimised.
    w->setWindowStates(Qt::WindowNoState);
    // A default QSize is invalid, so an option left unset keeps the window's current value.
    if (options.size.isValid())
        w->resize(options.size);
    if (options.center) {
        centre();
        centreWhenShown_ = true;
    }
    if (options.minimumSize.isValid())
        w->setMinimumSize(options.minimumSize);
    co_return;
}

void WindowManager::show()
{
    if (!window_)
        throw std::runtime_error("window manager: no main window");
    // Clears the minimised bit alone, so a maximised or full-screen window keeps that state.
    if (window_->windowStates() & Qt::WindowMinimized)
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->show();
    // Frame margins are known once the window is mapped: centre the frame again.
    if (centreWhenShown_) {
        centreWhenShown_ = false;
        centre();
    }
}

void WindowManager::centre()
{
    // The frame, title bar included, is what the user sees centred.
    if (QScreen *screen = window_ ? window_->screen() : nullptr)
        window_->setFramePosition(
            centredPosition(screen->availableGeometry(), window_->size().grownBy(window_->frameMargins())));
}

void WindowManager::focus()
{
    if (!window_)
        throw std::runtime_error("window manager: no main window");
    window_->raise();
    window_->requestActivate();
}

void WindowManager::setPreventClose(bool prevent)
{
    preventClose_ = prevent;
}

// While preventClose_ is set, this object's own filter refuses the close, so closeRequested() is
// emitted and then this throws.
void WindowManager::close()
{
    if (!window_)
        throw std::runtime_error("window manager: no main window");
    // Something may still refuse the close (the window's own handler, an event filter):
    // the caller then falls back to destroy().
    if (!window_->close())
        throw std::runtime_error("window manager: the window refused to close");
}

void WindowManager::destroy()
{
    // Cleared first, along with the filter, so nothing here holds back a close during the quit.
    preventClose_ = false;
    if (window_) {
        window_->removeEventFilter(this);
        window_->hide();
        window_->destroy();
    }
    QCoreApplication::quit();
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
        event->ignore();
        Q_EMIT closeRequested();
        // Returning true keeps the event from the window, which stays open.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QPoint WindowManager::centredPosition(const QRect &available, const QSize &size)
{
    // A 800 px wide frame on a 1920 px area at 0 gets x = 560; a 2000 px one gives -40, raised to
    // 0 below so its top-left corner stays visible.
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + (available.height() - size.height()) / 2;
    return {std::max(available.x(), x), std::max(available.y(), y)};
}

} // namespace vidora
