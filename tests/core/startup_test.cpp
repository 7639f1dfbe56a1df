#include "event_loop.h"

#include "core/app_shell.h"
#include "core/app_startup.h"
#include "core/app_zone.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/theme.h"
#include "channel/binary_messenger.h"
#include "devices/device_services.h"
#include "localization/app_locale.h"
#include "localization/localization.h"
#include "logging/app_log.h"
#include "platform/preference_store.h"
#include "platform/window_manager.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::spinUntil;

namespace {

// Runs a task to completion on the event loop; rethrows what escaped it.
void runTask(QCoro::Task<> task)
{
    bool done = false;
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<> t, bool &finished, std::exception_ptr &err) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            err = std::current_exception();
        }
        finished = true;
    };
    auto running = wrapper(std::move(task), done, error);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    if (error)
        std::rethrow_exception(error);
}

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home page reaches the device services; here no USB plug-in answers them.
        DeviceServices::setInstance(&devices);
        ASSERT_TRUE(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        // The device manager prepares its capture folder under the data directory.
        qputenv("XDG_DATA_HOME", (configHome.path() + "/data").toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome.path());
        Preferences::resetForTests();
    }
    void TearDown() override
    {
        // Let the device manager's first query hear that no USB plug-in answers here,
        // so it ends while the manager still exists.
        spinUntil([] { return false; }, 100);
        DeviceServices::setInstance(nullptr);
        Preferences::resetForTests();
        resetFrameworkLogRoutingForTests();
    }

    QTemporaryDir configHome;
    channel::MessengerPair messengers;
    DeviceServices devices{messengers.applicationEnd(), [] { return static_cast<WindowManager *>(nullptr); }};
};

TEST_F(StartupTest, FirstStartEnablesDeviceInformationAndRoutesTheFrameworkLog)
{
    AppServices services;
    ASSERT_FALSE(QSettings().contains("Log.DeviceInfoEnable"));
    runTask(initServices(AppConfig{}, services));

    QSettings stored;
    EXPECT_EQ(stored.value("Log.DeviceInfoEnable").toString(), "true");
    EXPECT_TRUE(frameworkLogRouted());
    ASSERT_NE(Preferences::current(), nullptr);
    EXPECT_TRUE(Preferences::current()->boolValue(PreferenceKeys::deviceInfoEnable));
}

TEST_F(StartupTest, WindowOpensAtItsSizeCentredWithAMinimum)
{
    QQuickWindow window;
    window.setWindowState(Qt::WindowMaximized);
    WindowManager manager(&window);
    runTask(setupWindow(manager));

    EXPECT_EQ(window.size(), QSize(1080, 650));
    EXPECT_EQ(window.minimumSize(), QSize(820, 540));
    EXPECT_EQ(window.windowStates(), Qt::WindowNoState);
    EXPECT_TRUE(window.isVisible());
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.topLeft(), WindowManager::centredPosition(window.screen()->availableGeometry(), frame.size()));
}

TEST(WindowPlacement, CentresAndKeepsTheTitleBarOnScreen)
{
    EXPECT_EQ(WindowManager::centredPosition(QRect(0, 0, 1920, 1080), QSize(1080, 650)), QPoint(420, 215));
    EXPECT_EQ(WindowManager::centredPosition(QRect(1920, 25, 1440, 875), QSize(1080, 650)), QPoint(2100, 137));
    EXPECT_EQ(WindowManager::centredPosition(QRect(0, 0, 800, 600), QSize(1080, 650)), QPoint(0, 0));
}

