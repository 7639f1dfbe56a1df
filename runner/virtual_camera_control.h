#pragma once

#include <QObject>
#include <QString>

#include <functional>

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
//   "hold N"     -> "held N"         another program opens camera N: an open here is
//                                    refused as busy until it lets go
//   "release N"  -> "released N"     the other program lets camera N go
//   "list"       -> "cameras 1 2 ..."
//   "status"     -> what the application is doing, from the status provider:
//                   "status selected=<device> camera=<capture id> devices=<n> streaming=0|1 pipelines=<n>
//                    recording=0|1 frame=<W>x<H>|none frames=<n> preview=<state>" (the frames handed
//                    to the preview; the camera owner's state: closed, loading, streaming, busy,
//                    failed)
// anything else, or a command that cannot be carried out, -> "error <reason>".
// One process answers: a second instance finds the socket taken and does not listen.
class VirtualCameraControl : public QObject
{
    Q_OBJECT
public:
    explicit VirtualCameraControl(portwatch::VirtualUsbBackend &usb, QObject *parent = nullptr);

    // The socket name for this user; `vidora --virtual-camera-command CMD` talks to it.
    static QString socketName();
    // False, with a log line and a message on standard error, when the socket cannot be
    // had (another running Vidora answers on it).
    bool listen();
    // The text after "status ", read when the command arrives.
    void setStatusProvider(std::function<QString()> provider) { statusProvider_ = std::move(provider); }

    int plug();
    bool unplug(int number);
    QString execute(const QString &command);

private:
    portwatch::VirtualUsbBackend &usb_;
    QLocalServer *server_ = nullptr;
    std::function<QString()> statusProvider_;
};

// `vidora --virtual-camera-command CMD`: sends one command to the running application,
// prints the answer (an error on standard error) and answers the exit code (0 when it
// was carried out).
int runVirtualCameraCommand(const QString &command);

} // namespace vidora
