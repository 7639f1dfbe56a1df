/*
 * Brings the application up in a fixed order and turns a failure on the way into an exit. appMain
 * sets the log tags and the logger environment, then hands the startUp coroutine to startOrExit.
 * startUp awaits initServices, creates the window manager, awaits setupWindow and calls mountRoot,
 * so an exception from one step skips the later ones and surfaces in runOrExit. The steps share
 * one AppServices, which owns the services and registers them as global instances, and they read
 * the configuration through appConfig once initServices has stored it.
 */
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
#include "platform/camera/media_framework.h"
#include "platform/display_sleep_lock.h"
#include "platform/package_info.h"
#include "platform/paths.h"
#include "platform/preference_store.h"
#include "platform/window_manager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSGRendererInterface>
#include <QSysInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cstdio>
#include <stdexcept>

namespace vidora {

// Members are built in declaration order, and navigator_ comes first because shell_ is given its
// pointer. The sleep lock may be null, which is why its users test it.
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
    // Asked on demand, so the overlay follows a language change without being told.
    overlay_->setLanguageProvider([l10n = localization_.get()] { return l10n->languageCode(); });
    Localization::setInstance(localization_.get());
    shell_->setOverlayCloser([overlay = overlay_.get()] { return overlay->handleBackRequest(); });
    Navigator::setInstance(navigator_.get());
    RouteChangeObserver::setInstance(routeChanges_.get());
    AppShell::setInstance(shell_.get());
    DesignCanvas::setInstance(canvas_.get());
    Theme::setInstance(theme_.get());
}

// The body runs before the members are destroyed, so each registration is withdrawn while its
// object still exists.
AppServices::~AppServices()
{
    Navigator::setInstance(nullptr);
    RouteChangeObserver::setInstance(nullptr);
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

// Stores a factory; the directory lookup runs when AppLogger calls it. It answers no environment
// when the documents directory is empty or the default environment is missing. With documents in
// "/home/u/Documents" the logs go under "/home/u/Documents/app_logs".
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
        // Read on the writer thread; a store that cannot be used is reported by the
        // start-up's own opening of it.
        env->deviceInfoEnabled = [] {
            return PreferenceStore::open(PreferenceStore::Reporting::quiet)
                ->boolValue(QLatin1String(PreferenceKeys::deviceInfoEnable));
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
    // Runs here while the device read is on the thread pool, so the two overlap; the co_await
    // below then waits for that read to end.
    PackageInfo::read();
    (void)co_await device;

    // A store that cannot be written keeps the value in memory and has said so once.
    PreferenceStore *preferences = co_await Preferences::obtain();
    const QString key = QLatin1String(PreferenceKeys::deviceInfoEnable);
    if (!preferences->boolValue(key))
        (void)preferences->setValue(key, true);

    // Comes last, so a failure in an earlier step cannot count on this route; runOrExit therefore
    // writes its line directly.
    routeFrameworkLogToLogger();
}

// The sizes go in with the wait that precedes show(), so the window is not shown before they are
// handed over.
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
    // beginCreate stops before the Component.onCompleted handlers run, which leaves room to attach
    // the root to the window; completeCreate then finishes it with its parent in place.
    QObject *object = component.beginCreate(engine.rootContext());
    auto *root = qobject_cast<QQuickItem *>(object);
    // Covers two failures: null when creation failed, and an object that is not a QQuickItem.
    // Deleting null does nothing, so one path serves both.
    if (!root) {
        delete object;
        throw std::runtime_error("cannot create the root view: " + component.errorString().toStdString());
    }
    // These are two different links: setParent makes contentItem the owner that deletes the root,
    // while setParentItem puts it in the visual tree, without which it would not be drawn.
    root->setParent(window.contentItem());
    root->setParentItem(window.contentItem());
    component.completeCreate();

    // Navigator observers, in order: the toast layer's own, then the route-change broadcast.
    services.navigator().addObserver(&services.overlay());
    services.navigator().addObserver(&services.routeChanges());
    // Mounted after both observers are added, so that the landing route does not go past them.
    services.navigator().mount(routeName(AppRouters::landing));
}

