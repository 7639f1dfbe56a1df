// The settings screen as drawn on the offscreen platform, at the window's minimum size,
// with no USB device: both value boxes read "--", take no taps, and the preview box is
// an empty grey box beside the left column.
#include "event_loop.h"
#include "quick_items.h"

#include "channel/binary_messenger.h"
#include "core/app_startup.h"
#include "core/design_canvas.h"
#include "core/navigator.h"
#include "core/tap_gate.h"
#include "devices/device_services.h"
#include "localization/localization.h"
#include "platform/window_manager.h"

#include <QColor>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Creates QML pages from the resources of the imported plug-in and checks them through item
// properties, geometry, keyboard focus and the navigator's routes. SetUp prepares the services,
// language and sizes before it creates the page, then shows it in a window. The tests look items
// up by object name from the page root. TearDown removes the page while the engine and services
// still exist.
Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::spinUntil;
using vidora::test::findItem;
using vidora::test::sceneRect;

namespace {

class SettingPageView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        // The device manager prepares its capture folder under the data directory.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        // No USB plug-in answers here: the device list stays empty.
        DeviceServices::setInstance(&devices);
        services.localization().setEngine(&engine);
        // Pins the language, so that expected texts such as "Camera Setting: --" and "Back" do not
        // follow the machine's locale.
        ASSERT_TRUE(services.localization().apply(QLocale(QLocale::English, QLocale::UnitedStates)));
        services.canvas().setWindowWidth(820);
        services.canvas().setWindowHeight(540);
        window.resize(820, 540);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/SettingPage.qml")));
        page = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(page, nullptr) << component.errorString().toStdString();
        // This sets only the visual parent: it neither sizes the page nor makes the window its
        // owner, hence the setSize below and the delete in TearDown.
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(820, 540));
        window.show();
        // The condition never holds, so the event loop runs for the full 50 ms and the shown
        // window can process its pending events.
        spinUntil([] { return false; }, 50);
    }
    void TearDown() override
    {
        // The page goes first, then the loop handles what its removal left queued, and only then
        // is the shared instance cleared, because devices is destroyed with the fixture. After a
        // failed SetUp the page may be null, which delete accepts.
        delete page;
        spinUntil([] { return false; }, 100);
        DeviceServices::setInstance(nullptr);
    }
    // Searches hidden items too, so null means that no item of that name exists at all.
    QQuickItem *find(const char *name) { return findItem(page, QLatin1String(name)); }

    QTemporaryDir dataHome;
    channel::MessengerPair messengers;
    // Built from the messenger pair, which must therefore be declared above it, as members are
    // created in declaration order. The callback answers that there is no window manager.
    DeviceServices devices{messengers.applicationEnd(), [] { return static_cast<WindowManager *>(nullptr); }};
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *page = nullptr;
};

TEST_F(SettingPageView, WithoutACameraTheRowsReadDashesAndThePreviewIsAGreyBox)
{
    QQuickItem *camera = find("cameraValue");
    QQuickItem *record = find("recordValue");
    QQuickItem *preview = find("previewBox");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(preview, nullptr);

    EXPECT_EQ(find("cameraValueText")->property("text").toString(), "--");
    EXPECT_EQ(find("recordValueText")->property("text").toString(), "--");
    EXPECT_FALSE(camera->property("enabledTap").toBool());
    EXPECT_FALSE(record->property("enabledTap").toBool());
    EXPECT_EQ(camera->property("accessibleName").toString(), "Camera Setting: --");
    EXPECT_EQ(find("settingPreview"), nullptr);
    const QColor grey = preview->property("color").value<QColor>();
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_EQ(find("versionText")->property("text").toString(), "1.0.0(15)");

    // At the window's minimum size the preview keeps 4:3 inside the window, and the
    // value boxes stay left of it.
    const QRectF box = sceneRect(preview);
    // The tolerance is narrow: 400 by 302 gives 1.325 and passes, 400 by 303 gives 1.320 and
    // fails.
    EXPECT_NEAR(box.width() / box.height(), 4.0 / 3.0, 0.01);
    EXPECT_LE(box.right(), 820.0);
    EXPECT_LE(box.bottom(), 540.0);
    for (QQuickItem *value : {camera, record}) {
        const QRectF r = sceneRect(value);
        EXPECT_GT(r.width(), 0.0);
        EXPECT_LE(r.right(), box.left()) << value->objectName().toStdString();
        EXPECT_GE(r.left(), 0.0);
    }

    // No text below the readable floor in the smallest window.
    std::vector<QQuickItem *> items{page};
    int texts = 0;
    while (!items.empty()) {
        QQuickItem *item = items.back();
        items.pop_back();
        // Children are pushed before the item itself is filtered, so texts inside non-text items
        // are reached too.
        for (QQuickItem *child : item->childItems())
            items.push_back(child);
        if (!item->inherits("QQuickText") || !item->isVisible())
            continue;
        ++texts;
        EXPECT_GE(item->property("font").value<QFont>().pixelSize(), DesignCanvas::kMinTextSize)
            << item->property("text").toString().toStdString();
    }
    // Keeps the loop from passing without having measured anything.
    EXPECT_GT(texts, 5);
}

TEST_F(SettingPageView, TabReachesBackAndBothValueBoxesAndEnterGoesBack)
{
    // The tap gate reads its time from this variable, which stays at 10000, so the outcome does
    // not depend on how fast the test runs.
    qint64 now = 10'000;
    services.tapGate().setClock([&] { return now; });
    services.navigator().mount(QStringLiteral("/home"));
    services.navigator().push(QStringLiteral("/setting"));
    QQuickItem *back = find("backButton");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->property("accessibleName").toString(), "Back");

    window.requestActivate();
    page->forceActiveFocus();
    std::vector<QQuickItem *> reached;
    // Three presses for three targets: a single stop on anything else leaves one target out and
    // fails the check below. The order of the stops is not checked.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        reached.push_back(window.activeFocusItem());
    }
    for (const char *name : {"backButton", "cameraValue", "recordValue"})
        EXPECT_NE(std::find(reached.begin(), reached.end(), find(name)), reached.end()) << name;

    back->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(services.navigator().routes(), QStringList{"/home"});
}

TEST_F(SettingPageView, TheHomePreviewStopsWhileTheSettingsScreenIsOnTop)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/HomePage.qml")));
    std::unique_ptr<QObject> home(component.create());
    ASSERT_NE(home, nullptr) << component.errorString().toStdString();
    // The route-change broadcast, as the start-up registers it.
    services.navigator().addObserver(&services.routeChanges());
    // Mounting comes after the observer is added, so that this first route change is broadcast as
    // well.
    services.navigator().mount(QStringLiteral("/home"));
    EXPECT_TRUE(home->property("previewShown").toBool());
    services.navigator().push(QStringLiteral("/setting"));
    EXPECT_FALSE(home->property("previewShown").toBool());
    services.navigator().pop();
    EXPECT_TRUE(home->property("previewShown").toBool());
}

} // namespace
