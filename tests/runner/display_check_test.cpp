// Where the window cannot open for want of a display, the runner says so in one line
// before Qt tries; where a display may exist, it lets Qt try.

#include "display_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vidora {
namespace {

// Checks when a start without a usable display is refused, and which platform names are
// considered. The functions under test receive the command line and a callable that looks up
// environment variables, so the tests feed them tables and lambdas and the machine's own display
// settings play no part. One parameterized test walks the table of cases; a plain test looks at
// the candidate list directly.
struct DisplayCase
{
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    QStringList arguments;
    // Variables left out here read as unset.
    std::map<std::string, QString> environment;
    bool refused;
};

class MissingDisplay : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(MissingDisplay, RefusesOnlyWhereNoPlatformCanWork)
{
    const DisplayCase &c = GetParam();
    // Answers a null string for a variable the case does not list. It holds the case by reference,
    // which is fine as the parameter outlives the test body.
    const auto read = [&c](const char *name) {
        const auto it = c.environment.find(name);
        return it == c.environment.end() ? QString() : it->second;
    };
    const std::optional<QString> message = missingDisplayMessage(c.arguments, read);
    EXPECT_EQ(message.has_value(), c.refused) << (message ? message->toStdString() : std::string("(none)"));
    // The check above does not stop the test, so a case that wrongly yields no message must not
    // reach the dereferences.
    if (message) {
        EXPECT_TRUE(message->startsWith(QLatin1String("vidora: no display found"))) << message->toStdString();
        EXPECT_TRUE(message->contains(QLatin1String("xvfb-run"))) << message->toStdString();
        EXPECT_FALSE(message->contains(QLatin1Char('\n')));
    }
}

// The program name comes first, as in argv.
const QStringList kPlain{QStringLiteral("vidora")};

// One workable platform is enough: "xcb;offscreen" passes without a display. Options after a colon
// are ignored, so "--platform=xcb:nograb" counts as xcb; it overrides the offscreen variable,
// finds no DISPLAY and is refused. WAYLAND_DISPLAY helps only when the session type is wayland
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingDisplay,
    ::testing::Values(
        DisplayCase{"NothingSet", kPlain, {}, true},
        DisplayCase{"X11Display", kPlain, {{"DISPLAY", QStringLiteral(":0")}}, false},
        DisplayCase{"WaylandOnlyOutsideAWaylandSession", kPlain, {{"WAYLAND_DISPLAY", QStringLiteral("wayland-0")}}, true},
        DisplayCase{"WaylandSession",
                    kPlain,
                    {{"WAYLAND_DISPLAY", QStringLiteral("wayland-0")}, {"XDG_SESSION_TYPE", QStringLiteral("wayland")}},
                    false},
        DisplayCase{"XcbAskedWithoutDisplay", kPlain, {{"QT_QPA_PLATFORM", QStringLiteral("xcb")}}, true},
        DisplayCase{"OffscreenFromTheEnvironment", kPlain, {{"QT_QPA_PLATFORM", QStringLiteral("offscreen")}}, false},
        DisplayCase{"FallbackListWithOffscreen", kPlain, {{"QT_QPA_PLATFORM", QStringLiteral("xcb;offscreen")}}, false},
        DisplayCase{"PlatformArgumentWins",
                    {QStringLiteral("vidora"), QStringLiteral("-platform"), QStringLiteral("offscreen")},
                    {{"QT_QPA_PLATFORM", QStringLiteral("xcb")}},
                    false},
        DisplayCase{"PlatformArgumentWithOptions",
                    {QStringLiteral("vidora"), QStringLiteral("--platform=xcb:nograb")},
                    {{"QT_QPA_PLATFORM", QStringLiteral("offscreen")}},
                    true},
        DisplayCase{"VncNeedsNoDisplay", kPlain, {{"QT_QPA_PLATFORM", QStringLiteral("vnc:size=800x600")}}, false}),
    [](const ::testing::TestParamInfo<DisplayCase> &param) { return std::string(param.param.name); });

TEST(DisplayCandidates, ReadsTheArgumentThenTheEnvironmentThenTheSession)
{
    const auto none = [](const char *) { return QString(); };
    EXPECT_EQ(platformCandidates({QStringLiteral("vidora")}, none), QStringList{QStringLiteral("xcb")});
    // Wrapping the name in a QByteArray makes == compare the text rather than two pointers.
    const auto wayland = [](const char *name) {
        return QByteArray(name) == "XDG_SESSION_TYPE" ? QStringLiteral("wayland") : QString();
    };
    EXPECT_EQ(platformCandidates({QStringLiteral("vidora")}, wayland),
              (QStringList{QStringLiteral("wayland"), QStringLiteral("xcb")}));
    // An explicit platform replaces the session's list entirely: "minimal:x=1" is cut to
    // "minimal", and neither wayland nor xcb is appended.
    EXPECT_EQ(platformCandidates({QStringLiteral("vidora"), QStringLiteral("-platform=minimal:x=1")}, wayland),
              QStringList{QStringLiteral("minimal")});
}

} // namespace
} // namespace vidora
