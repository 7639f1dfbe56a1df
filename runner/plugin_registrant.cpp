/*
 * Builds the table of native roles and runs the registrations it holds. An entry pairs a role with
 * a key and the component serving it; just the USB monitor's carries a callback that creates a
 * plug-in. The registering function walks the table in order, gets a registrar for a provided
 * entry, runs the callback if there is one and collects the keys. The plug-in pointer travels back
 * through the caller's RegisteredPlugins.
 */
#include "plugin_registrant.h"

#include "portwatch_plugin.h"

#include "localization/localization.h"
#include "media/folder_picker.h"
#include "platform/camera/camera_backend.h"
#include "platform/display_sleep_lock.h"
#include "platform/package_info.h"
#include "platform/preference_store.h"
#include "platform/video_compressor.h"
#include "platform/window_manager.h"

#include <QDesktopServices>
#include <QScreen>

#include <cstdio>
#include <string_view>

namespace vidora {

namespace {

using Provision = PluginRegistration::Provision;

// The unqualified name of a class, written as the class itself so that a renamed or
// removed class fails the build instead of leaving a stale key behind.
#define VIDORA_CLASS_KEY(Type) (static_cast<void>(sizeof(Type)), unqualifiedName(#Type))

// Keeps what follows the last "::". In "camera::CameraBackend" that is found at 6, so the name
// starts at 8; "QScreen" has none and is kept whole.
QString unqualifiedName(std::string_view qualified)
{
    const size_t colon = qualified.rfind("::");
    const std::string_view name = colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The empty last member means there is no callback to run: the entry just records who serves the
// role.
PluginRegistration inProcess(const char *role, QString key, const char *servedBy)
{
    return {QString::fromLatin1(role), std::move(key), QString::fromLatin1(servedBy), Provision::inProcess, {}};
}

PluginRegistration notProvided(const char *role)
{
    return {QString::fromLatin1(role), {}, {}, Provision::notProvided, {}};
}

} // namespace

std::vector<PluginRegistration> generatedPluginRegistrations(const RunnerOptions &options,
                                                             RegisteredPlugins *registered)
{
    portwatch::PortwatchOptions usb;
    usb.virtualCameras = options.virtualCameras;
    usb.virtualCameraName = options.virtualCameraName;
    // The callback runs after this function has returned, so it holds its own copy of the USB
    // options. The registered pointer is copied as an address only, and what it points to must
    // still exist when the callback runs.
    PluginRegistration usbMonitor{QStringLiteral("USB monitor"), portwatch::PortwatchPlugin::kRegistrationKey,
                                  QStringLiteral("the portwatch library"), Provision::channelPlugin,
                                  [usb, registered](channel::PluginRegistrar &registrar) {
                                      portwatch::PortwatchPlugin *plugin =
                                          portwatch::PortwatchPlugin::registerWith(registrar, usb);
                                      // The registrar owns the plug-in; the caller gets a borrowed
                                      // pointer, or nothing if it passed null.
                                      if (registered)
                                          registered->portwatch = plugin;
                                  }};
    // The video player and the web view are QML types (Qt Multimedia's MediaPlayer,
    // and our WebContent over Qt WebView, or the system browser in builds without it).
    return {
        inProcess("camera capture", VIDORA_CLASS_KEY(camera::CameraBackend), "the GStreamer camera component"),
        notProvided("network connectivity"),
        inProcess("device information", VIDORA_CLASS_KEY(DeviceInfo), "vidora_platform"),
        inProcess("file selector", VIDORA_CLASS_KEY(FolderPicker), "QuickFolderPicker (QtQuick.Dialogs)"),
        inProcess("localization", VIDORA_CLASS_KEY(Localization), "vidora_localization"),
        std::move(usbMonitor),
        inProcess("package information", VIDORA_CLASS_KEY(PackageInfo), "vidora_platform"),
        inProcess("screen information", VIDORA_CLASS_KEY(QScreen), "Qt GUI"),
        notProvided("share sheet"),
        inProcess("key-value preferences", VIDORA_CLASS_KEY(PreferenceStore), "vidora_platform (QSettings)"),
        notProvided("database"),
        inProcess("URL launcher", VIDORA_CLASS_KEY(QDesktopServices), "Qt GUI"),
        inProcess("video compression", VIDORA_CLASS_KEY(VideoCompressor), "the GStreamer video compressor"),
        inProcess("video playback", QStringLiteral("MediaPlayer"), "Qt Multimedia (QML)"),
        inProcess("display-sleep lock", VIDORA_CLASS_KEY(DisplaySleepLock), "vidora_platform"),
        inProcess("web view", QStringLiteral("WebContent"), "the Vidora QML module"),
        inProcess("window manager", VIDORA_CLASS_KEY(WindowManager), "vidora_platform"),
    };
}

std::vector<QString> registerGeneratedPlugins(channel::PluginRegistry &registry, const RunnerOptions &options,
                                              RegisteredPlugins *registered)
{
    std::vector<QString> keys;
    for (const PluginRegistration &plugin : generatedPluginRegistrations(options, registered)) {
        // Skipped before the registry is asked, so a role without a provider takes up no registrar
        // and no key in the result.
        if (!plugin.provided())
            continue;
        channel::PluginRegistrar *registrar = registry.registrarFor(plugin.key);
        // A null registrar is treated as a key already taken: this entry is dropped with a message
        // and the rest still register.
        if (!registrar) {
            std::fprintf(stderr, "vidora: plug-in %s is registered twice\n", qPrintable(plugin.key));
            continue;
        }
        registrar->setServedBy(plugin.servedBy);
        if (plugin.registerPlugin)
            plugin.registerPlugin(*registrar);
        keys.push_back(plugin.key);
    }
    return keys;
}

} // namespace vidora
