/*
 * Turns the runner's command line and one environment variable into a RunnerOptions, or into one
 * line saying why it was refused. A few scans work on the raw argv and need no application object.
 * The full reading goes through QCommandLineParser: addRunnerOptions and addQtOptions declare what
 * is accepted, parse() runs, and its failures are reworded. Parsing and help share these
 * declarations, so an option added to addRunnerOptions is both accepted and listed.
 */
#include "runner_options.h"

#include "backends/virtual/virtual_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace vidora {

namespace {

// Names without the leading dashes, as QCommandLineParser wants them; the same constants serve to
// declare and to look up the options, so the two cannot drift apart.
const QString kVirtualCameras = QStringLiteral("virtual-cameras");
const QString kVirtualCameraName = QStringLiteral("virtual-camera-name");

// Accepts a whole number from 0 to kMaxCameras, with blanks around it allowed: " 2 " gives 2,
// while "", "two" and "-1" give none. None is kept apart from 0, which is a valid count.
std::optional<int> cameraCount(const QString &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    if (!ok || count < 0 || count > portwatch::VirtualUsbBackend::kMaxCameras)
        return std::nullopt;
    return count;
}

} // namespace

bool wantsUsbDeviceListing(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kListUsbDevicesFlag) == 0)
            return true;
    }
    return false;
}

bool wantsCameraListing(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kListCamerasFlag) == 0)
            return true;
    }
    return false;
}

bool wantsHelpOrVersion(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

std::optional<QString> virtualCameraCommand(int argc, char **argv)
{
    const std::string flag = kVirtualCameraCommandFlag;
    // The first use of the flag that has a value decides. For "--virtual-camera-command unplug 1"
    // the next argument starts the words and the inner loop adds "1", giving "unplug 1". A flag
    // standing last has no value, fits neither branch and counts as not given.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        QStringList words;
        int next = i + 1;
        if (arg == flag && next < argc) {
            words << QString::fromLocal8Bit(argv[next]);
            ++next;
        } else if (arg.rfind(flag + "=", 0) == 0) {
            // rfind from position 0 is a prefix test; the + 1 skips the '='.
            words << QString::fromLocal8Bit(arg.substr(flag.size() + 1).c_str());
        } else {
            continue;
        }
        // "unplug 1" may come quoted as one argument or as two words.
        for (; next < argc && argv[next][0] != '-'; ++next)
            words << QString::fromLocal8Bit(argv[next]);
        return words.join(QLatin1Char(' '));
    }
    return std::nullopt;
}

void addRunnerOptions(QCommandLineParser &parser)
{
    // The + 2 drops the leading "--", since QCommandLineOption takes names without dashes.
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kVirtualCameraCommandFlag + 2),
        QStringLiteral("Send \"plug\", \"unplug N\" or \"list\" to the running Vidora's virtual cameras, and exit."),
        QStringLiteral("CMD")));
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kListCamerasFlag + 2),
        QStringLiteral("Print the capture devices with their modes, one per line, and exit.")));
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kListUsbDevicesFlag + 2),
        QStringLiteral("Print the attached USB devices, one JSON object per line, and exit.")));
    parser.addOption(QCommandLineOption(
        kVirtualCameras,
        QStringLiteral("Add N simulated USB cameras (0 to %1; also VIDORA_VIRTUAL_CAMERAS).")
            .arg(portwatch::VirtualUsbBackend::kMaxCameras),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        kVirtualCameraName,
        QStringLiteral("Give every simulated camera this product name, as units of one model share it."),
        QStringLiteral("NAME")));
}

namespace {

// Options of Qt's GUI and Quick Controls, consumed by the application object; the ones
// with a value take the next argument.
constexpr const char *kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                               "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                               "display", "geometry", "title", "name", "visual", "ncols", "cmap",
                                               "style", "qmljsdebugger"};
constexpr const char *kQtFlags[] = {"reverse", "nograb", "dograb", "sync", "testability"};

// Declares Qt's options so that parse() does not refuse them as unknown. Those with a value must
// say so: otherwise the "xcb" of "-platform xcb" would be left as a positional argument, which
// parseCommandLine refuses.
void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString rangeText()
{
    return QStringLiteral("a number from 0 to %1").arg(portwatch::VirtualUsbBackend::kMaxCameras);
}

