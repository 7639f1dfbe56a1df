#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace vidora::capture {

// Moves `source` to `path`, or to the next free name beside it (unusedPath), never
// replacing a file. On one disk the file is linked under its new name and the old name
// removed, which needs no free space (a recording can end because the disk is full);
// across disks it is copied beside the target, renamed into place and the source
// removed. Answers the path written; throws std::runtime_error on failure (the source
// is then left where it was).
QString moveNewFile(const QString &source, const QString &path);

// moveNewFile on the thread pool; none (logged) on failure.
QCoro::Task<std::optional<QString>> moveCapturedVideo(QString source, QString path);

// The name a recovered recording gets in `folder` (ending in "/"): "Video_" with the
// capture stamp of the staging file's last change, ".mp4".
QString recoveredVideoPath(const QString &folder, const QString &staging);

// A staging file left by a recording that was cut off (a crash, a kill, a power cut)
// holds the user's video up to that moment. Non-empty: moved into `folder` as a
// recovered video; when that fails it stays where it is. Only an empty file (or a link
// to nothing) is deleted: a file that holds video is never deleted, even one that
// cannot be read.
struct StagingOutcome
{
    enum Kind { none, recovered, deleted, failed, setAside } kind = none;
    QString path;  // the recovered video, or the name it was set aside under
    QString error; // why it could not be recovered or deleted
};
StagingOutcome recoverStagingFile(const QString &staging, const QString &folder);

// A staging file that holds video and cannot be recovered before a new recording starts
// is set aside in its own folder, under "<name>.kept-<stamp of its last change>.<ext>"
// (the next free name), so that the camera never writes over it; recovery picks such
// files up with the staging file itself. Answers the new name; throws
// std::runtime_error when it cannot be moved (it then stays where it was).
QString setAsideStagingFile(const QString &staging);
// The staging file, when it exists, and the files set aside from it, oldest first.
QStringList stagedRecordings(const QString &staging);
// recoverStagingFile for each of stagedRecordings(staging).
QList<StagingOutcome> recoverStagedRecordings(const QString &staging, const QString &folder);

// Bytes free for this user on the disk that holds `path` (or its nearest existing
// folder); -1 when unknown.
qint64 freeBytesAt(const QString &path);

} // namespace vidora::capture
