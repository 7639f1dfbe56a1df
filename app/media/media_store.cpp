/*
 * Lists, describes, deletes, reveals and exports media files. The disk work sits in free functions
 * that run on the thread pool through QtConcurrent and hand back plain results, with exceptions
 * already turned into error text. The MediaStore coroutines await those results, write the log
 * and, for an export, drive the overlays. Callers see failures as empty lists, null records or
 * false, with the reason only in the log or the overlay. Deleting is confined to the folder that
 * mediaFolder() names, while listing and export take their folder from the caller or the picker.
 */
#include "media_store.h"

#include "capture/capture_files.h"
#include "core/app_zone.h"
#include "core/overlay_service.h"
#include "localization/localization.h"
#include "logging/app_log.h"
#include "platform/paths.h"
#include "thumbnail_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <vector>

#include <unistd.h>

namespace vidora {

namespace {

// Log texts, exactly as the log readers expect them.
const QString kFolderMissing = QStringLiteral("目录不存在：");
const QString kListed = QStringLiteral("成功获取媒体文件列表，总数：");
const QString kListingFailed = QStringLiteral("获取媒体文件列表失败：");
const QString kRecordFailed = QStringLiteral("创建 AlbumModel 失败: ");
const QString kRecordFailedError = QStringLiteral(", 错误: ");
const QString kDeleted = QStringLiteral("文件删除成功：");
const QString kFileMissing = QStringLiteral("文件不存在：");
const QString kDeleteFailed = QStringLiteral("删除文件失败：");
const QString kRevealFailed = QStringLiteral("revealInFileManager error: ");

const QString kNoSuchFile = QStringLiteral("No such file or directory");

QString extensionOf(const QString &fileName)
{
    // Only the text after the last dot counts: "a.b.JPG" gives "jpg", ".jpg" gives "jpg", and both
    // "a" and "a." give the empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

QString nameOf(const QString &path)
{
    // Without a slash lastIndexOf answers -1, so the whole text is the name. A path ending in a
    // slash gives an empty name, which copyInto refuses.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QDateTime wholeSeconds(const QDateTime &time)
{
    // Takes off the millisecond part: 12:00:05.250 becomes 12:00:05.000.
    return time.addMSecs(-time.time().msec());
}

// One file's record from one status read; null (with `error` set) when the file is gone.
AlbumModelPtr readRecord(const QString &path, bool keepMilliseconds, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = kNoSuchFile;
        return nullptr;
    }
    const QDateTime modified = info.lastModified();
    // The lists are ordered by this time, so a file without a valid one is reported as an error
    // instead of becoming a record.
    if (!modified.isValid()) {
        *error = QStringLiteral("no modification time");
        return nullptr;
    }
    const QString name = nameOf(path);
    const QString type = mediaTypeOf(name);
    // A name with an unlisted extension still gets a record, as a photo. Listed folders do not
    // bring such names here, but buildAlbumModel accepts any path.
    const QString fileType = type.isEmpty() ? kPhotoFileType : type;
    const QString size = info.isFile() ? formatFileSize(info.size()) : QStringLiteral("0");
    // Milliseconds survive only for videos, and only when the caller asks. Other times are cut to
    // the whole second.
    const bool precise = keepMilliseconds && fileType == kVideoFileType;
    return makeAlbumModel(path, name, fileType, size, QString(), precise ? modified : wholeSeconds(modified));
}

// What listFolder hands from the pool thread to listMediaFiles; error is filled only when status
// is failed.
struct Listing {
    enum Status { ok, missing, failed } status = ok;
    QStringList files;
    QString error;
};

Listing listFolder(const QString &folder)
{
    Listing result;
    try {
        const QFileInfo info(folder);
        if (folder.isEmpty() || !info.isDir()) {
            result.status = Listing::missing;
            return result;
        }
        // Listing needs read permission and looking at the entries needs execute permission.
        // QDirIterator reports no errors, so without this check a closed folder would look like an
        // empty one.
        if (!info.isReadable() || !info.isExecutable()) {
            result.status = Listing::failed;
            result.error = QStringLiteral("Permission denied: ") + folder;
            return result;
        }
        const QDir dir(folder);
        // Without the Subdirectories flag the iterator stays at the top level. Hidden files are
        // included, and the extension decides below whether they count.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            if (isMediaFileName(name))
                result.files.append(dir.filePath(name));
        }
    } catch (...) {
        // Replaces the whole result, so names collected before the exception are not passed on
        // with a failed status.
        result = Listing{Listing::failed, {}, describeError(std::current_exception())};
    }
    return result;
}

struct RecordResult {
    AlbumModelPtr record;
    QString path;
    QString error;
};

// Gives one result per path, in the order of the paths. Exceptions are caught inside the loop, so
// one unreadable file costs only its own record and not the batch.
std::vector<RecordResult> readRecords(const QStringList &files)
{
    std::vector<RecordResult> results;
    results.reserve(size_t(files.size()));
    for (const QString &path : files) {
        RecordResult r{nullptr, path, {}};
        try {
            r.record = readRecord(path, true, &r.error);
        } catch (...) {
            r.record = nullptr;
            r.error = describeError(std::current_exception());
        }
        results.push_back(std::move(r));
    }
    return results;
}

// Reads only the times first, sorts them newest first, then builds a record for the first file
// that still can be read. The comparison uses full milliseconds, though the record returned
// carries whole seconds. Null means that no file had a usable time or that none could be read any
// more.
AlbumModelPtr newestRecord(const QStringList &files)
{
    struct Stamp {
        qint64 msecs;
        qsizetype index;
    };
    std::vector<Stamp> stamps;
    stamps.reserve(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo info(files.at(i));
        const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
        if (modified.isValid())
            stamps.push_back({modified.toMSecsSinceEpoch(), i});
    }
    // Stable, so files with equal times keep their order in the listing.
    std::stable_sort(stamps.begin(), stamps.end(), [](const Stamp &a, const Stamp &b) { return a.msecs > b.msecs; });
    // A file removed since its time was read gives way to the next newest.
    for (const Stamp &stamp : stamps) {
        QString ignored;
        if (AlbumModelPtr record = readRecord(files.at(stamp.index), false, &ignored))
            return record;
    }
    return nullptr;
}

// Starts as failed, so an outcome counts as a deletion only when removeFile says so.
struct DeleteOutcome {
    enum Status { deleted, missing, failed } status = failed;
    QString error;
};

bool isDirectlyInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // The parent is resolved, not the file itself, so a link in the folder is judged by where it
    // lies and not by what it points at. With folder "/m/", "/m/a.jpg" passes and "/m/sub/a.jpg"
    // does not.
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; without the first test two absent
    // folders would compare as equal.
    return !parent.isEmpty() && parent == canonicalFolder;
}

DeleteOutcome removeFile(const QString &path, const QString &mediaFolder)
{
    try {
        if (!isDirectlyInside(path, mediaFolder))
            return {DeleteOutcome::failed, QStringLiteral("not a file of the media folder: ") + path};
        const QFileInfo info(path);
        // A directory is answered as missing, so it is never handed to remove().
        if (!info.exists() || info.isDir())
            return {DeleteOutcome::missing, {}};
        QFile file(path);
        if (!file.remove())
            return {DeleteOutcome::failed, file.errorString() + QStringLiteral(": ") + path};
        // Its thumbnails in the cache that file managers share go with it.
        removeThumbnails(path);
        return {DeleteOutcome::deleted, {}};
    } catch (...) {
        return {DeleteOutcome::failed, describeError(std::current_exception())};
    }
}

// Copies `source` into `folder` under its own name. The copy is written to a new file
// beside the target and renamed over the name when complete, so a failed copy leaves
// neither a partial file nor a damaged earlier file under the name. The rename replaces
// the name itself: a symbolic link there is replaced, never written through, so what it
// points at (anywhere on the disk) stays as it was and a dangling one makes no file
// appear where it points.
// Answers the empty text on success, otherwise what went wrong.
QString copyInto(const QString &source, const QString &folder)
{
    try {
        const QString name = nameOf(source);
        if (name.isEmpty())
            return QStringLiteral("No file name in ") + source;
        const QString target = QDir(folder).filePath(name);
        const QFileInfo targetInfo(target);
        // Exported into the media folder itself: the file is there already. A link to
        // it is not the file, and is replaced by a copy.
        const QString canonicalSource = QFileInfo(source).canonicalFilePath();
        // canonicalSource is empty when the source does not exist; that case goes on to open(),
        // which supplies the error text.
        if (!targetInfo.isSymLink() && !canonicalSource.isEmpty() && canonicalSource == targetInfo.canonicalFilePath())
            return {};
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot open ") + source + QStringLiteral(": ") + in.errorString();
        QFile out;
        try {
            // A failure arrives as an exception, but the text shown to the user is taken from out.
            capture::openNewFileBeside(out, target);
        } catch (const std::exception &) {
            return QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + out.errorString();
        }
        // Callers pass the error as finished text, evaluated before the lambda runs, because
        // remove() can change both errno and the file's own error string.
        const auto abandon = [&out, &target](const QString &error) {
            out.remove();
            return QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + error;
        };
        // Copies in pieces of 1 MiB, so memory use does not grow with the file. A file of 2.5 MiB
        // takes reads of 1, 1 and 0.5 MiB, then a read of 0 that ends the loop.
        std::vector<char> buffer(size_t(1) << 20);
        for (;;) {
            const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
            // A negative count is a read error and 0 is the end of the file; mixing them up would
            // give a cut-off copy the final name.
            if (n < 0) {
                out.remove();
                return QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + in.errorString();
            }
            if (n == 0)
                break;
            if (out.write(buffer.data(), n) != n)
                return abandon(out.errorString());
        }
        // On the disk before it takes the name, so a crash cannot leave an empty file there.
        if (!out.flush())
            return abandon(out.errorString());
        // fsync sees only what the kernel holds, so flush() has to empty Qt's own buffer first.
        if (::fsync(out.handle()) != 0)
            return abandon(qt_error_string(errno));
        out.close();
        // std::rename replaces an existing target in one step, which QFile::rename refuses to do.
        // It works only within one file system, hence the temporary file beside the target.
        if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
            return abandon(qt_error_string(errno));
        return {};
    } catch (...) {
        return describeError(std::current_exception());
    }
}

} // namespace

