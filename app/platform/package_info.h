#pragma once

#include <QString>

namespace vidora {

// What the application knows about its own package. Read once, then cached.
struct PackageInfo {
    QString appName;     // "Vidora"
    QString packageName; // the bundle identifier (organisation domain)
    QString version;
    QString buildNumber;

    static PackageInfo read();   // reads and caches
    static PackageInfo cached(); // the cached value, read on first use
};

// The device facts of the machine we run on.
struct DeviceInfo {
    QString platform; // "linux" or "macos"
    QString kernelVersion;
    QString productName;
    QString hostName;

    static DeviceInfo read();
};

} // namespace vidora
