/*
 * Tests the overlays in two stages. The first uses the service alone: display times, the toast
 * queue, notifications, and dialogs or popups whose answer a coroutine awaits. The second draws
 * the layer in QML inside a real window, finds items by objectName and drives them with simulated
 * clicks and keys. There a test changes the service, turns the event loop until an item appears or
 * goes, and then checks both sides. Where the tap gate matters its clock is replaced, so its time
 * limits are tested without waiting.
 */
#include "event_loop.h"

#include "core/app_startup.h"
#include "core/overlay_service.h"
#include "core/tap_gate.h"
#include "localization/localization.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

struct TimeCase {
    int length;
    int base;
    const char *language;
    int expectedMs;
};

TEST(DisplayTime, GrowsPerCharacterBeyondTenAndIsCapped)
{
    // The first ten characters are covered by the base time. English adds 20 ms for each further
    // one: 40 characters give 2000 + 30 * 20 = 2600. Chinese adds 200 ms: 11 characters give 1000
    // + 200 = 1200, and 40 would give 8000 but stop at the cap of 5000. An empty text still gets
    // the base time.
    const TimeCase cases[] = {
        {10, 2000, "en", 2000}, {40, 2000, "en", 2600}, {40, 2000, "zh", 5000}, {200, 2000, "de", 5000},
        {11, 1000, "en", 1020}, {11, 1000, "zh", 1200}, {0, 1000, "fr", 1000},
    };
    for (const TimeCase &c : cases) {
        EXPECT_EQ(displayTime(QString(c.length, QLatin1Char('a')), c.base, QLatin1String(c.language)), c.expectedMs)
            << c.length << " chars, " << c.language;
    }
}

TEST(SaveProgressText, RoundsToWholePercentAndIsEmptyAtZero)
{
    EXPECT_EQ(saveProgressText(0.0), "");
    EXPECT_EQ(saveProgressText(std::numeric_limits<double>::quiet_NaN()), "");
    // Only zero itself and NaN give no text. A small positive value rounds down to 0 but is still
    // printed, and 0.996 rounds up to 100.
    EXPECT_EQ(saveProgressText(0.004), "0%");
    EXPECT_EQ(saveProgressText(0.5), "50%");
    EXPECT_EQ(saveProgressText(0.996), "100%");
    EXPECT_EQ(saveProgressText(1.0), "100%");
}

TEST(Overlay, ToastsAreShownOneAfterAnother)
{
    OverlayService overlay;
    overlay.setLanguageProvider([] { return QStringLiteral("en"); });
    QStringList seen;
    // Connected before the first toast, because that one is shown inside showToast() and its
    // signal would otherwise be missed.
    QObject::connect(&overlay, &OverlayService::toastChanged, [&] {
        const QString entry = (overlay.toastVisible() ? QStringLiteral("show ") : QStringLiteral("hide ")) +
                              overlay.toastText();
        // The signal may come without a visible change, so equal neighbours are folded and only
        // real transitions are counted. The text is still set when a toast is hidden, which lets
        // the "hide" entries name it.
        if (seen.isEmpty() || seen.last() != entry)
            seen << entry;
    });
    overlay.showToast("one");
    overlay.showToast("two");
    overlay.showToast("three");
    EXPECT_EQ(overlay.toastText(), "one");
    // The visible toast is not counted as pending: of three, one is showing and two wait.
    EXPECT_EQ(overlay.pendingToasts(), 2);

    // The toasts run for their real display times one after another, so this needs a long limit.
    // Three toasts give six entries, a show and a hide for each.
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 6; }, 10000));
    EXPECT_EQ(seen, (QStringList{"show one", "hide one", "show two", "hide two", "show three", "hide three"}));
}

