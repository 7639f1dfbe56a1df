#pragma once

#include "app_config.h"

#include "platform/display_sleep_lock.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace vidora {

class AppShell;
class DesignCanvas;
class Localization;
class Navigator;
class OverlayService;
class TapGate;
class RouteChangeObserver;
class Theme;
class WindowManager;

// The application's services, created by the composition root before the QML
// module is loaded and living until the process ends.
class AppServices
{
public:
    explicit AppServices(std::unique_ptr<DisplaySleepLock> sleepLock = {});
    ~AppServices();

    Navigator &navigator() { return *navigator_; }
    RouteChangeObserver &routeChanges() { return *routeChanges_; }
    AppShell &shell() { return *shell_; }
    DesignCanvas &canvas() { return *canvas_; }
    Theme &theme() { return *theme_; }
    OverlayService &overlay() { return *overlay_; }
    TapGate &tapGate() { return *tapGate_; }
    Localization &localization() { return *localization_; }
    DisplaySleepLock *sleepLock() { return sleepLock_.get(); }
    WindowManager *windowManager() { return windowManager_.get(); }
    void setWindowManager(std::unique_ptr<WindowManager> manager);

private:
    std::unique_ptr<Navigator> navigator_;
    std::unique_ptr<RouteChangeObserver> routeChanges_;
    std::unique_ptr<AppShell> shell_;
    std::unique_ptr<DesignCanvas> canvas_;
    std::unique_ptr<Theme> theme_;
    std::unique_ptr<OverlayService> overlay_;
    std::unique_ptr<TapGate> tapGate_;
    std::unique_ptr<Localization> localization_;
    std::unique_ptr<DisplaySleepLock> sleepLock_;
    std::unique_ptr<WindowManager> windowManager_;
};

// The tags every start enables in the log tag filter.
void enableStartupLogTags();

// The logger's environment: documents directory, preferences and package information.
void installLoggerEnvironment();

// Start-up steps; each throws on failure and the sequence ends there.
QCoro::Task<> initServices(AppConfig config, AppServices &services);
QCoro::Task<> setupWindow(WindowManager &windowManager);
// Creates the root of the user interface in `window` and mounts "/landing".
void mountRoot(QQmlEngine &engine, QQuickWindow &window, AppServices &services);

// The entry function of the application logic: log tags, AppConfig, then the start-up
// sequence (see startOrExit).
// Runs the start-up. A step that fails is logged (and printed on standard error) and
// ends the application with status 1 once its event loop runs: a start-up that cannot
// finish never leaves a process without a window. `exitWith` replaces that ending in tests.
void startOrExit(QCoro::Task<> startUp, std::function<void(int)> exitWith = {});

void appMain(QQmlEngine &engine, QQuickWindow &window, AppServices &services);

} // namespace vidora
