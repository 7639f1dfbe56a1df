/*
 * Reads title-bar values from the configuration at each call, resolves the back action and turns
 * page texts into URLs. back() tries the installed overlay closer first and turns to the navigator
 * only when nothing was closed. webPageUrl maps non-web texts to bundled pages, while
 * openExternally hands http and https URLs to the desktop.
 */
#include "app_shell.h"

#include "app_config.h"
#include "navigator.h"

#include "logging/app_log.h"

#include <QDesktopServices>
#include <QJSEngine>

namespace vidora {

AppShell::AppShell(Navigator *navigator, QObject *parent)
    : QObject(parent)
    , navigator_(navigator)
{
}

int AppShell::backTapSize() const
{
    return appConfig().titleBar.tapSize;
}

int AppShell::backIconSize() const
{
    return appConfig().titleBar.iconSize;
}

QUrl AppShell::backIcon() const
{
    return QUrl(QStringLiteral("qrc:/Vidora/") + appConfig().titleBar.backIcon);
}

void AppShell::setOverlayCloser(std::function<bool()> closer)
{
    overlayCloser_ = std::move(closer);
}

void AppShell::back()
{
    if (overlayCloser_ && overlayCloser_())
        return;
    // navigator_ is a QPointer, so it reads null once the navigator is destroyed.
    if (navigator_ && navigator_->canPop())
        navigator_->pop();
}

bool AppShell::isWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http"));
}

QUrl AppShell::webPageUrl(const QString &text)
{
    if (isWebAddress(text))
        return QUrl(text);
    QString path = text;
    // The prefix below already ends in a slash: "//a.html" becomes "qrc:/Vidora/a.html".
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.contains(QLatin1String(".."))) {
        appLog(QStringLiteral("[WebPage] refused asset path \"%1\"").arg(text), true);
        return {};
    }
    return QUrl(QStringLiteral("qrc:/Vidora/") + path);
}

bool AppShell::openExternally(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace vidora
