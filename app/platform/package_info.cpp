/*
 * Gathers the application's and the machine's descriptive facts from Qt. The package facts are
 * kept in a mutex-guarded slot that read() refreshes and cached() fills on first use; the device
 * facts are read anew each time.
 */
#include "package_info.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QVariant>

#include <mutex>
#include <optional>

namespace vidora {

namespace {
std::mutex gPackageMutex;
std::optional<PackageInfo> gPackage;
} // namespace

PackageInfo PackageInfo::read()
{
    PackageInfo info;
    info.appName = QCoreApplication::applicationName();
    info.packageName = QCoreApplication::organizationDomain();
    info.version = QCoreApplication::applicationVersion();
    // Without an application object the build number stays empty, and that result is cached too.
    if (auto *app = QCoreApplication::instance())
        info.buildNumber = app->property("buildNumber").toString();
    std::lock_guard lock(gPackageMutex);
    gPackage = info;
    return info;
}

PackageInfo PackageInfo::cached()
{
    {
        // The lock must end with this block: read() takes the same non-recursive mutex and would
        // deadlock.
        std::lock_guard lock(gPackageMutex);
        if (gPackage)
            return *gPackage;
    }
    return read();
}

DeviceInfo DeviceInfo::read()
{
    DeviceInfo info;
#if defined(Q_OS_MACOS)
    info.platform = QStringLiteral("macos");
#else
    info.platform = QStringLiteral("linux");
#endif
    info.kernelVersion = QSysInfo::kernelVersion();
    info.productName = QSysInfo::prettyProductName();
    info.hostName = QSysInfo::machineHostName();
    return info;
}

} // namespace vidora
