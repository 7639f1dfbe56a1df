/*
 * Runs the album page: loads a folder's media records into a list model, keeps the user's
 * selection, and deletes, reveals, exports or opens records. Outside work goes through the
 * functions in services_, which applicationServices() connects to the store, device manager and
 * navigator. Button handlers start coroutines, and a coroutine that uses members after a wait
 * first checks that the controller still exists. The selection is held twice, as records in the
 * controller and as address marks in the model, so both must change together; setMediaList and
 * removeRecords do that when the list itself changes.
 */
#include "album_controller.h"

#include "media_store.h"

#include "core/app_zone.h"
#include "core/navigator.h"
#include "core/overlay_service.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "localization/localization.h"
#include "logging/app_log.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace vidora {

namespace {

// The album pages alive, oldest first; the newest is the active one.
std::vector<AlbumController *> &liveControllers()
{
    static std::vector<AlbumController *> controllers;
    return controllers;
}

// Reduces records to their addresses for quick membership tests. Two records match only if they
// are the same object, even when their paths are equal. The set keeps no record alive, so its
// addresses are only meaningful while the records are held elsewhere.
QSet<const AlbumModel *> identities(const QList<AlbumModelPtr> &records)
{
    QSet<const AlbumModel *> set;
    set.reserve(records.size());
    for (const AlbumModelPtr &r : records)
        set.insert(r.get());
    return set;
}

DevicesManager *applicationDevicesManager()
{
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->devicesManager() : nullptr;
}

MediaStore &applicationMediaStore()
{
    MediaStore *store = MediaStore::instance();
    // Throwing lets loading and deleting report a missing store through the same catch blocks that
    // turn other failures into an error message.
    if (!store)
        throw std::runtime_error("no media store");
    return *store;
}

} // namespace

// ---- AlbumListModel ----

int AlbumListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(records_.size());
}

QVariant AlbumListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= records_.size())
        return {};
    const AlbumModel &record = *records_.at(index.row());
    switch (role) {
    case PathRole:
        return record.path();
    case Qt::DisplayRole:
    case NameRole:
        return record.name();
    case FileTypeRole:
        return record.fileType();
    case IsVideoRole:
        return record.isVideo();
    case FileSizeRole:
        return record.fileSize();
    case SelectedRole:
        // The mark lives in the model and not in the record, so the viewer's copy of the list
        // carries no selection.
        return selected_.contains(&record);
    default:
        return {};
    }
}

QHash<int, QByteArray> AlbumListModel::roleNames() const
{
    return {{PathRole, "path"},         {NameRole, "name"},         {FileTypeRole, "fileType"},
            {IsVideoRole, "isVideo"},   {FileSizeRole, "fileSize"}, {SelectedRole, "selected"}};
}

void AlbumListModel::reset(QList<AlbumModelPtr> records, const QList<AlbumModelPtr> &selected)
{
    // Rows and marks are swapped inside one reset, so views never read new rows against old marks.
    // The selected records must be part of the new list, which setMediaList ensures.
    beginResetModel();
    records_ = std::move(records);
    selected_ = identities(selected);
    endResetModel();
}

