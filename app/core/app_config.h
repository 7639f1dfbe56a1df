#pragma once

#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace vidora {

// The default back button of title bars.
struct TitleBarStyle {
    int tapSize = 32;  // design units
    int iconSize = 24; // design units
    QString backIcon = QStringLiteral("assets/svg/common/ic_back.svg");
};

// The views the toast and dialog layer builds toasts and the loading overlay from.
struct DialogStyle {
    QUrl toastView;
    QUrl loadingView;
};

// Build-time configuration, created by the entry function and stored once.
struct AppConfig {
    QSize designCanvas{1920, 1080};
    QStringList supportedLanguages{QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ja"),
                                   QStringLiteral("de"), QStringLiteral("it"), QStringLiteral("fr"),
                                   QStringLiteral("es")};
    QString fallbackLanguage = QStringLiteral("en");
    // The locale resolution; the localization layer installs the full rule.
    std::function<QLocale()> appLocale = [] { return QLocale::system(); };
    TitleBarStyle titleBar;
    DialogStyle dialog;
};

// The global configuration every later reader uses (set by initServices).
const AppConfig &appConfig();
void setAppConfig(AppConfig config);

} // namespace vidora
