// The selection pop-ups: the resolution texts, the placement table, the row models
// (native-aspect narrowing, the delayed re-read, the current row, the device query)
// and the record pop-up as drawn.
#include "event_loop.h"
#include "one_camera_devices.h"

#include "core/app_startup.h"
#include "core/design_canvas.h"
#include "core/overlay_service.h"
#include "core/tap_gate.h"
#include "localization/localization.h"
#include "settings/resolution_text.h"
#include "settings/selection_pops.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace vidora;
using vidora::test::spinUntil;

namespace {

struct TextCase {
    int width;
    int height;
    const char *formatted;
    const char *aspect;
};

TEST(ResolutionText, FormatsSizeAndAspect)
{
    const TextCase cases[] = {
        {1280, 720, "0.9MP 16:9 (1280*720)", "16:9"},
        {1024, 768, "0.8MP 4:3 (1024*768)", "4:3"},
        {1080, 1080, "1.2MP 1:1 (1080*1080)", "1:1"},
        {1440, 1080, "1.6MP 4:3 (1440*1080)", "4:3"},
        {2560, 1080, "2.8MP 64:27 (2560*1080)", "2.37:1"},
        {1000, 600, "0.6MP 5:3 (1000*600)", "1.67:1"},
        {0, 0, "--", ""},
        {1920, 0, "--", ""},
        {0, 1080, "--", ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(formatResolution(c.width, c.height), QString::fromLatin1(c.formatted));
        EXPECT_EQ(aspectLabel(c.width, c.height), QString::fromLatin1(c.aspect));
    }
}

struct PlacementCase {
    SelectionPop kind;
    QRectF anchor;
    qreal scale;
    QPointF expected;
};

TEST(SelectionPopPlacement, FollowsTheAnchorPerPopup)
{
    const QRectF box(1000, 300, 600, 80); // right 1600, bottom 380
    const PlacementCase cases[] = {
        {SelectionPop::device, box, 1.0, {835, 386}},
        {SelectionPop::device, box, 0.5, {897.5, 383}},
        {SelectionPop::device, {}, 1.0, {835, 6}},
        {SelectionPop::record, box, 1.0, {1156, 318}},
        {SelectionPop::record, box, 0.5, {1378, 349}},
        {SelectionPop::record, {}, 1.0, {-444, -62}},
        {SelectionPop::resolution, box, 1.0, {1080, 318}},
        {SelectionPop::resolution, box, 0.5, {1340, 349}},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " scale " << c.scale);
        const QPointF at = selectionPopPosition(c.kind, c.anchor, 1920, c.scale);
        EXPECT_DOUBLE_EQ(at.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(at.y(), c.expected.y());
    }
    EXPECT_EQ(selectionPopWidth(SelectionPop::device), 250);
    EXPECT_EQ(selectionPopWidth(SelectionPop::record), 442);
    EXPECT_EQ(selectionPopWidth(SelectionPop::resolution), 520);
}

std::vector<int> values(const SelectionListModel &model)
{
    std::vector<int> out;
    for (const auto &entry : model.entries())
        out.push_back(entry.value.toInt());
    return out;
}

std::vector<int> currentRows(const SelectionListModel &model)
{
    std::vector<int> out;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), SelectionListModel::CurrentRole).toBool())
            out.push_back(row);
    }
    return out;
}

std::vector<int> records(std::initializer_list<RecordResolution> list)
{
    std::vector<int> out;
    for (RecordResolution r : list)
        out.push_back(int(r));
    return out;
}

struct NativeCase {
    const char *name;
    QSize native;
    std::vector<int> expected;
};

class RecordEntries : public ::testing::TestWithParam<NativeCase>
{
};

TEST_P(RecordEntries, KeepTheNativeAspect)
{
    CameraSession session;
    session.setNativeSize(GetParam().native.width(), GetParam().native.height());
    RecordSelectionModel model;
    model.setCameraSession(&session);
    model.load();
    EXPECT_EQ(values(model), GetParam().expected);
    EXPECT_TRUE(currentRows(model).empty()); // no current record given
}

INSTANTIATE_TEST_SUITE_P(
    Natives, RecordEntries,
    ::testing::Values(
        NativeCase{"Wide", {1920, 1080}, records({RecordResolution::p640, RecordResolution::p960, RecordResolution::p720})},
        NativeCase{"FourThree", {640, 480},
                   records({RecordResolution::p640x480, RecordResolution::p800x600, RecordResolution::p1024x768})},
        NativeCase{"Square", {1080, 1080},
                   records({RecordResolution::square640, RecordResolution::square720, RecordResolution::square1080})},
        NativeCase{"NoMatch", {2560, 1080}, {}}),
    [](const ::testing::TestParamInfo<NativeCase> &param) { return std::string(param.param.name); });