void AlbumListModel::remove(const QList<AlbumModelPtr> &gone)
{
    const QSet<const AlbumModel *> drop = identities(gone);
    // From the end, one removal per run of neighbouring rows, so the rows before a run
    // keep their numbers while it is removed.
    for (qsizetype row = records_.size() - 1; row >= 0;) {
        // With rows 0 to 5 and records 1, 2 and 4 gone, row 5 is kept, row 4 is removed alone, row
        // 3 is kept, and rows 1 and 2 go as one run.
        if (!drop.contains(records_.at(row).get())) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && drop.contains(records_.at(first - 1).get()))
            --first;
        beginRemoveRows({}, int(first), int(row));
        // The marks go while the records are still in the list. A mark left behind could later
        // match a new record created at the same address.
        for (qsizetype r = first; r <= row; ++r)
            selected_.remove(records_.at(r).get());
        records_.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

void AlbumListModel::setSelected(const AlbumModelPtr &record, bool selected)
{
    // A record that is no longer listed is ignored, so the model never marks something it does not
    // show.
    const qsizetype row = records_.indexOf(record);
    if (row < 0)
        return;
    if (selected)
        selected_.insert(record.get());
    else
        selected_.remove(record.get());
    const QModelIndex at = index(int(row));
    Q_EMIT dataChanged(at, at, {SelectedRole});
}

void AlbumListModel::clearSelected()
{
    if (selected_.isEmpty())
        return;
    // The set is emptied before any signal goes out, so a view that reads SelectedRole in response
    // already gets false. Only rows that were marked are announced.
    const QSet<const AlbumModel *> was = std::exchange(selected_, {});
    for (qsizetype row = 0; row < records_.size(); ++row) {
        if (was.contains(records_.at(row).get())) {
            const QModelIndex at = index(int(row));
            Q_EMIT dataChanged(at, at, {SelectedRole});
        }
    }
}

// ---- AlbumController ----

AlbumController::Services AlbumController::applicationServices()
{
    Services services;
    services.loadAlbumModels = [](QString folder) { return applicationMediaStore().loadAlbumModels(std::move(folder)); };
    services.deleteFiles = [](QList<AlbumModelPtr> records) {
        return applicationMediaStore().deleteFiles(std::move(records));
    };
    // Without a store a reveal fails and an export does nothing, as the buttons expect.
    services.revealInFileManager = [](QString path) -> QCoro::Task<bool> {
        MediaStore *store = MediaStore::instance();
        if (!store)
            co_return false;
        QCoro::Task<bool> revealing = store->revealInFileManager(std::move(path));
        co_return co_await std::move(revealing);
    };
    services.exportToFolder = [](QStringList paths) -> QCoro::Task<void> {
        MediaStore *store = MediaStore::instance();
        if (!store)
            co_return;
        QCoro::Task<void> exporting = store->exportToFolder(std::move(paths));
        co_await std::move(exporting);
    };
    services.saveDirectory = [] {
        // The device manager's folder once it has prepared it, else the store's.
        if (DevicesManager *manager = applicationDevicesManager(); manager && !manager->saveDirectory().isEmpty())
            return manager->saveDirectory();
        MediaStore *store = MediaStore::instance();
        return store ? store->mediaFolder() : QString();
    };
    services.refreshLatestMedia = [] {
        // Started without waiting: the caller does not learn when the refresh ends.
        if (DevicesManager *manager = applicationDevicesManager())
            startDetached(manager->refreshLatestMedia());
    };
    services.openViewer = [](const QVariantMap &arguments) {
        if (Navigator *navigator = Navigator::instance())
            navigator->push(QString::fromLatin1(kViewerRoute), arguments);
    };
    return services;
}

AlbumController::AlbumController(QObject *parent) : QObject(parent), services_(applicationServices())
{
    liveControllers().push_back(this);
}

AlbumController::~AlbumController()
{
    auto &live = liveControllers();
    // Pages may be destroyed in any order, so the entry is searched for by value. active() then
    // falls back to the newest one left.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

AlbumController *AlbumController::active()
{
    const auto &live = liveControllers();
    return live.empty() ? nullptr : live.back();
}

void AlbumController::open()
{
    startDetached(openTask());
}

QCoro::Task<> AlbumController::openTask()
{
    const QString folder = services_.saveDirectory ? services_.saveDirectory() : QString();
    // A folder that cannot be created is only logged. The load still runs and shows its own result
    // on the page.
    if (!folder.isEmpty() && !QDir(folder).exists() && !QDir().mkpath(folder))
        appLog(QStringLiteral("[AlbumController] cannot create the media folder ") + folder, true);
    QCoro::Task<> loading = loadMediaFiles(folder);
    co_await std::move(loading);
}

QCoro::Task<> AlbumController::loadMediaFiles(QString folder)
{
    // Each load takes a new number, and only the latest may publish its result. If load 2 starts
    // while load 1 waits, load 1 finds 2 in loadGeneration_ and leaves quietly.
    const quint64 generation = ++loadGeneration_;
    setLoading(true);
    setErrorMessage(QString());
    // A blank folder means "reload the current one". If that is blank as well, the loader receives
    // an empty string.
    QString used = folder.trimmed().isEmpty() ? currentDirectory_ : folder;
    if (used.trimmed().isEmpty())
        used.clear();
    if (used != currentDirectory_) {
        currentDirectory_ = used;
        Q_EMIT currentDirectoryChanged();
    }

    const QPointer<AlbumController> self(this);
    QList<AlbumModelPtr> records;
    std::exception_ptr failure;
    try {
        if (!services_.loadAlbumModels)
            throw std::runtime_error("no media store");
        QCoro::Task<QList<AlbumModelPtr>> loading = services_.loadAlbumModels(used);
        records = co_await std::move(loading);
    } catch (...) {
        // The failure is kept for later so that an outdated load is discarded the same way whether
        // it succeeded or failed.
        failure = std::current_exception();
    }
    // The pointer must be tested first, because loadGeneration_ belongs to an object that may be
    // gone. An outdated load leaves the loading flag on for the newer one, which will clear it.
    if (!self || generation != self->loadGeneration_)
        co_return;
    if (failure) {
        // The old rows are dropped, so the error does not appear beside files from an earlier
        // load.
        setMediaList({});
        setErrorMessage(translate(LanguageIntl::loadMediaFilesFail) + QStringLiteral(": ") + describeError(failure));
    } else {
        setMediaList(std::move(records));
        if (mediaList().isEmpty())
            setErrorMessage(translate(LanguageIntl::noMediaFiles));
    }
    setLoading(false);
}

// Returns true only when the service reports success for the whole batch. A partial deletion or an
// exception gives false, and an exception also sets the error message. The list is updated here,
// so callers need not reload.
QCoro::Task<bool> AlbumController::deleteSelected(QList<AlbumModelPtr> records)
{
    const QPointer<AlbumController> self(this);
    bool deleted = false;
    std::exception_ptr failure;
    try {
        if (!services_.deleteFiles)
            throw std::runtime_error("no media store");
        QCoro::Task<bool> deleting = services_.deleteFiles(records);
        deleted = co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone there is no list left to update, but the caller still gets the outcome of
    // the deletion.
    if (!self)
        co_return deleted && !failure;
    if (failure) {
        setErrorMessage(translate(LanguageIntl::deleteMediaFilesFail) + QStringLiteral(": ") + describeError(failure));
        co_return false;
    }
    if (deleted) {
        removeRecords(records);
        if (services_.refreshLatestMedia)
            services_.refreshLatestMedia();
        co_return true;
    }

    // Some files were not deleted. The records whose files are gone (deleted now, or
    // already missing) leave the list, so no tile stands for a file that no longer
    // exists; the others stay. Looked up off the UI thread: a batch may be large.
    QFuture<QList<AlbumModelPtr>> looking = QtConcurrent::run([records] {
        QList<AlbumModelPtr> gone;
        for (const AlbumModelPtr &record : records) {
            if (record && !QFileInfo::exists(record->path()))
                gone.append(record);
        }
        return gone;
    });
    const QList<AlbumModelPtr> gone = co_await std::move(looking);
    if (!self)
        co_return false;
    if (!gone.isEmpty()) {
        removeRecords(gone);
        if (services_.refreshLatestMedia)
            services_.refreshLatestMedia();
    }
    co_return false;
}

AlbumModelPtr AlbumController::recordAt(int row) const
{
    // An out-of-range row gives null, which makes the tile handlers ignore a tap on a row that has
    // since disappeared.
    return row >= 0 && row < mediaList().size() ? mediaList().at(row) : nullptr;
}

void AlbumController::tapTile(int row)
{
    if (AlbumModelPtr record = recordAt(row))
        tap(record);
}

void AlbumController::longPressTile(int row)
{
    if (AlbumModelPtr record = recordAt(row))
        longPress(record);
}

void AlbumController::tap(const AlbumModelPtr &record)
{
    if (isSelectionMode_) {
        // removeOne both tests and removes, so one call decides the toggle. Taking away the last
        // record leaves selection mode on; cancelSelection or Escape ends it.
        const bool wasSelected = selectedItems_.removeOne(record);
        if (!wasSelected)
            selectedItems_.append(record);
        model_.setSelected(record, !wasSelected);
        Q_EMIT selectedItemsChanged();
        return;
    }
    const qsizetype index = mediaList().indexOf(record);
    if (index < 0 || !services_.openViewer)
        return;
    // The viewer works on its own copy: later changes of the album's list do not move it.
    const QList<AlbumModelPtr> copy = mediaList();
    // The index is a position in this same copy, so the two stay matched even if the album's list
    // changes later.
    services_.openViewer({{QStringLiteral("records"), QVariant::fromValue(copy)},
                          {QStringLiteral("index"), int(index)}});
}

void AlbumController::longPress(const AlbumModelPtr &record)
{
    // A long press only starts a selection, with the pressed record as its first entry. While the
    // mode is on, it does nothing.
    if (isSelectionMode_ || !record)
        return;
    setSelectionMode(true);
    if (!selectedItems_.contains(record)) {
        selectedItems_.append(record);
        model_.setSelected(record, true);
        Q_EMIT selectedItemsChanged();
    }
}

void AlbumController::cancelSelection()
{
    leaveSelectionMode();
}

bool AlbumController::handleEscape()
{
    // The result tells the caller whether Escape was used up here; outside selection mode it is
    // false and nothing changes.
    if (!isSelectionMode_)
        return false;
    leaveSelectionMode();
    return true;
}

void AlbumController::deleteButton()
{
    startDetached(deleteConfirmed());
}

void AlbumController::shareButton()
{
    startDetached(share());
}

void AlbumController::exportButton()
{
    startDetached(exportSelected());
}

QCoro::Task<> AlbumController::deleteConfirmed()
{
    const QPointer<AlbumController> self(this);
    // The records asked about are the selection now: whatever changes it while the
    // question is open does not change what the answer deletes.
    const QList<AlbumModelPtr> records = selectedItems_;
    QCoro::Task<bool> asking =
        showConfirmDialog(true, translate(LanguageIntl::confirmDelete), translate(LanguageIntl::confirmDeleteText),
                          translate(LanguageIntl::cancel), translate(LanguageIntl::confirm));
    const bool confirmed = co_await std::move(asking);
    // A refusal leaves the mode and the selection as they were. The pointer check comes first
    // because the page may close while the question is open.
    if (!self || !confirmed)
        co_return;
    // The mode is left before anything is deleted.
    leaveSelectionMode();
    // The selection is empty by now, so the deletion relies on the copy taken before the question.
    QCoro::Task<bool> deleting = deleteSelected(records);
    if (co_await std::move(deleting))
        showSuccess(translate(LanguageIntl::success));
}

QCoro::Task<> AlbumController::share()
{
    if (selectedItems_.isEmpty()) {
        showToast(translate(LanguageIntl::selectFile));
        co_return;
    }
    const QPointer<AlbumController> self(this);
    // Only the record selected first is revealed, however many are selected. Its path is copied
    // before the wait, so later changes to the selection do not matter.
    const QString path = selectedItems_.first()->path();
    bool revealed = false;
    if (services_.revealInFileManager) {
        QCoro::Task<bool> revealing = services_.revealInFileManager(path);
        revealed = co_await std::move(revealing);
    }
    // After a failure the selection stays, so the user can try again. The mode is left only once
    // the reveal has worked.
    if (!revealed) {
        showError(translate(LanguageIntl::fail));
        co_return;
    }
    if (self)
        self->leaveSelectionMode();
}

QCoro::Task<> AlbumController::exportSelected()
{
    if (!services_.exportToFolder)
        co_return;
    // The paths are collected before the wait, and no member is used after it, so no pointer check
    // is needed. Unlike share(), an export leaves the selection in place.
    QStringList paths;
    paths.reserve(selectedItems_.size());
    for (const AlbumModelPtr &record : std::as_const(selectedItems_))
        paths.append(record->path());
    QCoro::Task<void> exporting = services_.exportToFolder(paths);
    co_await std::move(exporting);
}

bool AlbumController::isSelectedRow(int row) const
{
    const AlbumModelPtr record = recordAt(row);
    return record && selectedItems_.contains(record);
}

int AlbumController::photoCount() const
{
    // Counted afresh by walking the whole list on each call, so there is no stored total to keep
    // in step.
    return int(std::count_if(mediaList().begin(), mediaList().end(),
                             [](const AlbumModelPtr &r) { return r->fileType() == kPhotoFileType; }));
}

int AlbumController::videoCount() const
{
    return int(std::count_if(mediaList().begin(), mediaList().end(),
                             [](const AlbumModelPtr &r) { return r->fileType() == kVideoFileType; }));
}

void AlbumController::setMediaList(QList<AlbumModelPtr> records)
{
    // A selection only ever holds records of the list.
    const QSet<const AlbumModel *> listed = identities(records);
    const qsizetype before = selectedItems_.size();
    // Records are matched by object, not by path. With A and B selected and only B in the new
    // list, B stays selected; a reload that creates new objects for the same files clears the
    // selection.
    selectedItems_.removeIf([&](const AlbumModelPtr &r) { return !listed.contains(r.get()); });
    model_.reset(std::move(records), selectedItems_);
    Q_EMIT mediaListChanged();
    if (selectedItems_.size() != before)
        Q_EMIT selectedItemsChanged();
}

void AlbumController::removeRecords(const QList<AlbumModelPtr> &records)
{
    if (records.isEmpty())
        return;
    // The given records need not all be listed or selected, since missing ones are skipped. The
    // rows go first and the selection follows, so both are up to date before the signals below.
    model_.remove(records);
    const QSet<const AlbumModel *> gone = identities(records);
    const qsizetype before = selectedItems_.size();
    selectedItems_.removeIf([&](const AlbumModelPtr &r) { return gone.contains(r.get()); });
    Q_EMIT mediaListChanged();
    if (selectedItems_.size() != before)
        Q_EMIT selectedItemsChanged();
}

void AlbumController::setLoading(bool loading)
{
    // Signals go out only on a real change; the two setters below follow the same rule.
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    Q_EMIT isLoadingChanged();
}

void AlbumController::setErrorMessage(const QString &message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = message;
    Q_EMIT errorMessageChanged();
}

void AlbumController::setSelectionMode(bool on)
{
    if (on == isSelectionMode_)
        return;
    // Only the flag changes here. Emptying the selection is the job of leaveSelectionMode, which
    // is why the mode should be ended through that method.
    isSelectionMode_ = on;
    Q_EMIT isSelectionModeChanged();
}

void AlbumController::leaveSelectionMode()
{
    // The mode ends before the selection is emptied, so listeners to selectedItemsChanged already
    // find it off. With nothing selected, that signal is not sent.
    setSelectionMode(false);
    if (selectedItems_.isEmpty())
        return;
    selectedItems_.clear();
    model_.clearSelected();
    Q_EMIT selectedItemsChanged();
}

} // namespace vidora
