#pragma once

#include "album_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>

namespace vidora {

// The rows of the album grid: one per record of the controller's media list, in its
// order, with whether the record is selected.
class AlbumListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { PathRole = Qt::UserRole + 1, NameRole, FileTypeRole, IsVideoRole, FileSizeRole, SelectedRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AlbumModelPtr> &records() const { return records_; }
    void reset(QList<AlbumModelPtr> records, const QList<AlbumModelPtr> &selected);
    // Drops the rows of `gone` (by identity), in as few removals as the rows allow.
    void remove(const QList<AlbumModelPtr> &gone);
    void setSelected(const AlbumModelPtr &record, bool selected);
    void clearSelected();

private:
    QList<AlbumModelPtr> records_;
    QSet<const AlbumModel *> selected_;
};

// The album screen's state: the media folder's records, newest first, the loading and
// error state, and the selection. A QML element created inside the album page, so it
// lives as long as the page; the viewer finds it through active() and deletes through
// it. Records are compared by identity: the selection holds the very objects of the
// media list.
class AlbumController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentDirectory READ currentDirectory NOTIFY currentDirectoryChanged)
    Q_PROPERTY(vidora::AlbumListModel *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY mediaListChanged)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY mediaListChanged)
    Q_PROPERTY(int videoCount READ videoCount NOTIFY mediaListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isSelectionMode READ isSelectionMode NOTIFY isSelectionModeChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedItemsChanged)
public:
    // What the album uses of the rest of the application. The defaults reach the
    // running application's media store, device manager and navigator; tests put fakes
    // in their place.
    struct Services {
        std::function<QCoro::Task<QList<AlbumModelPtr>>(QString folder)> loadAlbumModels;
        std::function<QCoro::Task<bool>(QList<AlbumModelPtr> records)> deleteFiles;
        std::function<QCoro::Task<bool>(QString path)> revealInFileManager;
        std::function<QCoro::Task<void>(QStringList paths)> exportToFolder;
        // The media folder the album opens on.
        std::function<QString()> saveDirectory;
        // Started, not waited for: the home screen's newest capture read again.
        std::function<void()> refreshLatestMedia;
        // The viewer pushed with {"records": QList<AlbumModelPtr>, "index": int}.
        std::function<void(const QVariantMap &arguments)> openViewer;
    };
    static Services applicationServices();

    static constexpr const char *kViewerRoute = "/viewer";

    explicit AlbumController(QObject *parent = nullptr);
    ~AlbumController() override;

    // The controller living with the album page; null when no album page exists.
    static AlbumController *active();

    void setServices(Services services) { services_ = std::move(services); }

    // Opening the screen: the media folder is created when missing, then loaded.
    Q_INVOKABLE void open();
    QCoro::Task<> openTask();
    // Loads `folder` (or, when it is blank, the folder loaded last) into the media list.
    QCoro::Task<> loadMediaFiles(QString folder);
    // Deletes the records' files; true when all were deleted. Deleted records leave the
    // media list (also after a partial failure: every record whose file is gone leaves
    // it, the others stay) and the device manager's newest capture is read again.
    QCoro::Task<bool> deleteSelected(QList<AlbumModelPtr> records);

    // The grid's gestures, by row of the media list.
    Q_INVOKABLE void tapTile(int row);
    Q_INVOKABLE void longPressTile(int row);
    void tap(const AlbumModelPtr &record);
    void longPress(const AlbumModelPtr &record);
    // The cancel element of the selection bar.
    Q_INVOKABLE void cancelSelection();
    // The Escape key: leaves selection mode; answers whether it did. Outside selection
    // mode it does nothing (the page still takes the key).
    Q_INVOKABLE bool handleEscape();

    // The selection bar's buttons.
    Q_INVOKABLE void deleteButton();
    Q_INVOKABLE void shareButton();
    Q_INVOKABLE void exportButton();
    QCoro::Task<> deleteConfirmed();
    QCoro::Task<> share();
    QCoro::Task<> exportSelected();

    Q_INVOKABLE bool isSelectedRow(int row) const;

    QString currentDirectory() const { return currentDirectory_; }
    const QList<AlbumModelPtr> &mediaList() const { return model_.records(); }
    const QList<AlbumModelPtr> &selectedItems() const { return selectedItems_; }
    AlbumListModel *model() { return &model_; }
    int count() const { return int(model_.records().size()); }
    int photoCount() const;
    int videoCount() const;
    bool isLoading() const { return isLoading_; }
    QString errorMessage() const { return errorMessage_; }
    bool isSelectionMode() const { return isSelectionMode_; }
    int selectedCount() const { return int(selectedItems_.size()); }

Q_SIGNALS:
    void currentDirectoryChanged();
    void mediaListChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void isSelectionModeChanged();
    void selectedItemsChanged();

private:
    AlbumModelPtr recordAt(int row) const;
    void setMediaList(QList<AlbumModelPtr> records);
    void removeRecords(const QList<AlbumModelPtr> &records);
    void setLoading(bool loading);
    void setErrorMessage(const QString &message);
    void setSelectionMode(bool on);
    void leaveSelectionMode();

    Services services_;
    AlbumListModel model_;
    QString currentDirectory_;
    bool isLoading_ = false;
    QString errorMessage_;
    bool isSelectionMode_ = false;
    QList<AlbumModelPtr> selectedItems_;
    // Raised by every load: an older load that resumes late leaves the list alone.
    quint64 loadGeneration_ = 0;
};

} // namespace vidora