namespace {

QString graphicsApiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software: return QStringLiteral("software");
    case QSGRendererInterface::OpenVG: return QStringLiteral("OpenVG");
    case QSGRendererInterface::OpenGL: return QStringLiteral("OpenGL");
    case QSGRendererInterface::Direct3D11: return QStringLiteral("Direct3D 11");
    case QSGRendererInterface::Vulkan: return QStringLiteral("Vulkan");
    case QSGRendererInterface::Metal: return QStringLiteral("Metal");
    case QSGRendererInterface::Null: return QStringLiteral("none");
    default: break;
    }
    return QStringLiteral("unknown");
}

// The facts a bug report needs beyond the header block, one line each. The graphics
// line follows once the window's scene graph is up (on the render thread, where the
// OpenGL context is current).
void logEnvironmentFacts(QQuickWindow &window)
{
    appLog(QStringLiteral("[Diagnostics] System: %1, kernel %2")
               .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()));
    appLog(QStringLiteral("[Diagnostics] Qt: %1").arg(QString::fromLatin1(qVersion())));
    appLog(QStringLiteral("[Diagnostics] GStreamer: %1").arg(camera::mediaFrameworkVersion()));
    appLog(QStringLiteral("[Diagnostics] Qt platform: %1").arg(QGuiApplication::platformName()));
    const auto logGraphics = [&window] {
        const QSGRendererInterface *renderer = window.rendererInterface();
        const auto api = renderer ? renderer->graphicsApi() : QSGRendererInterface::Unknown;
        QString text = graphicsApiName(api);
        // Without a current OpenGL context, as with Vulkan or the software renderer, the line
        // names the API alone; with one, the driver's renderer string follows after a comma.
        if (QOpenGLContext *context = QOpenGLContext::currentContext()) {
            const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
            if (name)
                text += QStringLiteral(", ") + QString::fromUtf8(name);
        }
        appLog(QStringLiteral("[Diagnostics] Graphics: %1").arg(text));
    };
    // A scene graph that is already up has sent its signal, so that case logs at once. Otherwise
    // DirectConnection keeps the call on the emitting render thread, and SingleShotConnection
    // stops a rebuilt scene graph from logging a second line.
    if (window.isSceneGraphInitialized())
        logGraphics();
    else
        QObject::connect(&window, &QQuickWindow::sceneGraphInitialized, &window, logGraphics,
                         static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

// The engine, window and services are held by reference across suspensions, so they must outlive
// the whole sequence.
QCoro::Task<> startUp(AppConfig config, QQmlEngine &engine, QQuickWindow &window, AppServices &services)
{
    setConsoleEcho([](std::string_view line) { appPrint(line); });
    co_await initServices(std::move(config), services);
    services.setWindowManager(std::make_unique<WindowManager>(&window));
    co_await setupWindow(*services.windowManager());
    mountRoot(engine, window, services);
    logEnvironmentFacts(window);
    if (services.sleepLock())
        services.sleepLock()->keepAwake();
}

// The task may already have failed when it arrives here; its stored exception is rethrown by the
// co_await. Success returns inside the try, so the code below it runs only after a failure. Both
// parameters are taken by value so that they live in this coroutine's frame after startOrExit has
// returned.
QCoro::Task<> runOrExit(QCoro::Task<> startUp, std::function<void(int)> exitWith)
{
    std::string failure;
    try {
        co_await std::move(startUp);
        co_return;
    } catch (const std::exception &e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    // Straight to the log file: the framework log may not be routed yet.
    const std::string line = "[Startup] start-up failed, exiting: " + failure;
    writeLogLine(LogLevel::error, LogTags::framework, line, __FILE__, __LINE__);
    std::fprintf(stderr, "vidora: start-up failed: %s\n", failure.c_str());
    exitWith(1);
}

} // namespace

void startOrExit(QCoro::Task<> startUp, std::function<void(int)> exitWith)
{
    if (!exitWith) {
        // Queued: a failure before the event loop runs still ends it once it starts.
        exitWith = [](int code) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                                      Qt::QueuedConnection);
        };
    }
    // Returns at the first suspension; an exception thrown by exitWith itself still ends in the
    // error sink.
    startDetached(runOrExit(std::move(startUp), std::move(exitWith)));
}

// startUp begins to run as soon as it is called, up to its first suspension, so the tags, the
// locale rule and the logger environment have to be in place before the last line.
void appMain(QQmlEngine &engine, QQuickWindow &window, AppServices &services)
{
    enableStartupLogTags();
    AppConfig config;
    config.appLocale = [] { return appLocale(); };
    installLoggerEnvironment();
    startOrExit(startUp(std::move(config), engine, window, services));
}

} // namespace vidora
