#pragma once

// The application's media store and device layer over a temporary media folder, where
// the album and the viewer find them (MediaStore::instance, DeviceServices::instance),
// for view tests that load those screens.

#include "channel/binary_messenger.h"
#include "devices/device_services.h"
#include "media/media_store.h"
#include "platform/window_manager.h"

#include <QTemporaryDir>

namespace vidora::test {

struct AppMediaFolder
{
    AppMediaFolder()
    {
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        // The album opens on the device manager's folder: the temporary one.
        store.setMediaFolder(mediaDir.path());
        MediaStore::setInstance(&store);
        devices.setCaptureFolderProvider([this] { return store.mediaFolder(); });
        DeviceServices::setInstance(&devices);
    }
    ~AppMediaFolder()
    {
        DeviceServices::setInstance(nullptr);
        MediaStore::setInstance(nullptr);
    }
    AppMediaFolder(const AppMediaFolder &) = delete;
    AppMediaFolder &operator=(const AppMediaFolder &) = delete;

    bool isValid() const { return dataHome.isValid() && mediaDir.isValid(); }
    QString filePath(const QString &name) const { return mediaDir.filePath(name); }

    QTemporaryDir dataHome;
    QTemporaryDir mediaDir;
    MediaStore store;
    channel::MessengerPair messengers;
    DeviceServices devices{messengers.applicationEnd(), [] { return static_cast<WindowManager *>(nullptr); }};
};

} // namespace vidora::test
