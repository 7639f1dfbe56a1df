#include "desktop_integration.h"

#include <QGuiApplication>
#include <QIcon>

namespace vidora {

void integrateWithDesktop()
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
    // The installed theme icon when there is one (it follows the user's theme), else
    // the copy built into the executable.
    QIcon fallback(QStringLiteral(":/vidora/icons/app.vidora.Vidora.svg"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopEntryName), fallback));
#if defined(__APPLE__)
    installApplicationDelegateHooks();
#endif
}

} // namespace vidora
