// The vidora executable: the composition root. It creates the application and the
// QML engine, the services and platform components, registers the native plug-ins,
// loads the main window and starts the application logic.

#include "camera_listing.h"
#include "display_check.h"
#include "desktop_integration.h"
#include "exit_signals.h"
#include "virtual_camera_control.h"
#include "plugin_registrant.h"
#include "runner_options.h"
#include "usb_device_listing.h"

#include "core/app_startup.h"
#include "core/theme.h"
#include "devices/device_services.h"
#include "devices/camera_session.h"
#include "devices/devices_manager.h"
#include "media/album_model.h"
#include "media/media_store.h"
#include "media/folder_picker.h"
#include "media/thumbnail_provider.h"
#include "platform/camera/camera_backend.h"
#include "platform/camera/media_framework.h"
#include "platform/video_compressor.h"
#include "platform/camera/virtual_cameras.h"
#include "portwatch_plugin.h"
#include "logging/app_log.h"
#include "logging/app_logger.h"
#include "logging/startup_marks.h"
#include "platform/display_sleep_lock.h"

#include "channel/plugin_registry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(VidoraPlugin)

int main(int argc, char *argv[])
{
    // Help, version and the listings run without a window or a display, before any GUI
    // object exists.
    if (vidora::wantsHelpOrVersion(argc, argv)) {
        QCoreApplication::setApplicationName(QStringLiteral("Vidora"));
        QCoreApplication::setApplicationVersion(QStringLiteral(VIDORA_VERSION));
        QCoreApplication app(argc, argv);
        return vidora::runHelpOrVersion(app);
    }
    // A bad command line is refused here, before any application object: no window and
    // no display for it, whichever mode was asked for.
    {
        QString error;
        if (!vidora::parseCommandLine(vidora::commandLineArguments(argc, argv), &error)) {
            std::fprintf(stderr, "vidora: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (vidora::wantsUsbDeviceListing(argc, argv)) {
        QCoreApplication::setApplicationName(QStringLiteral("Vidora"));
        QCoreApplication::setApplicationVersion(QStringLiteral(VIDORA_VERSION));
        return vidora::runUsbDeviceListing(argc, argv);
    }
    if (vidora::wantsCameraListing(argc, argv))
        return vidora::runCameraListing(argc, argv);
    if (const auto command = vidora::virtualCameraCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        return vidora::runVirtualCameraCommand(*command);
    }

    // Without a display the window cannot open: say so in one line, not with Qt's abort.
    if (const auto noDisplay = vidora::missingDisplayMessage(
            vidora::commandLineArguments(argc, argv), [](const char *name) { return qEnvironmentVariable(name); })) {
        std::fprintf(stderr, "%s\n", qPrintable(*noDisplay));
        return 1;
    }
    vidora::startStartupClock();
    // GStreamer's start (a scan of every plug-in on a first start) runs beside the window's.
    vidora::camera::startMediaFramework();
    QGuiApplication::setApplicationName(QStringLiteral("Vidora"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vidora"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("app.vidora"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VIDORA_VERSION));
    std::optional<vidora::DisplayFailureGuard> displayGuard(std::in_place);
    QGuiApplication app(argc, argv);
    displayGuard.reset();
    vidora::markStartup(QStringLiteral("application object"));
    app.setProperty("buildNumber", QStringLiteral(VIDORA_BUILD_NUMBER));
    // The process ends when its last window has closed (the device manager closes the
    // main window once the devices are released).
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // The window's icon and the desktop entry it belongs to; on macOS, the application
    // delegate's answers.
    vidora::integrateWithDesktop();

    const auto options = vidora::processCommandLine(app);
    if (!options)
        return 2;

    vidora::installExitSignalHandlers();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    int exitCode = 0;
    {
        // The messenger between the application and the native plug-ins, and their
        // registry. Declared first, so it outlives every channel client of the services.
        // The application's channel clients use plugins.applicationMessenger().
        vidora::channel::PluginHost plugins;
        vidora::AppServices services(vidora::DisplaySleepLock::create());
        services.theme().applyApplicationFont();

        // The camera component, with the simulated cameras the USB plug-in will report.
        vidora::camera::VirtualCameras::setCount(options->virtualCameras);
        vidora::camera::VirtualCameras::setProductName(options->virtualCameraName);
        vidora::camera::CameraBackend::install(vidora::camera::createGStreamerCameraBackend());
        // The video compression component that post-processing uses.
        vidora::VideoCompressor::install(vidora::createGStreamerVideoCompressor());

        vidora::MediaStore mediaStore;
        vidora::MediaStore::setInstance(&mediaStore);

        // The device services are created on first use (the home page's), on the
        // application's end of the plug-in channel.
        vidora::DeviceServices devices(plugins.applicationMessenger(), [&services] { return services.windowManager(); });
        vidora::DeviceServices::setInstance(&devices);
        devices.setCaptureFolderProvider([&mediaStore] { return mediaStore.mediaFolder(); });
        devices.setLatestMediaFinder([&mediaStore](QString folder) -> QCoro::Task<std::optional<QVariantMap>> {
            const vidora::AlbumModelPtr latest = co_await mediaStore.findLatestMedia(folder);
            if (!latest)
                co_return std::nullopt;
            co_return latest->toMap();
        });

        QQmlApplicationEngine engine;
        // The module's files live under qrc:/Vidora/.
        engine.addImportPath(QStringLiteral("qrc:/"));
        vidora::RegisteredPlugins registered;
        // Every native role is registered before the main window is loaded (the line goes
        // to standard output: the log file is not routed yet).
        const std::vector<QString> pluginKeys =
            vidora::registerGeneratedPlugins(plugins.registry(), *options, &registered);
        vidora::appLog(QStringLiteral("[Runner] native plug-ins registered: ")
                       + QStringList(pluginKeys.begin(), pluginKeys.end()).join(QStringLiteral(", ")));
        std::unique_ptr<vidora::VirtualCameraControl> virtualCameraControl;
        if (registered.portwatch && registered.portwatch->virtualBackend()) {
            virtualCameraControl = std::make_unique<vidora::VirtualCameraControl>(*registered.portwatch->virtualBackend());
            virtualCameraControl->setStatusProvider([&devices] {
                vidora::DevicesManager &manager = devices.devicesManager();
                const vidora::camera::CameraController *camera = devices.cameraSession().controller();
                const QString selected = manager.selectedDeviceId();
                const QString cameraId = manager.currentCameraId();
                // The frames the preview was handed: the latest one's size and how many so far.
                const auto frames = camera ? camera->deliveredFrames()
                                           : vidora::camera::CameraController::DeliveredFrames{};
                const QString frameSize = frames.size.isEmpty() ? QStringLiteral("none")
                                                                : QStringLiteral("%1x%2").arg(frames.size.width())
                                                                      .arg(frames.size.height());
                return QStringLiteral("selected=%1 camera=%2 devices=%3 streaming=%4 pipelines=%5 recording=%6 "
                                      "frame=%7 frames=%8 preview=%9")
                    .arg(selected.isEmpty() ? QStringLiteral("none") : selected,
                         cameraId.isEmpty() ? QStringLiteral("none") : cameraId)
                    .arg(manager.devices().size())
                    .arg(camera && camera->isInitialised() ? 1 : 0)
                    .arg(vidora::camera::livePipelineCount())
                    .arg(camera && camera->isRecording() ? 1 : 0)
                    .arg(frameSize)
                    .arg(frames.count)
                    .arg(vidora::camera::textForm(devices.cameraSession().cameraOwner().state()));
            });
            virtualCameraControl->listen();
        }
        // Thumbnails of photos and videos for the album and the home screen's album button.
        vidora::installThumbnailProvider(engine);
        engine.load(QUrl(QStringLiteral("qrc:/Vidora/Main.qml")));
        auto *window = engine.rootObjects().isEmpty() ? nullptr
                                                      : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window) {
            std::fprintf(stderr, "vidora: the main window could not be loaded\n");
            return 1;
        }
        vidora::markStartup(QStringLiteral("main window loaded"));
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [] { vidora::markStartup(QStringLiteral("first window frame")); },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        mediaStore.setFolderPicker(std::make_unique<vidora::QuickFolderPicker>(&engine, window));
        vidora::appMain(engine, *window, services);
        exitCode = QGuiApplication::exec();
        vidora::appLog(QStringLiteral("[Runner] exit with code %1").arg(exitCode));
        // A compression still running, and thumbnails still being made, are stopped while
        // the event loop's objects exist.
        vidora::VideoCompressor::install(nullptr);
        vidora::stopThumbnailWork(engine);
    }
    // GStreamer's start may still be scanning (a first start closed at once); it logs
    // when done, so it ends before the log does.
    vidora::camera::waitForMediaFrameworkStart();
    vidora::AppLogger::shutdown();
    return exitCode;
}
