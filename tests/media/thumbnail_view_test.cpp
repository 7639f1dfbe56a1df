// VideoThumbnail and PhotoThumbnail drawn offscreen (software renderer) with the
// thumbnail provider installed on the engine: the frame for a good file, the placeholder
// with its icon for a broken one, a request only while shown, a new picture for a new
// path, the size class covering the item's pixels, and the smaller cached thumbnail
// shown while the bigger one is made.
#include "event_loop.h"
#include "quick_items.h"
#include "thumbnail_files.h"

#include "core/app_startup.h"
#include "core/theme.h"
#include "media/thumbnail_maker.h"
#include "media/thumbnail_provider.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSemaphore>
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

    // The item `type` at `size` (160 x 120 by default) in the window, for `path`.
    QQuickItem *show(const char *type, const QString &path, bool visible = true, QSize size = {160, 120})
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vidora/%1.qml").arg(QLatin1String(type))));
        item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"path", path}, {"visible", visible}, {"width", size.width()}, {"height", size.height()}})));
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
constexpr int kLoading = 2;
constexpr int kError = 3;

// A maker that makes nothing until the test opens its gate (a slow file, told apart from
// the cache look-ups without any timing), then the real photo and video maker.
struct GatedMaker
{
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    void open() const { gate->release(1000); }
    ThumbnailMaker maker() const
    {
        return [gate = gate](const QString &path, int edge, const ThumbnailCancelled &cancelled) {
            while (!gate->tryAcquire(1, 20)) {
                if (cancelled && cancelled())
                    return MadeThumbnail();
            }
            return makeMediaThumbnail(path, edge, cancelled);
        };
    }
};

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

TEST_F(ThumbnailView, AnItemBiggerThan256PixelsGetsABiggerThumbnail)
{
    window.resize(420, 320);
    struct Case
    {
        const char *type;
        QString path;
        const char *image;
        int width; // the file's own width: the thumbnail is never enlarged past it
    };
    const Case cases[] = {
        {"PhotoThumbnail", files().photo, "picture", 400},
        {"VideoThumbnail", files().clip, "frame", 320},
    };
    for (const Case &c : cases) {
        // 400 x 300 device pixels: x-large (512) covers them, large (256) would not.
        ASSERT_NE(show(c.type, c.path, true, {400, 300}), nullptr) << c.type;
        ASSERT_TRUE(settled(c.image)) << c.type;
        EXPECT_EQ(statusOf(c.image), kReady) << c.type;
        EXPECT_EQ(item->property("thumbnailEdge").toInt(), 512) << c.type;
        EXPECT_EQ(find(c.image)->property("sourceSize").toSize(), QSize(512, 512)) << c.type;
        EXPECT_EQ(find(c.image)->property("implicitWidth").toInt(), c.width) << c.type;
        EXPECT_TRUE(QFile::exists(thumbnailPath(thumbnailUri(c.path), ThumbnailSize::XLarge))) << c.type;
    }
}

TEST_F(ThumbnailView, TheSmallerCachedThumbnailShowsUntilTheBiggerOneIsMade)
{
    window.resize(420, 320);
    // A file of this test alone: the engine's own image cache knows nothing of it.
    QTemporaryDir media;
    const QString photo = media.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(QFile::copy(files().photo, photo));
    // Seen before at a smaller size: the large thumbnail is in the cache.
    ASSERT_EQ(loadThumbnail(photo, ThumbnailSize::Large, &makeMediaThumbnail).origin, ThumbnailOrigin::Made);
    engine.removeImageProvider(QStringLiteral("thumbnail"));
    const GatedMaker gated;
    engine.addImageProvider(QStringLiteral("thumbnail"), new ThumbnailProvider(gated.maker()));

    ASSERT_NE(show("PhotoThumbnail", photo, true, {400, 300}), nullptr);
    ASSERT_TRUE(settled("smallerPicture"));
    // The 256 px one fills the item while the 512 px one waits at the gate.
    EXPECT_EQ(statusOf("smallerPicture"), kReady);
    EXPECT_EQ(find("smallerPicture")->property("implicitWidth").toInt(), 256);
    EXPECT_TRUE(find("smallerPicture")->isVisible());
    EXPECT_EQ(statusOf("picture"), kLoading);
    EXPECT_FALSE(item->property("ready").toBool());
    EXPECT_FALSE(find("placeholder")->isVisible());
    EXPECT_TRUE(near(pixel(200, 150), QColor(255, 128, 0))) << pixel(200, 150).name().toStdString();

    gated.open();
    ASSERT_TRUE(spinUntil([this] { return item->property("ready").toBool(); }, 30000));
    EXPECT_EQ(find("picture")->property("implicitWidth").toInt(), 400);
    // The stand-in is let go once the right size shows.
    EXPECT_FALSE(find("smallerPicture")->isVisible());
    EXPECT_TRUE(find("smallerPicture")->property("source").toUrl().isEmpty());
    EXPECT_FALSE(find("placeholder")->isVisible());
    EXPECT_TRUE(near(pixel(200, 150), QColor(255, 128, 0))) << pixel(200, 150).name().toStdString();
}

TEST_F(ThumbnailView, NothingSmallerCachedShowsThePlaceholderUntilMade)
{
    QTemporaryDir media;
    const QString photo = media.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(QFile::copy(files().photo, photo));
    engine.removeImageProvider(QStringLiteral("thumbnail"));
    const GatedMaker gated;
    engine.addImageProvider(QStringLiteral("thumbnail"), new ThumbnailProvider(gated.maker()));

    ASSERT_NE(show("PhotoThumbnail", photo), nullptr);
    ASSERT_TRUE(settled("smallerPicture"));
    EXPECT_EQ(statusOf("smallerPicture"), kError);
    EXPECT_TRUE(find("placeholder")->isVisible());
    // No failure icon: the picture is still being made.
    EXPECT_FALSE(find("placeholderIcon")->isVisible());
    gated.open();
    ASSERT_TRUE(settled("picture"));
    EXPECT_EQ(statusOf("picture"), kReady);
    EXPECT_FALSE(find("placeholder")->isVisible());
}

} // namespace
