#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;
class QCoreApplication;

namespace vidora {

// The runner's own command-line options.
struct RunnerOptions {
    // Print the attached USB devices as the USB plug-in reports them, then exit.
    bool listUsbDevices = false;
    // Simulated USB cameras: --virtual-cameras N, else VIDORA_VIRTUAL_CAMERAS.
    int virtualCameras = 0;
    // --virtual-camera-name NAME: one product name for every simulated camera.
    QString virtualCameraName;
};

inline constexpr char kListUsbDevicesFlag[] = "--list-usb-devices";
inline constexpr char kListCamerasFlag[] = "--list-cameras";
inline constexpr char kVirtualCameraCommandFlag[] = "--virtual-camera-command";

// Whether the arguments ask for the device listing (checked before any application
// object exists, so the listing never needs a display).
bool wantsUsbDeviceListing(int argc, char **argv);
// Whether the arguments ask for the capture-device listing (also without a display).
bool wantsCameraListing(int argc, char **argv);
// Whether the arguments ask for help or the version (answered without a display).
bool wantsHelpOrVersion(int argc, char **argv);
// Prints the help or the version for `app` (a QCoreApplication) and answers 0.
int runHelpOrVersion(const QCoreApplication &app);

// The command of `--virtual-camera-command CMD` (or `--virtual-camera-command=CMD`), if given.
std::optional<QString> virtualCameraCommand(int argc, char **argv);

void addRunnerOptions(QCommandLineParser &parser);

// The options of a whole command line (the program name first), or none with `error`
// set to one line naming what is wrong: an unknown option, a missing or bad value (with
// the allowed range), an argument that is not an option. The options Qt's GUI takes
// (-platform, -style, -reverse, ...) are accepted. Needs no application object, so a bad
// command line is refused before anything needs a display. A bad environment value is
// ignored, with `warning` set to say so.
std::optional<RunnerOptions> parseCommandLine(const QStringList &arguments, QString *error,
                                              QString *warning = nullptr);
// The arguments of main() as strings.
QStringList commandLineArguments(int argc, char **argv);

// parseCommandLine on the arguments of `app`; none, after printing the reason on
// standard error, for a bad command line.
std::optional<RunnerOptions> processCommandLine(const QCoreApplication &app);

} // namespace vidora
