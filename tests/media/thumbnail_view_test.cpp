// VideoThumbnail and PhotoThumbnail drawn offscreen (software renderer) with the
// thumbnail provider installed on the engine: the frame for a good file, the placeholder
// with its icon for a broken one, a request only while shown, and a new picture for a
// new path.
#include "event_loop.h"
#include "quick_items.h"
#include "thumbnail_files.h"

#include "core/app_startup.h"
#include "core/theme.h"
#include "media/thumbnail_provider.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(VidoraPlugin)

using namespace vidora;
using vidora::test::near;
using vidora::test::spinUntil;
using vidora::test::findItem;
using vidora::test::ThumbnailFiles;

namespace {

class ThumbnailView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override
    {
        ASSERT_TRUE(files().error.isEmpty()) << files().error.toStdString();
        ASSERT_TRUE(cacheHome.isValid());
        saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
        engine.addImportPath(QStringLiteral("qrc:/"));
        installThumbnailProvider(engine);
        window.resize(200, 150);
        window.show();
    }
    void TearDown() override
    {
        item.reset();
        spinUntil([] { return false; }, 50);
        qputenv("XDG_CACHE_HOME", saved);
    }
    static const ThumbnailFiles &files() { return ThumbnailFiles::get(); }

    // The item `type` at 160 x 120 in the window, for `path`.
    QQuickItem *show(const char *type, const QString &path, bool visible = true)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/%1.qml").arg(QLatin1String(type))));
        item.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{"path", path}, {"visible", visible}, {"width", 160}, {"height", 120}})));
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (item)
            item->setParentItem(window.contentItem());
        return item.get();
    }
    QQuickItem *find(const char *name) { return findItem(item.get(), QLatin1String(name)); }
    int statusOf(const char *name) { return find(name)->property("status").toInt(); }
    // Waits until the named Image has finished loading, well or not.
    bool settled(const char *name)
    {
        return spinUntil([this, name] { return statusOf(name) == 1 || statusOf(name) == 3; }, 30000);
    }
    QColor pixel(int x, int y) { return window.grabWindow().pixelColor(x, y); }

    QTemporaryDir cacheHome;
    QByteArray saved;
    AppServices services;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;
};

constexpr int kReady = 1;
constexpr int kError = 3;

TEST_F(ThumbnailView, AGoodVideoShowsItsFrameAndANewPathANewOne)
{
    ASSERT_NE(show("VideoThumbnail", files().clip), nullptr);
    ASSERT_TRUE(settled("frame"));
    EXPECT_EQ(statusOf("frame"), kReady);
    EXPECT_TRUE(item->property("ready").toBool());
    EXPECT_FALSE(find("placeholder")->isVisible());
    // 160 x 120 asks for the large size; the 4:3 frame fills the item, blue at 1 s.
    EXPECT_EQ(find("frame")->property("sourceSize").toSize(), QSize(256, 256));
    EXPECT_TRUE(near(pixel(80, 60), Qt::blue)) << pixel(80, 60).name().toStdString();

    item->setProperty("path", files().shortClip);
    // The placeholder is back while the new frame is made.
    EXPECT_FALSE(item->property("ready").toBool());
    ASSERT_TRUE(spinUntil([this] { return item->property("ready").toBool(); }, 30000));
    EXPECT_TRUE(near(pixel(80, 60), QColor(0, 128, 0))) << pixel(80, 60).name().toStdString();
}

TEST_F(ThumbnailView, ABrokenVideoShowsThePlaceholderWithItsIcon)
{
    ASSERT_NE(show("VideoThumbnail", files().brokenVideo), nullptr);
    ASSERT_TRUE(settled("frame"));
    EXPECT_EQ(statusOf("frame"), kError);
    EXPECT_FALSE(item->property("ready").toBool());
    EXPECT_TRUE(find("placeholder")->isVisible());
    ASSERT_TRUE(settled("placeholderIcon"));
    EXPECT_EQ(statusOf("placeholderIcon"), kReady);
    // Dark ground at the corner; the icon's light strokes somewhere in the middle.
    const QImage shot = window.grabWindow();
    EXPECT_EQ(shot.pixelColor(4, 4), services.theme().property("placeholder").value<QColor>());
    bool light = false;
    for (int y = 40; y < 80 && !light; ++y) {
        for (int x = 55; x < 105 && !light; ++x)
            light = shot.pixelColor(x, y).lightness() > 100;
    }
    EXPECT_TRUE(light);
}

TEST_F(ThumbnailView, PhotosFitOrShowAGreyIcon)
{
    // A name with a space, "#", "%41" and "é" travels through the image URL unharmed.
    ASSERT_NE(show("PhotoThumbnail", files().oddName), nullptr);
    ASSERT_TRUE(settled("picture"));
    EXPECT_TRUE(item->property("ready").toBool());
    EXPECT_FALSE(find("placeholderIcon")->isVisible());
    EXPECT_TRUE(near(pixel(80, 60), QColor(255, 128, 0)));

    ASSERT_NE(show("PhotoThumbnail", files().brokenPhoto), nullptr);
    ASSERT_TRUE(settled("picture"));
    EXPECT_EQ(statusOf("picture"), kError);
    EXPECT_TRUE(find("placeholderIcon")->isVisible());
    ASSERT_TRUE(settled("placeholderIcon"));
    EXPECT_EQ(statusOf("placeholderIcon"), kReady);
}

TEST_F(ThumbnailView, OnlyAShownItemAsks)
{
    ASSERT_NE(show("VideoThumbnail", files().clip, false), nullptr);
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(find("frame")->property("source").toUrl().isEmpty());
    EXPECT_TRUE(QDir(cacheHome.filePath("thumbnails/large")).isEmpty());

    item->setVisible(true);
    ASSERT_TRUE(settled("frame"));
    EXPECT_TRUE(item->property("ready").toBool());
    EXPECT_FALSE(QDir(cacheHome.filePath("thumbnails/large")).isEmpty());
}

} // namespace
