#pragma once

#include "platform/service_instance.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace vidora {

class Navigator;

// Shell-wide actions shared by the screens: the common back action and opening links.
class AppShell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int backTapSize READ backTapSize CONSTANT)
    Q_PROPERTY(int backIconSize READ backIconSize CONSTANT)
    Q_PROPERTY(QUrl backIcon READ backIcon CONSTANT)
public:
    explicit AppShell(Navigator *navigator, QObject *parent = nullptr);

    static AppShell *instance() { return ServiceInstance<AppShell>::get(); }
    static void setInstance(AppShell *shell) { ServiceInstance<AppShell>::set(shell); }
    static AppShell *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<AppShell>::forQml(); }

    QString title() const { return QStringLiteral("Vidora"); }
    int backTapSize() const;
    int backIconSize() const;
    QUrl backIcon() const;

    // Closes the topmost toast-layer dialog or snackbar, if one is open; answers
    // whether it closed something. Installed by the toast and dialog layer.
    void setOverlayCloser(std::function<bool()> closer);

    // The common back action: close an open dialog or snackbar; otherwise pop the
    // current route when the navigator can go back; otherwise nothing.
    Q_INVOKABLE void back();

    // "/web": an http(s) text is a web address; anything else names a page among
    // the application's assets.
    Q_INVOKABLE static QUrl webPageUrl(const QString &text);
    Q_INVOKABLE static bool isWebAddress(const QString &text);
    Q_INVOKABLE static bool openExternally(const QUrl &url);

private:
    QPointer<Navigator> navigator_;
    std::function<bool()> overlayCloser_;
};

} // namespace vidora