TEST(WindowManagerClose, ARefusedCloseReachesTheCallerSoItCanDestroy)
{
    QQuickWindow window;
    window.show();
    WindowManager manager(&window);
    struct RefuseClose : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::Close)
                return false;
            event->ignore();
            return true;
        }
    } refuse;
    window.installEventFilter(&refuse);
    EXPECT_THROW(manager.close(), std::runtime_error);
    EXPECT_TRUE(window.isVisible());

    window.removeEventFilter(&refuse);
    EXPECT_NO_THROW(manager.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StartupTest, MainWindowKeepsTheWholeFontFallbackList)
{
    AppServices services;
    const QFont applicationFont = QGuiApplication::font();
    services.theme().applyApplicationFont();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/Main.qml")));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    const QFont font = window->property("font").value<QFont>();
    ASSERT_GT(services.theme().fontFamilies().size(), 1);
    EXPECT_EQ(font.families(), services.theme().fontFamilies());
    QGuiApplication::setFont(applicationFont);
}

TEST_F(StartupTest, LandingGivesWayToHomeAlone)
{
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1080, 650);

    std::vector<RouteChangeEvent> events;
    QObject::connect(&services.routeChanges(), &RouteChangeObserver::routeChanged,
                     [&](const RouteChangeEvent &e) { events.push_back(e); });
    mountRoot(engine, window, services);
    EXPECT_EQ(services.navigator().routes(), QStringList{"/landing"});

    auto *view = window.contentItem()->findChild<QQuickItem *>("navigatorView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("depth").toInt(), 1);

    ASSERT_TRUE(spinUntil([&] { return services.navigator().currentRoute() == "/home"; }));
    EXPECT_EQ(services.navigator().routes(), QStringList{"/home"});
    EXPECT_EQ(view->property("depth").toInt(), 1);
    auto *page = view->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("routeName").toString(), "/home");
    EXPECT_EQ(events, (std::vector<RouteChangeEvent>{
                          {"/landing", "", RouteChangeType::push},
                          {"/home", "/landing", RouteChangeType::push},
                          {"/landing", "", RouteChangeType::replace},
                      }));

    // Going back from "/home" does not return to "/landing".
    services.shell().back();
    EXPECT_EQ(services.navigator().routes(), QStringList{"/home"});
}

TEST_F(StartupTest, HomeSpeaksTheStoredLanguage)
{
    const std::pair<const char *, const char *> cases[] = {
        {"zh", "暂无设备"}, {"en", "No device"}, {"ja", "デバイスが接続されていません"}, {"de", "Kein Gerät"},
        {"it", "Nessun dispositivo"}, {"fr", "Aucun appareil"}, {"es", "Sin dispositivo"},
    };
    for (const auto &[language, noDevice] : cases) {
        QSettings().setValue("SpKeys.app_language", language);
        AppConfig config;
        config.appLocale = [] { return appLocale(); };
        setAppConfig(config);

        AppServices services;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQuickWindow window;
        window.resize(1080, 650);
        mountRoot(engine, window, services);
        ASSERT_TRUE(spinUntil([&] { return services.navigator().currentRoute() == "/home"; }));

        auto *view = window.contentItem()->findChild<QQuickItem *>("navigatorView");
        auto *home = view->property("currentItem").value<QQuickItem *>();
        ASSERT_NE(home, nullptr);
        auto *status = home->findChild<QQuickItem *>("homeDeviceName");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->property("text").toString(), QString::fromUtf8(noDevice)) << language;
        EXPECT_EQ(services.localization().languageCode(), QLatin1String(language));
    }
    setAppConfig(AppConfig{});
}

TEST(AppZone, ErrorsEscapingAStartedTaskReachTheSinkAndStopThere)
{
    std::vector<std::string> caught;
    setErrorSink([&](const std::string &what) { caught.push_back(what); });

    startDetached([]() -> QCoro::Task<> {
        throw std::runtime_error("at once");
        co_return;
    }());
    startDetached([]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("after a wait");
    }());
    EXPECT_EQ(caught, std::vector<std::string>{"at once"});
    ASSERT_TRUE(spinUntil([&] { return caught.size() == 2; }));
    EXPECT_EQ(caught[1], "after a wait");
    setErrorSink({});
}

} // namespace