TEST(Overlay, NotificationsAreIndependent)
{
    OverlayService overlay;
    overlay.showNotification(NotificationKind::success, "saved");
    overlay.showNotification(NotificationKind::failure, "failed");
    EXPECT_EQ(overlay.notifications()->texts(), (QStringList{"saved", "failed"}));
    // A back request leaves notifications alone.
    EXPECT_FALSE(overlay.handleBackRequest());
    EXPECT_EQ(overlay.notifications()->rowCount(), 2);
}

TEST(Overlay, DialogsAnswerByButtonOrTagAndHoldBackRequests)
{
    OverlayService overlay;
    std::optional<bool> answer;
    // A lambda coroutine reads its captures from the lambda object, not from its own frame. ask
    // therefore has to be a named variable that lives until the coroutine has finished; calling a
    // temporary would leave the captures dangling.
    auto ask = [&]() -> QCoro::Task<> { answer = co_await overlay.showConfirmDialog(true, "Delete?", "Sure?"); };
    // The task starts at once and runs up to its first wait, so the dialog is open on the next
    // line without turning the event loop.
    auto running = ask();
    ASSERT_TRUE(overlay.isOpen(DialogTags::confirm));

    EXPECT_TRUE(overlay.handleBackRequest()); // consumed, not closed
    EXPECT_TRUE(overlay.isOpen(DialogTags::confirm));
    overlay.closeDialog("not_open"); // nothing happens
    EXPECT_FALSE(answer.has_value());

    // A button answers one particular dialog by id, whereas closeDialog() goes by tag. The
    // confirmation is the only dialog open, so it is the top one.
    const int id = overlay.dialogs()->top()->id;
    overlay.finishDialog(id, true);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(overlay.isOpen(DialogTags::confirm));

    // Cleared so that the next wait cannot be satisfied by the first answer.
    answer.reset();
    auto second = ask();
    // Closing by tag gives no choice, but the waiting coroutine must still end. It gets false, the
    // same as a cancel.
    overlay.closeDialog(DialogTags::confirm);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    overlay.showLoading();
    // Unlike the confirmation, the loading overlay is closed by a back request. The next request
    // finds nothing open and returns false, which leaves it to the caller.
    EXPECT_TRUE(overlay.handleBackRequest());
    EXPECT_FALSE(overlay.loadingVisible());
    EXPECT_FALSE(overlay.handleBackRequest());
}

TEST(Overlay, PopupsCloseWithTheirRoute)
{
    Navigator navigator;
    OverlayService overlay;
    overlay.setNavigator(&navigator);
    // Registered before the popup opens, so that the overlay hears of the pop which has to close
    // it.
    navigator.addObserver(&overlay);
    navigator.mount("/home");
    navigator.push("/setting");

    // Two levels of "nothing": an empty optional means the popup is still open, an invalid
    // QVariant means it closed without a choice.
    std::optional<QVariant> chosen;
    auto pick = [&]() -> QCoro::Task<> {
        chosen = co_await overlay.showAttachedPopup(nullptr, QUrl("qrc:/none.qml"), "resolution_popup");
    };
    auto running = pick();
    ASSERT_TRUE(overlay.isOpen("resolution_popup"));
    navigator.pop();
    ASSERT_TRUE(spinUntil([&] { return chosen.has_value(); }));
    EXPECT_FALSE(chosen->isValid());
    EXPECT_FALSE(overlay.isOpen("resolution_popup"));
}

// The layer as drawn: QML on the offscreen platform.
class OverlayView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1080, 650);
        // Lets the engine find the Vidora module among the compiled-in resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vidora\nItem { anchors.fill: parent\n OverlayLayer { anchors.fill: parent } }",
                          QUrl("qrc:/test/OverlayHost.qml"));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        // This sets the visual parent only. The window does not own the item, so TearDown deletes
        // it, while the window and engine still exist. If creation failed, root is null and the
        // delete does nothing.
        root->setParentItem(window.contentItem());
        window.show();
    }
    void TearDown() override { delete root; }

    // Searches the visual tree: items made by a Repeater or Loader hang there, not
    // always among the QObject children.
    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        // Depth first, and the first match wins. A null result means the item does not exist at
        // present, which tests use to wait for a dialog to appear or go.
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) { return findItem(root, QLatin1String(name)); }
    void click(QQuickItem *item)
    {
        // The mouse event needs window coordinates, so the item's own centre is mapped to the
        // scene first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared first and so destroyed last: the window and the engine, with whatever QML they
    // hold, go before the services.
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;
};