TEST(RecordSelection, UnknownSizeListsAllThenNarrowsAfterTheDelay)
{
    CameraSession session;
    RecordSelectionModel model;
    model.setCameraSession(&session);
    model.setRereadDelayMs(50);
    model.setCurrent(int(RecordResolution::p960));
    model.load();
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.data(model.index(2), SelectionListModel::TextRole).toString(), "1280P 16:9 30fps");
    EXPECT_EQ(currentRows(model), std::vector<int>{1});

    session.setNativeSize(1280, 720);
    EXPECT_EQ(model.rowCount(), 9); // nothing changes before the re-read
    ASSERT_TRUE(spinUntil([&] { return model.rowCount() == 3; }));
    EXPECT_EQ(values(model), records({RecordResolution::p640, RecordResolution::p960, RecordResolution::p720}));
    EXPECT_EQ(currentRows(model), std::vector<int>{1});

    // A later change of the current value moves the mark.
    model.setCurrent(int(RecordResolution::p720));
    EXPECT_EQ(currentRows(model), std::vector<int>{2});
}

TEST(RecordSelection, AKnownSizeIsNotReadAgain)
{
    CameraSession session;
    session.setNativeSize(1920, 1080);
    RecordSelectionModel model;
    model.setCameraSession(&session);
    model.setRereadDelayMs(20);
    model.load();
    session.setNativeSize(640, 480);
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(values(model), records({RecordResolution::p640, RecordResolution::p960, RecordResolution::p720}));
}

// The models over the device layer with one USB camera ("7531-257", "Camera 1").
class DeviceLayerPops : public ::testing::Test, protected test::OneCameraDevices
{
protected:
    ~DeviceLayerPops() override { spinUntil([] { return false; }, 100); }

    DeviceController &selectCamera()
    {
        manager.onInit();
        EXPECT_TRUE(spinUntil([&] { return !manager.currentCameraId().isEmpty(); }));
        return manager.controllerFor(QStringLiteral("7531-257"));
    }
};

TEST_F(DeviceLayerPops, ResolutionsFollowTheControllerAndAreRecomputedOnce)
{
    DeviceController &controller = selectCamera();
    session().setNativeSize(0, 0);
    ResolutionSelectionModel model;
    model.setCameraSession(&session());
    model.setRecomputeDelayMs(50);
    model.setCurrent(int(CameraResolution::fullHD));
    model.setDeviceController(&controller);
    model.load();
    // Frame size unknown: every sized resolution (max is never a row).
    EXPECT_EQ(model.rowCount(), 8);

    session().setNativeSize(1920, 1080);
    ASSERT_TRUE(spinUntil([&] { return model.rowCount() < 8; }));
    std::vector<int> expected;
    for (CameraResolution r : controller.supportedResolutions())
        expected.push_back(int(r));
    EXPECT_EQ(values(model), expected);
    ASSERT_FALSE(expected.empty());
    for (const auto &entry : model.entries())
        EXPECT_EQ(entry.aspect, "16:9");
    const auto fullHd = std::find(expected.begin(), expected.end(), int(CameraResolution::fullHD));
    ASSERT_NE(fullHd, expected.end());
    const int row = int(fullHd - expected.begin());
    EXPECT_EQ(currentRows(model), std::vector<int>{row});
    EXPECT_EQ(model.entries()[size_t(row)].text, "2.1MP 16:9 (1920*1080)");
}

TEST_F(DeviceLayerPops, ResolutionsWithoutControllerOrWithMaxCurrent)
{
    DeviceController &controller = selectCamera();
    session().setNativeSize(1920, 1080);
    ResolutionSelectionModel model;
    model.setCameraSession(&session());
    model.load();
    EXPECT_EQ(model.rowCount(), 0);

    ResolutionSelectionModel withController;
    withController.setCameraSession(&session());
    withController.setDeviceController(&controller);
    withController.setCurrent(int(CameraResolution::max));
    withController.load();
    EXPECT_GT(withController.rowCount(), 0);
    EXPECT_TRUE(currentRows(withController).empty());
}

