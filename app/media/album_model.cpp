/*
 * Builds the immutable record of one media file and renders it as a line of text or as a variant
 * map. makeAlbumModel passes its by-value arguments on by move, and the constructor moves them
 * into the members.
 */
#include "album_model.h"

namespace vidora {

AlbumModel::AlbumModel(QString path, QString name, QString fileType, QString fileSize, QString videoDuration,
                       QDateTime createTime)
    : path_(std::move(path)),
      name_(std::move(name)),
      fileType_(std::move(fileType)),
      fileSize_(std::move(fileSize)),
      videoDuration_(std::move(videoDuration)),
      createTime_(std::move(createTime))
{
}

QString AlbumModel::toString() const
{
    // An invalid createTime formats as empty text, so a record without a time ends in "createTime:
    // )".
    return QStringLiteral("AlbumModel(path: ") + path_ + QStringLiteral(", name: ") + name_
           + QStringLiteral(", fileType: ") + fileType_ + QStringLiteral(", fileSize: ") + fileSize_
           + QStringLiteral(", videoDuration: ") + videoDuration_ + QStringLiteral(", createTime: ")
           + createTime_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(')');
}

QVariantMap AlbumModel::toMap() const
{
    return {
        {QStringLiteral("path"), path_},
        {QStringLiteral("name"), name_},
        {QStringLiteral("fileType"), fileType_},
        {QStringLiteral("fileSize"), fileSize_},
        {QStringLiteral("videoDuration"), videoDuration_},
        {QStringLiteral("createTime"), createTime_},
    };
}

AlbumModelPtr makeAlbumModel(QString path, QString name, QString fileType, QString fileSize, QString videoDuration,
                             QDateTime createTime)
{
    // The shared object is the record's identity: copying the pointer keeps it, while a second
    // call with equal arguments makes a different record.
    return std::make_shared<const AlbumModel>(std::move(path), std::move(name), std::move(fileType),
                                              std::move(fileSize), std::move(videoDuration), std::move(createTime));
}

} // namespace vidora