TEST_F(OverlayView, ConfirmWithoutCancelHasOneFullWidthButton)
{
    services.localization().setEngine(&engine);
    // Sets the language explicitly, so the default button label checked below does not depend on
    // the machine.
    ASSERT_TRUE(services.localization().apply(QLocale(QLocale::English, QLocale::UnitedStates)));
    std::optional<bool> answer;
    auto ask = [&]() -> QCoro::Task<> {
        answer = co_await services.overlay().showConfirmDialog(false, "Please insert a device");
    };
    auto running = ask();
    QQuickItem *button = nullptr;
    // The assignment inside the predicate keeps the pointer from the round that found the button.
    ASSERT_TRUE(spinUntil([&] { return (button = find("confirmButton")) != nullptr; }));
    QQuickItem *box = find("confirmBox");
    ASSERT_NE(box, nullptr);
    // The cancel button still exists in the tree but is hidden, and the confirm button takes the
    // whole width of the box. The content line is hidden as well because the dialog was given a
    // title only.
    EXPECT_FALSE(find("cancelButton")->isVisible());
    EXPECT_DOUBLE_EQ(button->width(), box->width());
    EXPECT_FALSE(find("confirmContent")->isVisible());
    EXPECT_EQ(find("confirmButtonText")->property("text").toString(), "OK");

    // The same dialog in Chinese: the default confirm label follows the language.
    ASSERT_TRUE(services.localization().apply(QLocale(QLocale::Chinese, QLocale::China)));
    // The dialog is not reopened: the label of the open one must change in place.
    EXPECT_EQ(find("confirmButtonText")->property("text").toString(), QString::fromUtf8("确认"));

    click(button);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(find("confirmDialog"), nullptr);
}

// A page with keys of its own and a window shortcut beneath the layer: while a dialog
// is open no key reaches either; the dialog's buttons take Tab, Enter and Space, and
// Escape cancels when there is a cancel button. Afterwards the page has the keys again.
class OverlayKeys : public OverlayView
{
protected:
    // Replaces the base SetUp instead of extending it, since the host here needs a page and a
    // shortcut under the layer. It fills the same root, so the inherited TearDown still cleans up.
    void SetUp() override
    {
        services.tapGate().setClock([this] { return now += 1000; }); // no two presses within the gate
        window.resize(1080, 650);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The two counters sit on the root item, where the test can read them as properties. The
        // page counts keys that reach the focused item and the Shortcut counts its own three. The
        // layer is declared last, so it is drawn above both.
        component.setData("import QtQuick\nimport Vidora\nItem {\n id: host\n anchors.fill: parent\n"
                          " property int pageKeys: 0\n property int shortcuts: 0\n"
                          " Item { objectName: \"page\"; focus: true; anchors.fill: parent\n"
                          "   Keys.onPressed: function(event) { host.pageKeys++ } }\n"
                          " Shortcut { sequences: [\"Space\", \"R\", \"Esc\"]; onActivated: host.shortcuts++ }\n"
                          " OverlayLayer { anchors.fill: parent } }",
                          QUrl("qrc:/test/KeysHost.qml"));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        // Key focus is only given out in an active window, so without this wait the focus checks
        // would fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        page = find("page");
        page->forceActiveFocus();
        ASSERT_EQ(window.activeFocusItem(), page);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&window, key, modifiers); }
    int pageKeys() const { return root->property("pageKeys").toInt(); }
    int shortcuts() const { return root->property("shortcuts").toInt(); }
    // showCancel is copied into the coroutine, but answer is a reference and must live until the
    // dialog has been answered or closed.
    QCoro::Task<> ask(bool showCancel, std::optional<bool> &answer)
    {
        answer = co_await services.overlay().showConfirmDialog(showCancel, "Delete?", "Sure?");
    }

    qint64 now = 0;
    QQuickItem *page = nullptr;
};