TEST_F(DeviceLayerPops, DevicesAreEmptyUntilTheQueryAnswers)
{
    struct Case {
        const char *selected;
        std::vector<int> marked;
    };
    for (const Case &c : {Case{"", {}}, Case{"7531-257", {0}}, Case{"other", {}}}) {
        SCOPED_TRACE(c.selected);
        DeviceSelectionModel model;
        model.setDeviceService(&service);
        model.setSelectedDeviceId(QString::fromLatin1(c.selected));
        model.load();
        EXPECT_EQ(model.rowCount(), 0);
        ASSERT_TRUE(spinUntil([&] { return model.rowCount() == 1; }));
        EXPECT_EQ(model.entries()[0].value.toString(), "7531-257");
        EXPECT_EQ(model.entries()[0].text, "Camera 1");
        EXPECT_EQ(currentRows(model), c.marked);
    }
}

// Two units of one model: the rows (and the selected device's port) tell them apart by
// the port they are plugged into; a camera with a name of its own reads just its name.
TEST_F(DeviceLayerPops, SameNamedDevicesCarryTheirPort)
{
    Localization localization;
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("en"))));
    const auto record = [](const char *id, const char *name, int64_t location) {
        return channel::StringMap{{"deviceId", id},     {"vendorId", 7531},          {"productId", 257},
                                  {"productName", name}, {"deviceType", "camera"}, {"locationId", location}};
    };
    inserted = {record("7531-257-A", "Desk Cam", 0x01200000), record("7531-257-B", "Desk Cam", 0x01130000),
                record("7531-257-C", "Other Cam", 0x01300000)};
    DeviceSelectionModel model;
    model.setDeviceService(&service);
    model.load();
    ASSERT_TRUE(spinUntil([&] { return model.rowCount() == 3; }));
    std::vector<QString> texts;
    for (const auto &entry : model.entries())
        texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<QString>{"Desk Cam (USB port 2)", "Desk Cam (USB port 3)", "Other Cam"}));

    manager.onInit();
    ASSERT_TRUE(spinUntil([&] { return manager.selectedDeviceId() == "7531-257-A"; }));
    EXPECT_EQ(manager.selectedDevicePort(), "2");
}

TEST_F(DeviceLayerPops, ADeviceQueryAnsweringNothingLeavesTheListEmpty)
{
    native.setMethodCallHandler([](const channel::MethodCall &, channel::MethodResult result) {
        result.success(channel::Value());
    });
    DeviceSelectionModel model;
    model.setDeviceService(&service);
    bool reset = false;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { reset = true; });
    model.load();
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(reset);
    EXPECT_EQ(model.rowCount(), 0);
}

// The record pop-up drawn by the overlay layer on the offscreen platform.
class RecordPopView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1080, 650);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vidora\nItem { width: 1080; height: 650\n"
                          " Item { objectName: \"valueBox\"; x: 500; y: 300; width: 400; height: 80 }\n"
                          " OverlayLayer { anchors.fill: parent }\n"
                          // As in the application's root: Escape is the common back action.
                          " Shortcut { sequence: \"Esc\"; onActivated: AppShell.back() } }",
                          QUrl("qrc:/test/PopHost.qml"));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
    }
    void TearDown() override { delete root; }

    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(QQuickItem *under, const QString &name) { return findItem(under, name); }
    QQuickItem *find(const QString &name) { return findItem(root, name); }
    // Opens a pop-up against the value box and answers its view (null when it did not
    // appear); `chosen` receives the pop-up's answer.
    QQuickItem *open(const QString &file, const QString &objectName, const QVariantMap &properties,
                     std::optional<QVariant> &chosen)
    {
        QQuickItem *anchor = find(QStringLiteral("valueBox"));
        const QUrl view(QStringLiteral("qrc:/Vidora/") + file + QStringLiteral(".qml"));
        auto show = [](OverlayService &overlay, QQuickItem *on, QUrl url, QString tag, QVariantMap props,
                       std::optional<QVariant> &out) -> QCoro::Task<> {
            out = co_await overlay.showAttachedPopup(on, url, tag, props);
        };
        running.push_back(show(services.overlay(), anchor, view, file, properties, chosen));
        QQuickItem *pop = nullptr;
        spinUntil([&] { return (pop = find(objectName)) != nullptr; });
        return pop;
    }

    std::vector<QCoro::Task<>> running;

    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;
};