// One line in our words for what QCommandLineParser refused.
QString explainParseError(const QCommandLineParser &parser)
{
    // Unknown options come before other errors, and the first one is named. The parser gives names
    // without dashes, so they are put back by length: "x" reads as -x and "foo" as --foo, even
    // when it was typed as -foo.
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        const QString &name = unknown.constFirst();
        const QLatin1String dashes(name.size() == 1 ? "-" : "--");
        return QStringLiteral("unknown option %1%2 (see --help)").arg(dashes, name);
    }
    // "Missing value after '--virtual-cameras'." names the option as it was written.
    const QString text = parser.errorText();
    // In the text above the quotes stand at 20 and 38, so mid(21, 17) yields "--virtual-cameras",
    // and the loop strips its dashes before the comparison. A text of another shape, such as a
    // translated one, is returned as it is.
    const qsizetype open = text.indexOf(QLatin1Char('\''));
    const qsizetype close = text.lastIndexOf(QLatin1Char('\''));
    if (text.startsWith(QLatin1String("Missing value")) && open >= 0 && close > open) {
        QString name = text.mid(open + 1, close - open - 1);
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        if (name == kVirtualCameras)
            return QStringLiteral("--%1 needs a value: %2").arg(name, rangeText());
        return QStringLiteral("--%1 needs a value (see --help)").arg(name);
    }
    return text;
}

} // namespace

QStringList commandLineArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<RunnerOptions> parseCommandLine(const QStringList &arguments, QString *error, QString *warning)
{
    QString reason;
    QCommandLineParser parser;
    // "-platform xcb" is one option with a value, as Qt's GUI reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    addRunnerOptions(parser);
    addQtOptions(parser);
    // Filled once the parse and the check for stray arguments have passed, and emptied again by a
    // bad camera count, so an empty value at the end means that reason holds the message.
    std::optional<RunnerOptions> options;
    // parse() only records what it finds, while process() would print and exit by itself; this
    // leaves the reporting to the caller.
    if (!parser.parse(arguments)) {
        reason = explainParseError(parser);
    } else if (const QStringList extra = parser.positionalArguments();
               !extra.isEmpty() && !parser.isSet(QString::fromLatin1(kVirtualCameraCommandFlag + 2))) {
        // (The virtual-camera command may come as several words: "unplug 1".)
        reason = QStringLiteral("unexpected argument \"%1\" (see --help)").arg(extra.constFirst());
    } else {
        options.emplace();
        options->listUsbDevices = parser.isSet(QString::fromLatin1(kListUsbDevicesFlag + 2));
        options->virtualCameraName = parser.value(kVirtualCameraName).trimmed();
        // The command line wins: the variable is read only when the option is absent. A bad option
        // value refuses the whole command line, while a bad variable leaves the count at 0.
        if (parser.isSet(kVirtualCameras)) {
            const QString text = parser.value(kVirtualCameras);
            if (const auto count = cameraCount(text)) {
                options->virtualCameras = *count;
            } else {
                // The two-argument arg() fills both places in one pass, so a "%1" typed by the
                // user is not expanded.
                reason = QStringLiteral("--virtual-cameras takes %1, not \"%2\"").arg(rangeText(), text);
                options.reset();
            }
        } else if (qEnvironmentVariableIsSet("VIDORA_VIRTUAL_CAMERAS")) {
            const QString text = qEnvironmentVariable("VIDORA_VIRTUAL_CAMERAS");
            if (const auto count = cameraCount(text))
                options->virtualCameras = *count;
            else if (warning)
                *warning = QStringLiteral("ignoring VIDORA_VIRTUAL_CAMERAS=\"%1\" (%2)").arg(text, rangeText());
        }
    }
    if (!options && error)
        *error = reason;
    return options;
}

std::optional<RunnerOptions> processCommandLine(const QCoreApplication &app)
{
    QString error;
    QString warning;
    std::optional<RunnerOptions> options = parseCommandLine(app.arguments(), &error, &warning);
    if (!options)
        std::fprintf(stderr, "vidora: %s\n", qPrintable(error));
    else if (!warning.isEmpty())
        std::fprintf(stderr, "vidora: %s\n", qPrintable(warning));
    return options;
}

int runHelpOrVersion(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vidora: a capture station for USB cameras"));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    addRunnerOptions(parser);
    addQtOptions(parser);
    // Options of the window (Qt's own among them) are not known here: no error for them.
    (void)parser.parse(app.arguments());
    // addHelpOption declares help-all as an option of its own, which the returned help option does
    // not cover. showHelp and showVersion end the process, so help wins when both are given.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    return 0;
}

} // namespace vidora
