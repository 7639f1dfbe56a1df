#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace vidora {

// The file types of the media folder, as the records carry them.
inline const QString kPhotoFileType = QStringLiteral("1");
inline const QString kVideoFileType = QStringLiteral("2");

// One media file of the media folder, immutable once built. Records have identity:
// two records are the same only if they are the same object, so they exist only
// behind AlbumModelPtr and lists of them are searched by pointer.
class AlbumModel
{
public:
    AlbumModel(QString path, QString name, QString fileType, QString fileSize, QString videoDuration,
               QDateTime createTime);
    AlbumModel(const AlbumModel &) = delete;
    AlbumModel &operator=(const AlbumModel &) = delete;

    const QString &path() const { return path_; }
    const QString &name() const { return name_; }
    const QString &fileType() const { return fileType_; }
    const QString &fileSize() const { return fileSize_; }
    const QString &videoDuration() const { return videoDuration_; }
    const QDateTime &createTime() const { return createTime_; }

    bool isVideo() const { return fileType_ == kVideoFileType; }

    // "AlbumModel(path: ..., name: ..., fileType: ..., fileSize: ..., videoDuration: ..., createTime: ...)"
    QString toString() const;
    // {"path", "name", "fileType", "fileSize", "videoDuration", "createTime"}; createTime is a QDateTime.
    QVariantMap toMap() const;

private:
    QString path_;
    QString name_;
    QString fileType_;
    QString fileSize_;
    QString videoDuration_;
    QDateTime createTime_;
};

using AlbumModelPtr = std::shared_ptr<const AlbumModel>;

AlbumModelPtr makeAlbumModel(QString path, QString name, QString fileType, QString fileSize, QString videoDuration,
                             QDateTime createTime);

} // namespace vidora

Q_DECLARE_METATYPE(vidora::AlbumModelPtr)
Q_DECLARE_METATYPE(QList<vidora::AlbumModelPtr>)