QString mediaTypeOf(const QString &fileName)
{
    // The entries are lower case because extensionOf lowers its answer. The sets are built once,
    // on first use, and only read afterwards, so pool threads can share them.
    static const QSet<QString> photos{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("webp"),
                                      QStringLiteral("heic"), QStringLiteral("heif")};
    static const QSet<QString> videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"),
                                      QStringLiteral("mkv"), QStringLiteral("flv"), QStringLiteral("wmv"),
                                      QStringLiteral("3gp"), QStringLiteral("webm")};
    const QString extension = extensionOf(fileName);
    if (photos.contains(extension))
        return kPhotoFileType;
    if (videos.contains(extension))
        return kVideoFileType;
    // Empty means not a media file; isMediaFileName and readRecord both rely on it.
    return {};
}

bool isMediaFileName(const QString &fileName)
{
    return !mediaTypeOf(fileName).isEmpty();
}

QString formatFileSize(qint64 bytes)
{
    // Units are steps of 1024: 1023 gives "1023 B", 1024 gives "1.00 KB" and 1536 gives "1.50 KB".
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return QString::number(double(bytes) / double(kKiB), 'f', 2) + QStringLiteral(" KB");
    if (bytes < kGiB)
        return QString::number(double(bytes) / double(kMiB), 'f', 2) + QStringLiteral(" MB");
    return QString::number(double(bytes) / double(kGiB), 'f', 2) + QStringLiteral(" GB");
}

