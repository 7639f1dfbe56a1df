#include "app_startup.h"

#include "app_shell.h"
#include "app_zone.h"
#include "design_canvas.h"
#include "navigator.h"
#include "overlay_service.h"
#include "tap_gate.h"
#include "preferences.h"
#include "theme.h"

#include "localization/app_locale.h"
#include "localization/localization.h"
#include "logging/app_log.h"
#include "logging/app_logger.h"
#include "logging/log_filters.h"
#include "platform/display_sleep_lock.h"
#include "platform/package_info.h"
#include "platform/paths.h"
#include "platform/preference_store.h"
#include "platform/window_manager.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace vidora {

AppServices::AppServices(std::unique_ptr<DisplaySleepLock> sleepLock)
    : navigator_(std::make_unique<Navigator>())
    , routeChanges_(std::make_unique<RouteChangeObserver>())
    , shell_(std::make_unique<AppShell>(navigator_.get()))
    , canvas_(std::make_unique<DesignCanvas>(appConfig().designCanvas))
    , theme_(std::make_unique<Theme>())
    , overlay_(std::make_unique<OverlayService>())
    , tapGate_(std::make_unique<TapGate>())
    , localization_(std::make_unique<Localization>())
    , sleepLock_(std::move(sleepLock))
{
    OverlayService::setInstance(overlay_.get());
    TapGate::setInstance(tapGate_.get());
    overlay_->setNavigator(navigator_.get());
    overlay_->setLanguageProvider([l10n = localization_.get()] { return l10n->languageCode(); });
    Localization::setInstance(localization_.get());
    shell_->setOverlayCloser([overlay = overlay_.get()] { return overlay->handleBackRequest(); });
    Navigator::setInstance(navigator_.get());
    AppShell::setInstance(shell_.get());
    DesignCanvas::setInstance(canvas_.get());
    Theme::setInstance(theme_.get());
}

AppServices::~AppServices()
{
    Navigator::setInstance(nullptr);
    AppShell::setInstance(nullptr);
    DesignCanvas::setInstance(nullptr);
    Theme::setInstance(nullptr);
    OverlayService::setInstance(nullptr);
    TapGate::setInstance(nullptr);
    Localization::setInstance(nullptr);
}

void AppServices::setWindowManager(std::unique_ptr<WindowManager> manager)
{
    windowManager_ = std::move(manager);
}

void enableStartupLogTags()
{
    for (std::string_view tag : {LogTags::ui, LogTags::device, LogTags::app, LogTags::net, LogTags::utils,
                                 LogTags::components, LogTags::framework})
        logTagEnabled::set(tag, true);
}

void installLoggerEnvironment()
{
    AppLogger::setEnvironmentFactory([]() -> std::optional<LoggerEnvironment> {
        const QString documents = Paths::documentsDirectory();
        if (documents.isEmpty())
            return std::nullopt;
        std::optional<LoggerEnvironment> env = AppLogger::defaultEnvironment();
        if (!env)
            return std::nullopt;
        env->baseDirectory = (documents + QStringLiteral("/app_logs")).toStdString();
        env->deviceInfoEnabled = [] {
            try {
                return PreferenceStore::open()->boolValue(QLatin1String(PreferenceKeys::deviceInfoEnable));
            } catch (const std::exception &) {
                return false;
            }
        };
        env->loadAppInfo = [] {
            const PackageInfo package = PackageInfo::cached();
            return AppInfo{package.appName.toStdString(), package.packageName.toStdString(),
                           package.version.toStdString(), package.buildNumber.toStdString()};
        };
        return env;
    });
}

QCoro::Task<> initServices(AppConfig config, AppServices &services)
{
    setAppConfig(std::move(config));
    if (services.sleepLock())
        services.sleepLock()->keepAwake();
    services.overlay().configureDefaults(OverlayDefaults{});
    co_await Preferences::obtain();

    // Device and package information, side by side; the device facts are only read.
    QFuture<DeviceInfo> device = QtConcurrent::run([] { return DeviceInfo::read(); });
    PackageInfo::read();
    (void)co_await device;

    PreferenceStore *preferences = co_await Preferences::obtain();
    const QString key = QLatin1String(PreferenceKeys::deviceInfoEnable);
    if (!preferences->boolValue(key))
        preferences->setValue(key, true);

    routeFrameworkLogToLogger();
}

QCoro::Task<> setupWindow(WindowManager &windowManager)
{
    co_await windowManager.ensureInitialized();
    co_await windowManager.waitUntilReadyToShow(WindowOptions{QSize(1080, 650), true, QSize(820, 540)});
    windowManager.show();
    windowManager.focus();
}

void mountRoot(QQmlEngine &engine, QQuickWindow &window, AppServices &services)
{
    // Locale and catalogue first, so the first page is built in the user's language.
    services.localization().setEngine(&engine);
    const QLocale locale = appConfig().appLocale();
    services.localization().apply(locale);
    appLog(QStringLiteral("[AppRoot] locale %1, texts in %2").arg(locale.name(), services.localization().languageCode()));

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/AppRoot.qml")));
    QObject *object = component.beginCreate(engine.rootContext());
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        delete object;
        throw std::runtime_error("cannot create the root view: " + component.errorString().toStdString());
    }
    root->setParent(window.contentItem());
    root->setParentItem(window.contentItem());
    component.completeCreate();

    // Navigator observers, in order: the toast layer's own, then the route-change broadcast.
    services.navigator().addObserver(&services.overlay());
    services.navigator().addObserver(&services.routeChanges());
    services.navigator().mount(routeName(AppRouters::landing));
}

namespace {

QCoro::Task<> startUp(AppConfig config, QQmlEngine &engine, QQuickWindow &window, AppServices &services)
{
    setConsoleEcho([](std::string_view line) { appPrint(line); });
    co_await initServices(std::move(config), services);
    services.setWindowManager(std::make_unique<WindowManager>(&window));
    co_await setupWindow(*services.windowManager());
    mountRoot(engine, window, services);
    if (services.sleepLock())
        services.sleepLock()->keepAwake();
}

} // namespace

void appMain(QQmlEngine &engine, QQuickWindow &window, AppServices &services)
{
    enableStartupLogTags();
    AppConfig config;
    config.appLocale = [] { return appLocale(); };
    installLoggerEnvironment();
    startDetached(startUp(std::move(config), engine, window, services));
}

} // namespace vidora
