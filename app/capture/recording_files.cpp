/*
 * Gives recordings their place in the file system without replacing a file already there, and
 * rescues those left behind in staging. The moves all go through moveNewFile, which throws on
 * failure; moveCapturedVideo runs it on a worker thread and turns the exception into a logged
 * empty result, recoverStagingFile into an outcome. setAsideStagingFile and stagedRecordings share
 * one name pattern, so what the first puts aside the second finds again and
 * recoverStagedRecordings brings to the media folder. The files on disk are the only state between
 * calls.
 */
#include "recording_files.h"

#include "capture_files.h"
#include "capture_rules.h"

#include "logging/app_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <unistd.h>

namespace vidora::capture {

namespace {

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// Hard-links the source under a free name and then drops the old name, so the data has a name at
// every moment. Answers the path really used, which may differ from `path`. If only the unlink
// fails, the move still counts and both names remain.
QString moveNewFile(const QString &source, const QString &path)
{
    const QFileInfo from(source);
    if (!from.isFile())
        throw failure(QStringLiteral("no file to move at %1").arg(source));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw failure(QStringLiteral("cannot create the folder ") + folder);
    const QByteArray sourceName = QFile::encodeName(source);
    // link() never replaces: a name taken meanwhile is skipped for the next free one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = unusedPath(path);
        if (::link(sourceName.constData(), QFile::encodeName(candidate).constData()) == 0) {
            if (::unlink(sourceName.constData()) != 0)
                appLog(QStringLiteral("Cannot remove %1 after moving it: %2").arg(source, systemError(errno)));
            return candidate;
        }
        // Saved at once, because the string building and calls below may change errno.
        const int error = errno;
        if (error == EEXIST)
            continue;
        if (error != EXDEV && error != EPERM && error != ENOTSUP)
            throw failure(QStringLiteral("cannot move %1 to %2: %3").arg(source, candidate, systemError(error)));
        // Another disk (or one without links): copy, then let the source go.
        const std::optional<QString> copied = saveCapturedFileNow(CapturedFile{source, {}}, path, false, 0, 0);
        // Throws before the remove below, so a failed copy leaves the source in place.
        if (!copied)
            throw failure(QStringLiteral("cannot copy %1 to %2").arg(source, path));
        QFile::remove(source);
        return *copied;
    }
    throw failure(QStringLiteral("no free name for %1").arg(path));
}

QCoro::Task<std::optional<QString>> moveCapturedVideo(QString source, QString path)
{
    // The lambda holds its own copies of both paths, and the exception ends inside the worker.
    QFuture<std::optional<QString>> moving = QtConcurrent::run([source, path]() -> std::optional<QString> {
        try {
            return moveNewFile(source, path);
        } catch (const std::exception &e) {
            appLog(QStringLiteral("Error saving file: ") + QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    });
    co_return co_await moving;
}

// Named by the last write to the staging file, not by the time of recovery; the current time
// stands in when that cannot be read.
QString recoveredVideoPath(const QString &folder, const QString &staging)
{
    const QDateTime changed = QFileInfo(staging).lastModified();
    return QDir(folder).filePath(QStringLiteral("Video_")) + captureTimestamp(changed.isValid() ? changed : QDateTime::currentDateTime()) +
           QStringLiteral(".mp4");
}

StagingOutcome recoverStagingFile(const QString &staging, const QString &folder)
{
    StagingOutcome outcome;
    const QFileInfo info(staging);
    // exists() follows links and is false for a dangling one, which still has to be cleared away
    // below.
    if (!info.exists() && !info.isSymLink())
        return outcome;
    if (info.isFile() && info.size() > 0) {
        // It holds video: recovered, or left where it is, never deleted.
        outcome.kind = StagingOutcome::failed;
        // link() needs no reading of the content, so without this test an unreadable file could be
        // moved as if recovered.
        QFile probe(staging);
        if (!probe.open(QIODevice::ReadOnly)) {
            outcome.error = QStringLiteral("cannot read %1: %2").arg(staging, probe.errorString());
            return outcome;
        }
        probe.close();
        if (folder.isEmpty()) {
            outcome.error = QStringLiteral("no media folder to keep it in");
            return outcome;
        }
        try {
            outcome.path = moveNewFile(staging, recoveredVideoPath(folder, staging));
            outcome.kind = StagingOutcome::recovered;
        } catch (const std::exception &e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    }
    // An empty file or a dangling link ends here; of a link, only the link itself goes.
    if (QFile::remove(staging)) {
        outcome.kind = StagingOutcome::deleted;
    } else {
        outcome.kind = StagingOutcome::failed;
        outcome.error = QStringLiteral("cannot delete ") + staging;
    }
    return outcome;
}

namespace {

// "<folder>/<name>.kept-" for the staging file "<folder>/<name>.<ext>", and ".<ext>".
std::pair<QString, QString> setAsideAffixes(const QString &staging)
{
    // For "/s/rec.a.mp4" this gives "/s/rec.a.kept-" and ".mp4": only the last extension is split
    // off.
    const QFileInfo info(staging);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return {info.dir().filePath(info.completeBaseName() + QStringLiteral(".kept-")), suffix};
}

} // namespace

QString setAsideStagingFile(const QString &staging)
{
    const QDateTime changed = QFileInfo(staging).lastModified();
    const auto [prefix, suffix] = setAsideAffixes(staging);
    // Within the staging file's folder: a link, so no room is needed on a full disk.
    return moveNewFile(staging, prefix + captureTimestamp(changed.isValid() ? changed : QDateTime::currentDateTime()) +
                                    suffix);
}

// The staging file comes first, then those set aside, oldest change first (Time alone sorts newest
// first). Hidden keeps names that begin with a dot.
QStringList stagedRecordings(const QString &staging)
{
    QStringList found;
    const QFileInfo info(staging);
    if (info.exists() || info.isSymLink())
        found << staging;
    const auto [prefix, suffix] = setAsideAffixes(staging);
    const QFileInfo pattern(prefix);
    const QFileInfoList aside = QDir(pattern.absolutePath())
                                    .entryInfoList({pattern.fileName() + QLatin1Char('*') + suffix},
                                                   QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : aside)
        found << file.filePath();
    return found;
}

QList<StagingOutcome> recoverStagedRecordings(const QString &staging, const QString &folder)
{
    // The list is complete before the first move, and a file that fails does not stop the rest.
    QList<StagingOutcome> outcomes;
    for (const QString &file : stagedRecordings(staging))
        outcomes << recoverStagingFile(file, folder);
    return outcomes;
}

// Climbs to the nearest existing folder, since a missing path has no storage to ask: with only
// "/a" there, "/a/b/c.mp4" is answered for "/a". -1 means unknown, as opposed to 0 for a full
// disk.
qint64 freeBytesAt(const QString &path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        // The root is its own parent; without this the loop could run forever.
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace vidora::capture