AlbumModelPtr buildAlbumModel(const QString &path)
{
    QString error;
    if (AlbumModelPtr record = readRecord(path, false, &error))
        return record;
    // A file that cannot be read still gets a record, with size "0" and an invalid time, so
    // callers need not handle null for it.
    const QString name = nameOf(path);
    const QString type = mediaTypeOf(name);
    return makeAlbumModel(path, name, type.isEmpty() ? kPhotoFileType : type, QStringLiteral("0"), QString(),
                          QDateTime());
}

MediaStore::MediaStore(QObject *parent) : QObject(parent), revealer_(makePlatformFileRevealer()) {}

MediaStore::~MediaStore()
{
    ServiceInstance<MediaStore>::clearIf(this);
}

QString MediaStore::mediaFolder() const
{
    // A folder given to setMediaFolder wins over the default. Without either the answer is empty,
    // which listFolder treats as missing and isDirectlyInside refuses.
    if (!mediaFolder_.isEmpty())
        return mediaFolder_;
    QString base = Paths::applicationSupportDirectory();
    if (base.isEmpty())
        return {};
    // Keeps the joined path free of doubled slashes: "/x//" leads to "/x/Vidora/".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Vidora/");
}

void MediaStore::setMediaFolder(const QString &folder)
{
    mediaFolder_ = folder;
    // An empty folder stays empty, which brings back the default in mediaFolder(); others end in a
    // slash, as the default does.
    if (!mediaFolder_.isEmpty() && !mediaFolder_.endsWith(QLatin1Char('/')))
        mediaFolder_ += QLatin1Char('/');
}

