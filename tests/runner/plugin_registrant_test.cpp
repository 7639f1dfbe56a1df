// The registration list: every role in the platform's order, keyed by the class name of
// the component serving it, registered through the registrar before the window loads.

#include "plugin_registrant.h"

#include "event_loop.h"

#include "backends/virtual/virtual_backend.h"
#include "channel/method_channel.h"
#include "channel/plugin_registry.h"
#include "localization/localization.h"
#include "platform/window_manager.h"
#include "portwatch_plugin.h"

#include <gtest/gtest.h>

#include <optional>

namespace vidora {
namespace {

using Provision = PluginRegistration::Provision;

struct ExpectedRole {
    const char *role;
    const char *key; // nullptr: not provided
};

// The platform's order of the seventeen roles.
constexpr ExpectedRole kExpectedOrder[] = {
    {"camera capture", "CameraBackend"},
    {"network connectivity", nullptr},
    {"device information", "DeviceInfo"},
    {"file selector", "FolderPicker"},
    {"localization", "Localization"},
    {"USB monitor", "PortwatchPlugin"},
    {"package information", "PackageInfo"},
    {"screen information", "QScreen"},
    {"share sheet", nullptr},
    {"key-value preferences", "PreferenceStore"},
    {"database", nullptr},
    {"URL launcher", "QDesktopServices"},
    {"video compression", "VideoCompressor"},
    {"video playback", "MediaPlayer"},
    {"display-sleep lock", "DisplaySleepLock"},
    {"web view", "WebContent"},
    {"window manager", "WindowManager"},
};

QString unqualified(const char *className)
{
    const QString name = QString::fromLatin1(className);
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

TEST(PluginRegistrant, ListsTheSeventeenRolesInOrderUnderTheirClassNames)
{
    const std::vector<PluginRegistration> list = generatedPluginRegistrations(RunnerOptions{});
    ASSERT_EQ(list.size(), std::size(kExpectedOrder));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "position " << i + 1);
        const ExpectedRole &expected = kExpectedOrder[i];
        EXPECT_EQ(list[i].role, QString::fromLatin1(expected.role));
        if (!expected.key) {
            EXPECT_EQ(list[i].provision, Provision::notProvided);
            EXPECT_TRUE(list[i].key.isEmpty());
            EXPECT_TRUE(list[i].servedBy.isEmpty());
            continue;
        }
        EXPECT_EQ(list[i].key, QString::fromLatin1(expected.key));
        EXPECT_FALSE(list[i].servedBy.isEmpty());
        // Only the USB monitor speaks over a channel; the others are served in-process.
        EXPECT_EQ(list[i].provision, i == 5 ? Provision::channelPlugin : Provision::inProcess);
        EXPECT_EQ(bool(list[i].registerPlugin), i == 5);
    }
    // The keys of QObject classes, read from the classes' own metadata.
    EXPECT_EQ(list[4].key, unqualified(Localization::staticMetaObject.className()));
    EXPECT_EQ(list[5].key, unqualified(portwatch::PortwatchPlugin::staticMetaObject.className()));
    EXPECT_EQ(list[16].key, unqualified(WindowManager::staticMetaObject.className()));
}

TEST(PluginRegistrant, RegistersTheProvidedRolesThroughTheRegistrarAndStartsThePlugin)
{
    channel::PluginHost host;
    RunnerOptions options;
    options.virtualCameras = 1;
    RegisteredPlugins registered;
    const std::vector<QString> keys = registerGeneratedPlugins(host.registry(), options, &registered);

    QStringList expected;
    for (const ExpectedRole &role : kExpectedOrder) {
        if (role.key)
            expected << QString::fromLatin1(role.key);
    }
    EXPECT_EQ(QStringList(keys.begin(), keys.end()), expected);
    EXPECT_EQ(host.registry().keys(), expected);
    for (const ExpectedRole &role : kExpectedOrder) {
        if (!role.key)
            continue;
        const channel::PluginRegistrar *registrar = host.registry().registrar(QString::fromLatin1(role.key));
        ASSERT_NE(registrar, nullptr) << role.key;
        EXPECT_FALSE(registrar->servedBy().isEmpty()) << role.key;
    }

    // The USB plug-in was created on its registrar and answers on its channel, with the
    // simulated camera it was asked for.
    ASSERT_NE(registered.portwatch, nullptr);
    ASSERT_NE(registered.portwatch->virtualBackend(), nullptr);
    channel::MethodChannel usb(host.applicationMessenger(), portwatch::PortwatchPlugin::kChannelName);
    std::optional<channel::MethodResponse> response;
    usb.invokeMethod(QStringLiteral("getInsertedUsbDevices"), channel::Value(),
                     [&](channel::MethodResponse r) { response = std::move(r); });
    ASSERT_TRUE(test::spinUntil([&] { return response.has_value(); }));
    const channel::ValueList *records = response->result.list();
    ASSERT_NE(records, nullptr);
    int cameras = 0;
    for (const channel::Value &record : *records) {
        const channel::StringMap *fields = record.stringMap();
        const channel::Value *vendor = fields ? fields->find(QStringLiteral("vendorId")) : nullptr;
        if (vendor && vendor->integer() && *vendor->integer() == portwatch::VirtualUsbBackend::kVendorId)
            ++cameras;
    }
    EXPECT_EQ(cameras, 1);

    // A second registration of the same list registers nothing twice.
    EXPECT_TRUE(registerGeneratedPlugins(host.registry(), RunnerOptions{}).empty());
    EXPECT_EQ(host.registry().keys(), expected);
}

} // namespace
} // namespace vidora
