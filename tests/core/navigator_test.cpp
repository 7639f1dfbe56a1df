/*
 * Tests the route stack by comparing the events an observer receives with the routes left
 * afterwards, then checks how a back request and a page address are handled. The fixture attaches
 * its observer before a test mounts the first route, so the mount is recorded too. Tests
 * interested only in a later step clear the list first. The back test puts an AppShell on top of
 * the same navigator.
 */
#include "core/app_shell.h"
#include "core/navigator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vidora;

namespace {

using Events = std::vector<RouteChangeEvent>;

class NavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        navigator.addObserver(&observer);
        QObject::connect(&observer, &RouteChangeObserver::routeChanged,
                         [this](const RouteChangeEvent &e) { events.push_back(e); });
    }

    Navigator navigator;
    RouteChangeObserver observer;
    Events events;
};

TEST_F(NavigatorTest, EveryStackChangeIsBroadcast)
{
    using T = RouteChangeType;
    navigator.mount("/landing");
    navigator.push("/setting");
    navigator.pop();
    navigator.push("/album");
    navigator.replace("/setting");
    // Each event holds the route concerned, the other route and the type. A pop names the removed
    // route first and the one uncovered second; a replace names the new route first and the
    // replaced one second.
    EXPECT_EQ(events, (Events{
                          {"/landing", "", T::push},
                          {"/setting", "/landing", T::push},
                          {"/setting", "/landing", T::pop},
                          {"/album", "/landing", T::push},
                          {"/setting", "/album", T::replace},
                      }));
    EXPECT_EQ(navigator.routes(), (QStringList{"/landing", "/setting"}));
}

TEST_F(NavigatorTest, RemovingARouteIsAReplaceEvent)
{
    navigator.mount("/home");
    navigator.push("/album");
    navigator.push("/setting");
    events.clear();
    QSignalSpy removed(&navigator, &Navigator::removedAt);

    ASSERT_TRUE(navigator.removeRoute("/album"));
    // The removed route is named with the one below it. The signal carries its old position:
    // "/album" was at index 1, between "/home" and "/setting".
    EXPECT_EQ(events, (Events{{"/album", "/home", RouteChangeType::replace}}));
    EXPECT_EQ(navigator.routes(), (QStringList{"/home", "/setting"}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(navigator.removeRoute("/album"));
}

TEST_F(NavigatorTest, ReplaceAllLeavesOneRouteAndReportsEachRemoval)
{
    navigator.mount("/landing");
    navigator.push("/web", {{"title", "t"}, {"url", "https://example.org"}});
    events.clear();
    ASSERT_TRUE(navigator.replaceAll("/home"));
    EXPECT_EQ(navigator.routes(), QStringList{"/home"});
    EXPECT_FALSE(navigator.canPop());
    // The new route is announced first, on top of "/web". The old ones are then reported from the
    // top down, each with the one below it, so the last has an empty name there.
    EXPECT_EQ(events, (Events{
                          {"/home", "/web", RouteChangeType::push},
                          {"/web", "/landing", RouteChangeType::replace},
                          {"/landing", "", RouteChangeType::replace},
                      }));
}

TEST_F(NavigatorTest, UnknownRoutesAndPoppingTheLastRouteAreRefused)
{
    navigator.mount("/home");
    EXPECT_FALSE(navigator.push("/nowhere"));
    EXPECT_FALSE(navigator.pop());
    // A stack that already has a route cannot be mounted again.
    EXPECT_FALSE(navigator.mount("/landing"));
    EXPECT_EQ(navigator.routes(), QStringList{"/home"});
    EXPECT_EQ(routeName(AppRouters::setting), "/setting");
}

TEST_F(NavigatorTest, BackClosesAnOverlayFirstThenPops)
{
    AppShell shell(&navigator);
    navigator.mount("/home");
    navigator.push("/setting");

    bool overlayOpen = true;
    // Returns whether it closed something. The first back gets true and leaves the stack alone,
    // the second gets false and pops.
    shell.setOverlayCloser([&] {
        const bool wasOpen = overlayOpen;
        overlayOpen = false;
        return wasOpen;
    });
    shell.back();
    EXPECT_EQ(navigator.routes(), (QStringList{"/home", "/setting"}));
    shell.back();
    EXPECT_EQ(navigator.routes(), QStringList{"/home"});
    shell.back(); // nothing below "/home"
    EXPECT_EQ(navigator.routes(), QStringList{"/home"});
}

TEST(WebPageUrl, WebAddressesAndAssetPaths)
{
    EXPECT_EQ(AppShell::webPageUrl("https://vidora.app/help"), QUrl("https://vidora.app/help"));
    EXPECT_EQ(AppShell::webPageUrl("http://x"), QUrl("http://x"));
    // A relative asset path is resolved inside the application's resources, while a path that
    // climbs out with ".." gives an empty URL.
    EXPECT_EQ(AppShell::webPageUrl("assets/html/about.html"), QUrl("qrc:/Vidora/assets/html/about.html"));
    EXPECT_TRUE(AppShell::webPageUrl("../../etc/passwd").isEmpty());
}

} // namespace
