/*
 * Turns a start without a usable display into one plain line, in two stages. Before the
 * application object exists, the platform names from the command line or environment are checked
 * against the display variables. While that object is created, a guard swaps in a message handler
 * that catches Qt's fatal platform plug-in message. The first stage only returns text for the
 * caller to print; the second prints and ends the process itself.
 */
#include "display_check.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace vidora {

namespace {

const char kHowToRun[] = "start it in a desktop session, or try it without one with: xvfb-run -a vidora";

// The first match wins, and index 0, the program name, is skipped. A bare flag in last place has
// no value and is passed over. For "--platform=xcb" the flag is 10 characters long, so the value
// starts at 11.
QString explicitPlatform(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        for (const QLatin1String flag : {QLatin1String("-platform"), QLatin1String("--platform")}) {
            if (argument == flag && i + 1 < arguments.size())
                return arguments.at(i + 1);
            if (argument.startsWith(flag + QLatin1Char('=')))
                return argument.mid(flag.size() + 1);
        }
    }
    return {};
}

QtMessageHandler previousHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    // The plug-in's own complaints come just before the abort; the one line below says it.
    const bool connectFailure = (category == QLatin1String("qt.qpa.xcb") && message.contains(QLatin1String("connect"))) ||
                                (category == QLatin1String("qt.qpa.plugin") && message.contains(QLatin1String("Could not load")));
    // Tested before the filter below. Qt aborts once a handler returns from a fatal message, so
    // the process has to end in here; _Exit runs no destructors or exit handlers, hence the
    // explicit flush.
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        const QString line = unreachableDisplayMessage(qEnvironmentVariable("DISPLAY"));
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (connectFailure)
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QStringList platformCandidates(const QStringList &arguments, const EnvironmentReader &environment)
{
    QString spec = explicitPlatform(arguments);
    if (spec.isEmpty())
        spec = environment("QT_QPA_PLATFORM");
    if (spec.isEmpty()) {
        spec = environment("XDG_SESSION_TYPE") == QLatin1String("wayland") ? QStringLiteral("wayland;xcb")
                                                                             : QStringLiteral("xcb");
    }
    QStringList names;
    for (const QString &entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // For example, "wayland-egl:x;xcb" gives "wayland-egl" and "xcb".
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

std::optional<QString> missingDisplayMessage(const QStringList &arguments, const EnvironmentReader &environment)
{
    const QStringList names = platformCandidates(arguments, environment);
    // One workable candidate is enough: with "wayland;xcb" and only DISPLAY set, wayland falls
    // through and xcb answers none.
    for (const QString &name : names) {
        if (name == QLatin1String("xcb")) {
            if (!environment("DISPLAY").isEmpty())
                return std::nullopt;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (!environment("WAYLAND_DISPLAY").isEmpty())
                return std::nullopt;
        } else {
            return std::nullopt; // offscreen, minimal, eglfs, vnc, ...: no display server needed
        }
    }
    return QStringLiteral("vidora: no display found (%1 not set); %2")
        .arg(names.contains(QLatin1String("xcb")) && names.size() == 1 ? QStringLiteral("DISPLAY is")
                                                                        : QStringLiteral("DISPLAY and WAYLAND_DISPLAY are"),
             QLatin1String(kHowToRun));
}

QString unreachableDisplayMessage(const QString &display)
{
    if (display.isEmpty())
        return QStringLiteral("vidora: no display could be opened; %1").arg(QLatin1String(kHowToRun));
    // Both markers are filled in one pass, so a percent sign in the display's name is left alone.
    return QStringLiteral("vidora: the display \"%1\" cannot be opened; %2").arg(display, QLatin1String(kHowToRun));
}

DisplayFailureGuard::DisplayFailureGuard()
{
    previousHandler = qInstallMessageHandler(onMessage);
}

DisplayFailureGuard::~DisplayFailureGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

} // namespace vidora
