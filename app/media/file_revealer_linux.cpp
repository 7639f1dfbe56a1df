#include "file_revealer.h"

#include "logging/app_log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <qcoro/qcorodbus.h>

namespace vidora {

namespace {
// Long enough for the bus to start a file manager by activation.
constexpr int kShowItemsTimeoutMs = 10000;
} // namespace

std::unique_ptr<FileRevealer> makePlatformFileRevealer()
{
    return std::make_unique<FreedesktopFileRevealer>();
}

FreedesktopFileRevealer::FreedesktopFileRevealer(QDBusConnection bus, QString opener)
    : bus_(std::move(bus)), opener_(std::move(opener))
{
}

QCoro::Task<QString> FreedesktopFileRevealer::reveal(QString path)
{
    // The revealer may be replaced (and deleted) while the file manager is asked: what
    // the fallback needs is copied first.
    const QString opener = opener_;
    QString busError = QStringLiteral("no session bus");
    if (bus_.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        const QDBusMessage reply = co_await bus_.asyncCall(call, kShowItemsTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return QString();
        busError = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    }

    // No file manager answered: open the containing folder instead.
    const QString folder = QFileInfo(path).absolutePath();
    appLog(QStringLiteral("[revealInFileManager] no file manager answered (") + busError
           + QStringLiteral("), opening ") + folder);
    if (!QProcess::startDetached(opener, {folder}))
        co_return QStringLiteral("cannot start ") + opener;
    co_return QString();
}

} // namespace vidora