TEST_F(OverlayKeys, TheConfirmationTakesTheKeysAndGivesThemBack)
{
    // A row without an answer expects the dialog to be still open after its keys; exactly those
    // rows name the button that must then have the focus.
    struct Case {
        const char *name;
        bool showCancel;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; // after the dialog opened
        const char *focusedAfter; // the button with the focus after the keys
        std::optional<bool> answer;
    };
    // With a cancel button the focus starts there and goes round: three Tabs lead to confirm,
    // cancel and confirm again. Without one, confirm is the only stop. R in the first row is a
    // window shortcut and Right would be counted by the page, so that row tests both ways through.
    const Case cases[] = {
        {"Escape cancels", true, {{Qt::Key_R, {}}, {Qt::Key_Right, {}}, {Qt::Key_Escape, {}}}, nullptr, false},
        {"Enter on the first focus cancels", true, {{Qt::Key_Return, {}}}, nullptr, false},
        {"Tab, then Space confirms", true, {{Qt::Key_Tab, {}}, {Qt::Key_Space, {}}}, nullptr, true},
        {"Tab twice comes back to cancel", true, {{Qt::Key_Tab, {}}, {Qt::Key_Backtab, Qt::ShiftModifier}},
         "cancelButton", std::nullopt},
        {"Tab stays in the dialog", true, {{Qt::Key_Tab, {}}, {Qt::Key_Tab, {}}, {Qt::Key_Tab, {}}}, "confirmButton",
         std::nullopt},
        {"no cancel: Escape does nothing", false, {{Qt::Key_Escape, {}}, {Qt::Key_Tab, {}}}, "confirmButton",
         std::nullopt},
        {"no cancel: Enter confirms", false, {{Qt::Key_Return, {}}}, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> answer;
        auto running = ask(c.showCancel, answer);
        ASSERT_TRUE(spinUntil([&] { return find("confirmDialog") != nullptr; }));
        // The item can exist before the focus has moved. Keys pressed too early would still go to
        // the page and be counted there.
        ASSERT_TRUE(spinUntil([&] { return window.activeFocusItem() != page; }));
        for (const auto &[key, modifiers] : c.keys)
            press(key, modifiers);
        // The result is ignored on purpose. Rows that expect no answer let the limit run out, and
        // the comparison below decides.
        spinUntil([&] { return answer.has_value(); }, 200);
        EXPECT_EQ(answer, c.answer);
        if (c.focusedAfter) {
            EXPECT_EQ(window.activeFocusItem(), find(c.focusedAfter));
            // Closes the dialog that the keys left open, so the next row starts clean. This sets
            // answer to a value, so it has to come after the comparison.
            services.overlay().closeDialog(DialogTags::confirm);
            ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        }
        EXPECT_EQ(pageKeys(), 0);
        EXPECT_EQ(shortcuts(), 0);
        ASSERT_TRUE(spinUntil([&] { return find("confirmDialog") == nullptr; }));
        // The page has the keys again.
        EXPECT_EQ(window.activeFocusItem(), page);
        // Right is not among the shortcuts, so it reaches the page and proves that the focus
        // really works again. The counter then goes back to zero for the next row.
        press(Qt::Key_Right);
        EXPECT_EQ(pageKeys(), 1);
        root->setProperty("pageKeys", 0);
    }
}

TEST_F(OverlayKeys, TheSavingAndLoadingOverlaysLetNoKeyThrough)
{
    services.overlay().showSaveProgress(0.5);
    ASSERT_TRUE(spinUntil([&] { return find("saveProgressDialog") != nullptr; }));
    // Mixes the shortcut keys with keys that only the page would count, and includes Escape, which
    // must not close this dialog.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_R, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Right, Qt::Key_Escape})
        press(key);
    EXPECT_EQ(pageKeys(), 0);
    EXPECT_EQ(shortcuts(), 0);
    // Neither a key nor a back request closes it; its tag does.
    EXPECT_TRUE(services.overlay().isOpen(DialogTags::saveProgress));
    services.overlay().closeDialog(DialogTags::saveProgress);
    EXPECT_EQ(window.activeFocusItem(), page);
    // The window shortcut takes Space before the page does, which is why pageKeys is still
    // expected to be 0 further down.
    press(Qt::Key_Space);
    EXPECT_EQ(shortcuts(), 1);

    // The loading overlay holds the keys too; Escape closes it, as a back request does.
    services.overlay().showLoading();
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    EXPECT_EQ(pageKeys(), 0);
    EXPECT_EQ(shortcuts(), 1);
    // Escape is also one of the window's shortcuts. The overlay has to use it up, so the shortcut
    // count stays at 1.
    press(Qt::Key_Escape);
    EXPECT_FALSE(services.overlay().loadingVisible());
    EXPECT_EQ(shortcuts(), 1);
    EXPECT_EQ(window.activeFocusItem(), page);
}

TEST_F(OverlayView, SaveProgressPrintsRoundedPercent)
{
    services.overlay().showSaveProgress(0.004);
    QQuickItem *text = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (text = find("saveProgressText")) != nullptr; }));
    EXPECT_EQ(text->property("text").toString(), "0%");
    // The open dialog is updated in place, so the text item found above stays the same through all
    // three values.
    services.overlay().setSaveProgress(0.996);
    EXPECT_EQ(text->property("text").toString(), "100%");
    services.overlay().setSaveProgress(0.0);
    EXPECT_EQ(text->property("text").toString(), "");
    services.overlay().closeDialog(DialogTags::saveProgress);
    EXPECT_TRUE(spinUntil([&] { return find("saveProgressDialog") == nullptr; }));
}

