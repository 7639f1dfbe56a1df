// The staging file's recovery: what holds video is never deleted, a staging file set
// aside before a recording is found again, and recovery takes every one of them.
#include "capture/recording_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vidora::capture;

namespace {

// Creates or truncates the file, writes the bytes and then stamps the modification time the tests
// rely on. A failed ASSERT_TRUE returns from this helper only, so the calling test carries on and
// fails at its own checks.
void writeAt(const QString &path, const QByteArray &bytes, const QDateTime &changed)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // QFile buffers writes, so the bytes go out before the time is set; a write left until close
    // could move the modification time to now.
    file.flush();
    ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
}

// Gives an empty array for a file that cannot be opened, so comparing with non-empty text also
// proves that the file is still there.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(StagingRecovery, AFileThatHoldsVideoIsKeptWhenItCannotBeRecoveredAndAnEmptyOneGoes)
{
    QTemporaryDir root;
    const QString staging = root.filePath("cache/output.mp4");
    ASSERT_TRUE(QDir().mkpath(root.filePath("cache")));
    // A file where the media folder should be: nothing can be moved into it.
    const QString blocked = root.filePath("media");
    writeAt(blocked, "", QDateTime::currentDateTime());

    writeAt(staging, "a recording", QDateTime::currentDateTime());
    const StagingOutcome kept = recoverStagingFile(staging, blocked + "/");
    EXPECT_EQ(kept.kind, StagingOutcome::failed);
    EXPECT_FALSE(kept.error.isEmpty());
    EXPECT_EQ(contents(staging), "a recording");
    // Having no media folder counts as a failure too, and the video stays in place.
    EXPECT_EQ(recoverStagingFile(staging, QString()).kind, StagingOutcome::failed);
    EXPECT_EQ(contents(staging), "a recording");

    writeAt(staging, "", QDateTime::currentDateTime());
    // The media folder is still blocked here, so the deletion does not depend on a usable target.
    EXPECT_EQ(recoverStagingFile(staging, blocked + "/").kind, StagingOutcome::deleted);
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST(StagingRecovery, SetAsideFilesAreFoundAndRecoveredWithTheStagingFile)
{
    QTemporaryDir root;
    const QString staging = root.filePath("cache/output.mp4");
    ASSERT_TRUE(QDir().mkpath(root.filePath("cache")));
    // Fixed UTC times make the file names predictable: 05:06:07 on 2026-03-04 becomes
    // 20260304-050607. The names come from the file's modification time, not from the clock when
    // it is set aside.
    const QDateTime first(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QDateTime second(QDate(2026, 3, 4), QTime(6, 0, 0), Qt::UTC);
    writeAt(staging, "first", first);
    const QString asideFirst = setAsideStagingFile(staging);
    EXPECT_EQ(QFileInfo(asideFirst).fileName(), "output.kept-20260304-050607.mp4");
    EXPECT_FALSE(QFileInfo::exists(staging));
    writeAt(staging, "second", second);
    const QString asideSecond = setAsideStagingFile(staging);
    writeAt(staging, "third", QDateTime::currentDateTimeUtc());
    // Another program's file in the same folder is none of ours.
    writeAt(root.filePath("cache/output-other.mp4"), "not ours", first);

    // The order matters to this comparison: the staging file comes first, then the files set
    // aside, oldest first.
    EXPECT_EQ(stagedRecordings(staging), (QStringList{staging, asideFirst, asideSecond}));

    const QString media = root.filePath("media/");
    const QList<StagingOutcome> outcomes = recoverStagedRecordings(staging, media);
    ASSERT_EQ(outcomes.size(), 3);
    for (const StagingOutcome &outcome : outcomes)
        EXPECT_EQ(outcome.kind, StagingOutcome::recovered) << outcome.error.toStdString();
    // The modification time survives both moves, so the video's name carries it as well. The third
    // file has the current time, so only its outcome is checked.
    EXPECT_EQ(contents(media + "Video_20260304-050607.mp4"), "first");
    EXPECT_EQ(contents(media + "Video_20260304-060000.mp4"), "second");
    EXPECT_TRUE(stagedRecordings(staging).isEmpty());
    EXPECT_EQ(contents(root.filePath("cache/output-other.mp4")), "not ours");
}

} // namespace
