#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vidora {

namespace portwatch {
class VirtualUsbBackend;
}

// Plugs and unplugs the simulated cameras while the application runs, on both sides at
// once: the USB plug-in reports the camera and the camera component lists its capture
// device. Commands arrive on a local socket, one line each:
//   "plug"       -> "plugged N"      (the lowest free number)
//   "unplug N"   -> "unplugged N"
//   "list"       -> "cameras 1 2 ..."
// anything else, or a command that cannot be carried out, -> "error <reason>".
class VirtualCameraControl : public QObject
{
    Q_OBJECT
public:
    explicit VirtualCameraControl(portwatch::VirtualUsbBackend &usb, QObject *parent = nullptr);

    // The socket name for this user; `vidora --virtual-camera-command CMD` talks to it.
    static QString socketName();
    bool listen();

    int plug();
    bool unplug(int number);
    QString execute(const QString &command);

private:
    portwatch::VirtualUsbBackend &usb_;
    QLocalServer *server_ = nullptr;
};

// `vidora --virtual-camera-command CMD`: sends one command to the running application,
// prints the answer and answers the exit code (0 when it was carried out).
int runVirtualCameraCommand(const QString &command);

} // namespace vidora
