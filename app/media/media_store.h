#pragma once

#include "platform/service_instance.h"

#include "album_model.h"
#include "file_revealer.h"
#include "folder_picker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace vidora {

// "1" for a photo, "2" for a video, decided by the text after the last "." of the
// file name, lower-cased; the empty text for any other file (not a media file).
QString mediaTypeOf(const QString &fileName);
bool isMediaFileName(const QString &fileName);

// "512 B", "1.50 KB", "1024.00 KB", "1.00 MB", "1.00 GB".
QString formatFileSize(qint64 bytes);

// The record of one file, read synchronously (safe on any thread): the name after the
// last "/", the type (a non-media name counts as a photo), the formatted size ("0"
// for anything but a file) and the modification time truncated to whole seconds.
// A missing file gives size "0" and an invalid time.
AlbumModelPtr buildAlbumModel(const QString &path);

// The media folder and its files: which files are media, their records, deleting,
// showing a file in the file manager and copying files out. It keeps no state beyond
// its platform components; one instance is owned by the application's services.
// Listing and file-status work runs on the global thread pool and is awaited, so
// large folders never block the event loop. No operation throws.
class MediaStore : public QObject
{
    Q_OBJECT
public:
    explicit MediaStore(QObject *parent = nullptr);
    ~MediaStore() override;

    // The instance of the running application; set by the composition root.
    static MediaStore *instance() { return ServiceInstance<MediaStore>::get(); }
    static void setInstance(MediaStore *store) { ServiceInstance<MediaStore>::set(store); }

    // <application support>/Vidora/ (ends in "/"); empty when the platform reports no
    // application-support directory. setMediaFolder overrides it (tests, tools);
    // an empty text returns to the default.
    QString mediaFolder() const;
    void setMediaFolder(const QString &folder);

    // Platform components; the store owns them. The revealer defaults to the
    // platform's; without a picker, exporting logs and does nothing.
    void setFileRevealer(std::unique_ptr<FileRevealer> revealer);
    void setFolderPicker(std::unique_ptr<FolderPicker> picker);

    // The media files at the top level of `folder`, in listing order (links followed).
    QCoro::Task<QStringList> listMediaFiles(QString folder) const;
    // The records of `folder`'s media files, newest first.
    QCoro::Task<QList<AlbumModelPtr>> loadAlbumModels(QString folder) const;
    // The records of files listed earlier, newest first; files that can no longer be
    // read are left out with a log line. Videos keep millisecond times, photos whole seconds.
    QCoro::Task<QList<AlbumModelPtr>> albumModelsFor(QStringList files) const;
    // The record of the most recently modified media file, or null.
    QCoro::Task<AlbumModelPtr> findLatestMedia(QString folder) const;

    // Deletes one file directly inside the media folder, with its thumbnails in the
    // shared cache; true when it was deleted.
    QCoro::Task<bool> deleteFile(QString path) const;
    // Deletes the records' files in order, trying every one; true when all were deleted.
    QCoro::Task<bool> deleteFiles(QList<AlbumModelPtr> records) const;

    // Shows the file in the file manager; true when the request was made without error.
    QCoro::Task<bool> revealInFileManager(QString path) const;

    // Asks for a folder and copies the files into it under their own names, each
    // replacing what has that name there only once it is completely written; a symbolic
    // link of that name is replaced itself, never written through. Stops at the first
    // failure. Reports by notification; a cancelled picker does nothing.
    QCoro::Task<void> exportToFolder(QStringList paths) const;

private:
    QString mediaFolder_;
    std::unique_ptr<FileRevealer> revealer_;
    std::unique_ptr<FolderPicker> picker_;
};

} // namespace vidora
