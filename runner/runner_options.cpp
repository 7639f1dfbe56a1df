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

const QString kVirtualCameras = QStringLiteral("virtual-cameras");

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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        QStringList words;
        int next = i + 1;
        if (arg == flag && next < argc) {
            words << QString::fromLocal8Bit(argv[next]);
            ++next;
        } else if (arg.rfind(flag + "=", 0) == 0) {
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
}

std::optional<RunnerOptions> readRunnerOptions(const QCommandLineParser &parser, QString *error)
{
    RunnerOptions options;
    options.listUsbDevices = parser.isSet(QString::fromLatin1(kListUsbDevicesFlag + 2));
    if (parser.isSet(kVirtualCameras)) {
        const auto count = cameraCount(parser.value(kVirtualCameras));
        if (!count) {
            if (error)
                *error = QStringLiteral("--virtual-cameras takes a number from 0 to %1, not \"%2\"")
                             .arg(portwatch::VirtualUsbBackend::kMaxCameras)
                             .arg(parser.value(kVirtualCameras));
            return std::nullopt;
        }
        options.virtualCameras = *count;
    } else if (qEnvironmentVariableIsSet("VIDORA_VIRTUAL_CAMERAS")) {
        const QString text = qEnvironmentVariable("VIDORA_VIRTUAL_CAMERAS");
        if (const auto count = cameraCount(text))
            options.virtualCameras = *count;
        else
            std::fprintf(stderr, "vidora: ignoring VIDORA_VIRTUAL_CAMERAS=\"%s\" (a number from 0 to %d)\n",
                         qPrintable(text), portwatch::VirtualUsbBackend::kMaxCameras);
    }
    return options;
}

std::optional<RunnerOptions> processCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vidora: a capture station for USB cameras"));
    parser.addHelpOption();
    parser.addVersionOption();
    addRunnerOptions(parser);
    parser.process(app);
    QString error;
    std::optional<RunnerOptions> options;
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        error = QStringLiteral("unexpected argument \"%1\" (see --help)").arg(extra.constFirst());
    else
        options = readRunnerOptions(parser, &error);
    if (!options)
        std::fprintf(stderr, "vidora: %s\n", qPrintable(error));
    return options;
}

int runHelpOrVersion(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vidora: a capture station for USB cameras"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    addRunnerOptions(parser);
    // Options of the window (Qt's own among them) are not known here: no error for them.
    (void)parser.parse(app.arguments());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    return 0;
}

} // namespace vidora
