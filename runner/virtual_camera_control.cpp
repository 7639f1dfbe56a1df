/*
 * Drives the simulated cameras of a running application through a local socket, and holds the
 * client that sends one command to it. listen() makes sure that no other process answers, then
 * passes each received line to execute(), whose text goes back as one line. execute() sends plug
 * and unplug through the methods that change the USB side and the camera side together, and treats
 * hold and release on the camera side alone. Client and server meet through socketName().
 */
#include "virtual_camera_control.h"

#include "backends/virtual/virtual_backend.h"

#include "logging/app_log.h"
#include "platform/camera/virtual_cameras.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace vidora {

VirtualCameraControl::VirtualCameraControl(portwatch::VirtualUsbBackend &usb, QObject *parent)
    : QObject(parent)
    , usb_(usb)
{
}

// The user id keeps the sockets of different users apart: id 1000 gives
// "vidora-virtual-cameras-1000".
QString VirtualCameraControl::socketName()
{
    return QStringLiteral("vidora-virtual-cameras-%1").arg(::getuid());
}

bool VirtualCameraControl::listen()
{
    {
        // A socket someone answers on belongs to another running Vidora: taking it over
        // would leave that one unreachable. A socket nobody answers on is left over
        // from a run that ended and is removed.
        QLocalSocket probe;
        probe.connectToServer(socketName());
        if (probe.waitForConnected(1000)) {
            const QString message = QStringLiteral("another running Vidora answers virtual camera commands; "
                                                   "this one does not listen for them");
            appLog(QStringLiteral("[VirtualCameras] ") + message, true);
            std::fprintf(stderr, "vidora: %s\n", qPrintable(message));
            return false;
        }
    }
    server_ = new QLocalServer(this);
    // Only this user may drive the cameras.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Comes after the probe found nobody answering, because removing the name of a live server
    // would cut it off. A leftover socket file would make listen() fail with the address in use.
    QLocalServer::removeServer(socketName());
    if (!server_->listen(socketName())) {
        appLog(QStringLiteral("[VirtualCameras] control socket unavailable: ") + server_->errorString(), true);
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, hence the loop.
        while (QLocalSocket *client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                // Data can arrive in pieces: an unfinished line stays buffered until a later
                // readyRead completes it. Several commands on one connection are answered in
                // order.
                while (client->canReadLine()) {
                    const QString line = QString::fromUtf8(client->readLine(256)).trimmed();
                    client->write(execute(line).toUtf8() + '\n');
                }
                // A client that sends more than a command without a line end is dropped.
                if (client->bytesAvailable() > 256)
                    client->abort();
            });
        }
    });
    return true;
}

// The USB side chooses the number and the camera side follows it. When the USB side gives no
// positive number, the camera side is left alone, so both keep the same set.
int VirtualCameraControl::plug()
{
    const int number = usb_.plugCamera();
    if (number > 0)
        camera::VirtualCameras::plug(number);
    return number;
}

// The USB side goes first because it can refuse; the camera side changes only after it agreed.
bool VirtualCameraControl::unplug(int number)
{
    if (!usb_.unplugCamera(number))
        return false;
    camera::VirtualCameras::unplug(number);
    return true;
}

QString VirtualCameraControl::execute(const QString &command)
{
    // Skipping empty parts makes "  unplug   1 " the two words "unplug" and "1". The whole list is
    // compared below, so "plug 2" is an unknown command and not a plug.
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == QStringList{QStringLiteral("plug")}) {
        const int number = plug();
        appLog(QStringLiteral("[VirtualCameras] plug -> %1").arg(number));
        return number > 0 ? QStringLiteral("plugged %1").arg(number) : QStringLiteral("error all cameras attached");
    }
    if (words.size() == 2 && words[0] == QLatin1String("unplug")) {
        bool ok = false;
        const int number = words[1].toInt(&ok);
        // A word that is no number stops at ok, before unplug() is called. The error then quotes
        // the word itself, since number is 0 in that case: "unplug x" answers "error no camera x".
        const bool done = ok && unplug(number);
        appLog(QStringLiteral("[VirtualCameras] unplug %1 -> %2").arg(words[1], done ? "done" : "refused"));
        return done ? QStringLiteral("unplugged %1").arg(number) : QStringLiteral("error no camera %1").arg(words[1]);
    }
    if (words.size() == 2 && (words[0] == QLatin1String("hold") || words[0] == QLatin1String("release"))) {
        // "Another program" (a video call, a second capture tool) takes the camera or
        // lets it go; while it holds it, opening it here is refused as busy.
        bool ok = false;
        const int number = words[1].toInt(&ok);
        const bool hold = words[0] == QLatin1String("hold");
        const bool done = ok && (hold ? camera::VirtualCameras::holdByOtherProgram(number)
                                      : camera::VirtualCameras::releaseByOtherProgram(number));
        appLog(QStringLiteral("[VirtualCameras] %1 %2 -> %3").arg(words[0], words[1], done ? "done" : "refused"));
        if (done)
            return QStringLiteral("%1 %2").arg(hold ? QStringLiteral("held") : QStringLiteral("released")).arg(number);
        // The refusal itself carries no reason, so it is worked out afterwards: a word that is no
        // number or a camera that is not plugged in gives "no camera", and otherwise the answer
        // depends on whether hold or release was asked.
        const std::vector<int> plugged = usb_.pluggedCameras();
        if (!ok || std::find(plugged.begin(), plugged.end(), number) == plugged.end())
            return QStringLiteral("error no camera %1").arg(words[1]);
        return hold ? QStringLiteral("error camera %1 is open").arg(number)
                    : QStringLiteral("error camera %1 is not held").arg(number);
    }
    if (words == QStringList{QStringLiteral("list")}) {
        QStringList numbers;
        for (int n : usb_.pluggedCameras())
            numbers << QString::number(n);
        // Cameras 1 and 3 give "cameras 1 3"; with none attached only the word and a blank remain,
        // which the client trims.
        return QStringLiteral("cameras ") + numbers.join(QLatin1Char(' '));
    }
    if (words == QStringList{QStringLiteral("status")}) {
        // Calling an empty std::function would throw, so a status asked before a provider is set
        // gets an error answer.
        if (!statusProvider_)
            return QStringLiteral("error no status");
        return QStringLiteral("status ") + statusProvider_();
    }
    return QStringLiteral("error unknown command");
}

int runVirtualCameraCommand(const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(VirtualCameraControl::socketName());
    // Generous limits: a busy application (a sanitizer build on a loaded machine) answers
    // late, and a command it still carries out must not read as refused.
    if (!socket.waitForConnected(10000)) {
        std::fprintf(stderr, "vidora: no running Vidora with virtual cameras (%s)\n", qPrintable(socket.errorString()));
        return 1;
    }
    // The line end is what makes the server act, as it waits for a complete line.
    socket.write(command.toUtf8() + '\n');
    socket.flush();
    QByteArray answer;
    // Uses blocking waits, so no event loop is needed. The limit applies to each wait, not to the
    // whole answer; a timeout or a closed connection ends the loop with what has arrived so far.
    while (!answer.contains('\n') && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    const QString text = QString::fromUtf8(answer).trimmed();
    // The "error" prefix is the protocol's only sign of failure; an empty answer counts as failed
    // too.
    const bool failed = text.isEmpty() || text.startsWith(QLatin1String("error"));
    std::fprintf(failed ? stderr : stdout, "%s\n", qPrintable(text.isEmpty() ? QStringLiteral("error no answer") : text));
    return failed ? 1 : 0;
}

} // namespace vidora
