/*
 * Reveals a file in Finder by running the open program as an awaited child process, and turns a
 * failed start or a crash into error text.
 */
#include "file_revealer.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>

namespace vidora {

std::unique_ptr<FileRevealer> makePlatformFileRevealer()
{
    return std::make_unique<FinderFileRevealer>();
}

QCoro::Task<QString> FinderFileRevealer::reveal(QString path)
{
    QProcess process;
    const QStringList arguments{QStringLiteral("-R"), path};
    const bool started = co_await qCoro(process).start(QStringLiteral("/usr/bin/open"), arguments);
    if (!started)
        co_return process.errorString();
    // -1 waits without a time limit.
    co_await qCoro(process).waitForFinished(-1);
    if (process.error() == QProcess::Crashed)
        co_return process.errorString();
    co_return QString();
}

} // namespace vidora