void MediaStore::setFileRevealer(std::unique_ptr<FileRevealer> revealer)
{
    // Destroys the previous revealer even while a reveal of it is suspended, so implementations
    // must not touch their members after a co_await.
    revealer_ = std::move(revealer);
}

void MediaStore::setFolderPicker(std::unique_ptr<FolderPicker> picker)
{
    picker_ = std::move(picker);
}

QCoro::Task<QStringList> MediaStore::listMediaFiles(QString folder) const
{
    Listing listing;
    try {
        listing = co_await QtConcurrent::run(&listFolder, folder);
    } catch (...) {
        listing = Listing{Listing::failed, {}, describeError(std::current_exception())};
    }
    // A missing folder, a failed listing and a folder without media all give an empty list; only
    // the log tells them apart.
    switch (listing.status) {
    case Listing::missing:
        appLog(kFolderMissing + folder);
        co_return QStringList();
    case Listing::failed:
        appLog(kListingFailed + listing.error);
        co_return QStringList();
    case Listing::ok:
        break;
    }
    appLog(kListed + QString::number(listing.files.size()));
    co_return listing.files;
}

QCoro::Task<QList<AlbumModelPtr>> MediaStore::loadAlbumModels(QString folder) const
{
    // Listing and reading are separate jobs, so a file can vanish in between. It then comes back
    // as a failed record, which is logged and left out.
    const QStringList files = co_await listMediaFiles(folder);
    co_return co_await albumModelsFor(files);
}

QCoro::Task<QList<AlbumModelPtr>> MediaStore::albumModelsFor(QStringList files) const
{
    std::vector<RecordResult> results;
    try {
        results = co_await QtConcurrent::run(&readRecords, files);
    } catch (...) {
        appLog(kListingFailed + describeError(std::current_exception()));
        co_return QList<AlbumModelPtr>();
    }
    QList<AlbumModelPtr> records;
    records.reserve(qsizetype(results.size()));
    for (const RecordResult &r : results) {
        if (r.record)
            records.append(r.record);
        else
            appLog(kRecordFailed + r.path + kRecordFailedError + r.error);
    }
    // Newest first. Photo times are whole seconds, so photos taken at 5.1 and 5.9 s tie, and the
    // stable sort leaves them in listing order.
    std::stable_sort(records.begin(), records.end(), [](const AlbumModelPtr &a, const AlbumModelPtr &b) {
        return a->createTime() > b->createTime();
    });
    co_return records;
}

