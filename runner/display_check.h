#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vidora {

// Reads one environment variable; empty when unset.
using EnvironmentReader = std::function<QString(const char *name)>;

// The Qt platform plug-ins the GUI will try, in order, for this command line and
// environment: `-platform NAME` (also `--platform`, `-platform=NAME`) wins over
// QT_QPA_PLATFORM; without either, the desktop's own (Wayland where the session is
// Wayland, then X11). Names only, without their ":options".
QStringList platformCandidates(const QStringList &arguments, const EnvironmentReader &environment);

// One line saying that no display can be found and how to run the application, when
// none of the platform candidates can work here: X11 needs DISPLAY, Wayland needs
// WAYLAND_DISPLAY; the others (offscreen, minimal, eglfs, vnc, ...) need neither.
// None when one of them may work (whether the display answers is found out later).
std::optional<QString> missingDisplayMessage(const QStringList &arguments, const EnvironmentReader &environment);

// The same line for a display that is named but cannot be opened (`display` as named).
QString unreachableDisplayMessage(const QString &display);

// While the GUI application is created: a failure to load or connect the platform plug-in,
// which Qt reports by aborting with a long text about reinstalling, ends the process with
// status 1 and one line from unreachableDisplayMessage instead. Restores the previous
// message handler when destroyed.
class DisplayFailureGuard
{
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard &) = delete;
    DisplayFailureGuard &operator=(const DisplayFailureGuard &) = delete;
};

} // namespace vidora