TEST_F(OverlayView, TwoTapsWithinHalfASecondActOnce)
{
    qint64 now = 10'000;
    // The gate reads this variable as its time, so the test moves time by adding to now.
    services.tapGate().setClock([&] { return now; });
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vidora\nRow {\n property int taps: 0\n"
                      " TapArea { objectName: \"first\"; width: 100; height: 100; onTapped: parent.taps++ }\n"
                      " TapArea { objectName: \"second\"; width: 100; height: 100; onTapped: parent.taps++ }\n}",
                      QUrl("qrc:/test/Taps.qml"));
    auto *row = qobject_cast<QQuickItem *>(component.create());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(window.contentItem());
    // Lifts the row above the overlay host in the same window, so that the clicks land on it.
    row->setZ(1000);
    auto *first = row->findChild<QQuickItem *>("first");
    auto *second = row->findChild<QQuickItem *>("second");

    click(first);
    // At 499 ms the tap is refused although it hits another area, because the areas share one
    // gate. At 500 ms the next one counts, so the refused tap did not start the wait again.
    now += 499;
    click(second);
    EXPECT_EQ(row->property("taps").toInt(), 1);
    now += 1;
    click(second);
    EXPECT_EQ(row->property("taps").toInt(), 2);
    // The window is only the visual parent, so the test has to delete the row itself.
    delete row;
}