TEST_F(RecordPopView, ShowsRowsMarksTheCurrentAndAnswersTheTappedValue)
{
    std::optional<QVariant> chosen;
    QQuickItem *pop = open(QStringLiteral("RecordSelectionPop"), QStringLiteral("recordSelectionPop"),
                           {{QStringLiteral("current"), int(RecordResolution::p960)}}, chosen);
    ASSERT_NE(pop, nullptr);

    // No camera session in this process: the size is unknown and all nine are listed.
    for (int row = 0; row < 9; ++row) {
        SCOPED_TRACE(row);
        QQuickItem *item = find(pop, QStringLiteral("selectionRow%1").arg(row));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(find(item, QStringLiteral("currentMarker"))->isVisible(), row == 1);
        EXPECT_EQ(item->property("accessibleName").toString(),
                  recordResolutionLabel(RecordResolution(row)));
        EXPECT_EQ(find(item, QStringLiteral("rowText"))->property("text").toString(),
                  recordResolutionLabel(RecordResolution(row)));
    }
    EXPECT_EQ(find(pop, QStringLiteral("selectionRow9")), nullptr);

    // Placed over the value box: right edge 444 design units left of the box's right.
    const qreal scale = services.canvas().scale();
    const QPointF at = pop->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(at.x(), std::max(0.0, 900 - 444 * scale), 0.5);
    EXPECT_NEAR(at.y(), std::clamp(380 - 62 * scale, 0.0, 650 - pop->height()), 0.5);
    EXPECT_NEAR(pop->width(), 442 * scale, 0.5);

    QQuickItem *target = find(pop, QStringLiteral("selectionRow2"));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(spinUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(chosen->toInt(), int(RecordResolution::p720));
    EXPECT_FALSE(services.overlay().isOpen(QStringLiteral("RecordSelectionPop")));
}

TEST_F(RecordPopView, TabReachesEachRowAndSpaceOrEnterPicksIt)
{
    qint64 now = 10'000;
    services.tapGate().setClock([&] { return now; });
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(int(key));
        std::optional<QVariant> chosen;
        QQuickItem *pop = open(QStringLiteral("RecordSelectionPop"), QStringLiteral("recordSelectionPop"), {}, chosen);
        ASSERT_NE(pop, nullptr);
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (int row = 0; row < 3; ++row) {
            QTest::keyClick(&window, Qt::Key_Tab);
            EXPECT_EQ(window.activeFocusItem(), find(pop, QStringLiteral("selectionRow%1").arg(row)));
        }
        QTest::keyClick(&window, key);
        ASSERT_TRUE(spinUntil([&] { return chosen.has_value(); }));
        EXPECT_EQ(chosen->toInt(), int(RecordResolution::p720));
        now += 1000; // the next pick is past the tap gate
    }
}

TEST_F(RecordPopView, EscapeOnAFocusedRowClosesWithoutAValue)
{
    std::optional<QVariant> chosen;
    QQuickItem *pop = open(QStringLiteral("RecordSelectionPop"), QStringLiteral("recordSelectionPop"), {}, chosen);
    ASSERT_NE(pop, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(window.activeFocusItem(), find(pop, QStringLiteral("selectionRow0")));
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return chosen.has_value(); }));
    EXPECT_FALSE(chosen->isValid());
}

// The other two views as drawn, without a device layer (so with no rows): the device
// pop-up is centred below the box, the resolution pop-up ends at the box's right edge;
// a tap beside either closes it.
TEST_F(RecordPopView, DeviceAndResolutionPopupsPlaceThemselves)
{
    const qreal scale = services.canvas().scale();
    struct Case {
        const char *file;
        const char *objectName;
        qreal width;
        QPointF at;
    };
    const Case cases[] = {
        {"DeviceSelectionPop", "deviceSelectionPop", 250 * scale, {(1080 - 250 * scale) / 2, 380 + 6 * scale}},
        {"ResolutionSelectionPop", "resolutionSelectionPop", 520 * scale, {900 - 520 * scale, 380 - 62 * scale}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<QVariant> chosen;
        QQuickItem *pop = open(QString::fromLatin1(c.file), QString::fromLatin1(c.objectName), {}, chosen);
        ASSERT_NE(pop, nullptr);
        EXPECT_NEAR(pop->width(), c.width, 0.5);
        const QPointF at = pop->mapToScene(QPointF(0, 0));
        EXPECT_NEAR(at.x(), c.at.x(), 0.5);
        EXPECT_NEAR(at.y(), c.at.y(), 0.5);
        EXPECT_EQ(find(pop, QStringLiteral("selectionRow0")), nullptr);
        // A tap beside the panel closes it without a value.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(2, 640));
        ASSERT_TRUE(spinUntil([&] { return chosen.has_value(); }));
        EXPECT_FALSE(chosen->isValid());
        EXPECT_FALSE(services.overlay().isOpen(QString::fromLatin1(c.file)));
    }
}

} // namespace