QCoro::Task<AlbumModelPtr> MediaStore::findLatestMedia(QString folder) const
{
    const QStringList files = co_await listMediaFiles(folder);
    if (files.isEmpty())
        co_return AlbumModelPtr();
    try {
        co_return co_await QtConcurrent::run(&newestRecord, files);
    } catch (...) {
        appLog(kListingFailed + describeError(std::current_exception()));
        co_return AlbumModelPtr();
    }
}

QCoro::Task<bool> MediaStore::deleteFile(QString path) const
{
    DeleteOutcome outcome;
    try {
        // mediaFolder() is evaluated here, before the job starts, so a later setMediaFolder does
        // not change which folder this deletion is checked against.
        outcome = co_await QtConcurrent::run(&removeFile, path, mediaFolder());
    } catch (...) {
        outcome = DeleteOutcome{DeleteOutcome::failed, describeError(std::current_exception())};
    }
    switch (outcome.status) {
    case DeleteOutcome::deleted:
        appLog(kDeleted + path);
        co_return true;
    case DeleteOutcome::missing:
        appLog(kFileMissing + path);
        co_return false;
    case DeleteOutcome::failed:
        break;
    }
    appLog(kDeleteFailed + outcome.error);
    co_return false;
}

QCoro::Task<bool> MediaStore::deleteFiles(QList<AlbumModelPtr> records) const
{
    // Goes on past failures: if the second of three files is missing, the first and third are
    // still deleted and the answer is false. A null record counts as a failure, and an empty list
    // answers true.
    bool all = true;
    for (const AlbumModelPtr &record : records) {
        if (!record) {
            all = false;
            continue;
        }
        if (!co_await deleteFile(record->path()))
            all = false;
    }
    co_return all;
}

QCoro::Task<bool> MediaStore::revealInFileManager(QString path) const
{
    QString error;
    if (!revealer_) {
        error = QStringLiteral("no file manager on this platform");
    } else {
        try {
            error = co_await revealer_->reveal(path);
        } catch (...) {
            error = describeError(std::current_exception());
        }
    }
    // Empty text is the revealer's sign of success.
    if (error.isEmpty())
        co_return true;
    appLog(kRevealFailed + error);
    co_return false;
}

QCoro::Task<void> MediaStore::exportToFolder(QStringList paths) const
{
    if (!picker_) {
        appLog(QStringLiteral("[exportToFolder] no folder picker"), true);
        co_return;
    }
    std::optional<QString> folder;
    try {
        folder = co_await picker_->pickFolder();
    } catch (...) {
        appLog(QStringLiteral("[exportToFolder] folder picker failed: ") + describeError(std::current_exception()), true);
        co_return;
    }
    // Cancelling ends here, before the loading overlay appears, and shows no message.
    if (!folder)
        co_return;

    // From here on, both ways out must call dismissLoading() first. Exceptions from the copy are
    // turned into text below so that they cannot skip it.
    showLoading();
    for (const QString &path : paths) {
        QString error;
        try {
            error = co_await QtConcurrent::run(&copyInto, path, *folder);
        } catch (...) {
            error = describeError(std::current_exception());
        }
        // The first failure ends the export: with three paths and a failing second, the first copy
        // stays and the third is not tried.
        if (!error.isEmpty()) {
            appLog(QStringLiteral("[exportToFolder] ") + error, true);
            dismissLoading();
            showError(translate(LanguageIntl::fail) + error);
            co_return;
        }
    }
    dismissLoading();
    showSuccess(translate(LanguageIntl::success));
}

} // namespace vidora