// Keys are not taps: a key press neither waits for the tap gate nor closes it; only the
// same key again within 500 ms of its accepted press, or the key held down, is ignored.
TEST_F(OverlayView, KeysPassTheirOwnGate)
{
    qint64 now = 20'000;
    services.tapGate().setClock([&] { return now; });
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vidora\nRow {\n property int taps: 0\n"
                      " TapArea { objectName: \"keyed\"; width: 100; height: 100; onTapped: parent.taps++ }\n"
                      " TapArea { objectName: \"other\"; width: 100; height: 100; onTapped: parent.taps++ }\n}",
                      QUrl("qrc:/test/Keys.qml"));
    auto *row = qobject_cast<QQuickItem *>(component.create());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(window.contentItem());
    row->setZ(1000);
    window.requestActivate();
    auto *keyed = row->findChild<QQuickItem *>("keyed");
    auto *other = row->findChild<QQuickItem *>("other");
    // Keys go to the focused area and the clicks to the other one, so both kinds of input add to
    // the same count.
    keyed->forceActiveFocus();
    ASSERT_TRUE(keyed->hasActiveFocus());
    // Sends a press and a release by hand, because keyClick() has no way to mark the event as a
    // repeat from a held key.
    const auto key = [&](Qt::Key k, bool autoRepeat = false) {
        QTest::simulateEvent(&window, true, k, Qt::NoModifier, QString(), autoRepeat);
        QTest::simulateEvent(&window, false, k, Qt::NoModifier, QString(), autoRepeat);
    };
    // advanceMs is added before the step acts, and taps is the running total after it. Counted
    // from the start, the first Space is accepted at 100 and refused at 200, and Return passes at
    // 300 as a different key. The tap at 400 is refused, but the one at 500 passes although keys
    // were accepted in between. The held Return at 600 does not count, nor does it delay the one
    // at 800, which is 500 after the accepted press.
    const struct {
        const char *what;
        int advanceMs;
        std::function<void()> act;
        int taps;
    } steps[] = {
        {"a tap", 0, [&] { click(other); }, 1},
        {"Space just after the tap", 100, [&] { key(Qt::Key_Space); }, 2},
        {"Space again within 500 ms", 100, [&] { key(Qt::Key_Space); }, 2},
        {"Return just after Space", 100, [&] { key(Qt::Key_Return); }, 3},
        {"a tap within 500 ms of the first tap", 100, [&] { click(other); }, 3},
        {"a tap 500 ms after the first tap", 100, [&] { click(other); }, 4},
        {"Return held down", 100, [&] { key(Qt::Key_Return, true); }, 4},
        {"Return again 500 ms after its press", 200, [&] { key(Qt::Key_Return); }, 5},
    };
    for (const auto &step : steps) {
        now += step.advanceMs;
        step.act();
        EXPECT_EQ(row->property("taps").toInt(), step.taps) << step.what;
    }
    delete row;
}

TEST_F(OverlayView, TitleBarBackButtonSharesTheTapGate)
{
    qint64 now = 50'000;
    services.tapGate().setClock([&] { return now; });
    // Three routes leave room for two pops. When the last click changes nothing, it is therefore
    // the gate that refused it and not the bottom of the stack.
    services.navigator().mount(QStringLiteral("/home"));
    services.navigator().push(QStringLiteral("/setting"));
    services.navigator().push(QStringLiteral("/album"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vidora\nColumn {\n width: 1080\n"
                      " TapArea { objectName: \"other\"; width: 100; height: 100 }\n"
                      " TitleBar { width: 1080; title: \"Album\" }\n}",
                      QUrl("qrc:/test/Bar.qml"));
    auto *column = qobject_cast<QQuickItem *>(component.create());
    ASSERT_NE(column, nullptr) << component.errorString().toStdString();
    column->setParentItem(window.contentItem());
    column->setZ(1000);
    auto *other = column->findChild<QQuickItem *>("other");
    auto *back = column->findChild<QQuickItem *>("backButton");
    ASSERT_NE(back, nullptr);

    // A tap elsewhere closes the gate: the back button waits out the 500 ms too.
    click(other);
    // Counted from the first tap, the back button is refused at 300 and accepted at 500. That
    // accepted click closes the gate again, so the one at 600 is refused.
    now += 300;
    click(back);
    EXPECT_EQ(services.navigator().routes().size(), 3);
    now += 200;
    click(back);
    EXPECT_EQ(services.navigator().routes().size(), 2);
    now += 100;
    click(back);
    EXPECT_EQ(services.navigator().routes().size(), 2);
    delete column;
}

} // namespace
