/*
 * Runs the toasts, notifications, loading overlay, dialogs and banner that lie above the pages.
 * Toasts wait in a queue and share one timer, while each notification has a timer of its own.
 * Dialogs are rows of DialogModel; the functions that open a confirmation or pop-up suspend until
 * dialogFinished carries their id, and finishDialog() is the one place that removes a row and
 * emits that signal. As a navigator observer the service closes the pop-ups of routes that go
 * away. The free functions at the end forward to the current instance and do nothing, or answer
 * false, when there is none.
 */
#include "overlay_service.h"

#include "logging/app_log.h"

#include <QJSEngine>
#include <QLocale>
#include <QQuickItem>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>

namespace vidora {

namespace {

QString kindName(NotificationKind kind)
{
    switch (kind) {
    case NotificationKind::success: return QStringLiteral("success");
    case NotificationKind::failure: return QStringLiteral("failure");
    case NotificationKind::warning: return QStringLiteral("warning");
    case NotificationKind::error: return QStringLiteral("error");
    }
    return QStringLiteral("success");
}
} // namespace

// With a base of 1000, a text of 30 has 20 extra characters: 1000 + 20 * 20 = 1400 ms, or 1000 +
// 20 * 200 = 5000 ms for "zh". The code must be exactly "zh"; a form such as "zh_CN" gets the
// short rate.
int displayTime(const QString &text, int baseMs, const QString &languageCode)
{
    const int per = languageCode == QLatin1String("zh") ? 200 : 20;
    const qsizetype extra = std::max<qsizetype>(0, text.size() - 10);
    // Computed in 64 bits so that a very long text can't overflow before the cap is applied.
    const qint64 time = baseMs + qint64(per) * extra;
    return int(std::min<qint64>(time, 5000));
}

// Rounds to the nearest whole percent: 0.256 gives "26%". A tiny progress such as 0.004 gives
// "0%", while exactly 0 gives an empty text.
QString saveProgressText(double progress)
{
    if (std::isnan(progress) || progress == 0.0)
        return {};
    return QString::number(std::lround(progress * 100.0)) + QLatin1Char('%');
}

// ---- NotificationModel ----

int NotificationModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant NotificationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(items_.size()))
        return {};
    const Item &item = items_[size_t(index.row())];
    switch (role) {
    case IdRole: return item.id;
    case KindRole: return kindName(item.kind);
    case TextRole:
    case Qt::DisplayRole: return item.text;
    }
    return {};
}

QHash<int, QByteArray> NotificationModel::roleNames() const
{
    return {{IdRole, "notificationId"}, {KindRole, "kind"}, {TextRole, "text"}};
}

// Ids count up and aren't reused. The timer captures the id and not the row, because rows shift
// when an earlier notification closes.
int NotificationModel::add(NotificationKind kind, const QString &text, int durationMs)
{
    const int id = nextId_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(durationMs);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { remove(id); });
    timer->start();
    beginInsertRows({}, int(items_.size()), int(items_.size()));
    items_.push_back(Item{id, kind, text, std::move(timer)});
    endInsertRows();
    return id;
}

void NotificationModel::remove(int id)
{
    auto it = std::find_if(items_.begin(), items_.end(), [id](const Item &i) { return i.id == id; });
    // An unknown id is ignored. That covers a notification removed early whose timer still fires
    // before its deferred deletion.
    if (it == items_.end())
        return;
    const int row = int(std::distance(items_.begin(), it));
    beginRemoveRows({}, row, row);
    // The timer may be the sender of this call: let it finish before it goes.
    it->timer.release()->deleteLater();
    items_.erase(it);
    endRemoveRows();
}

QStringList NotificationModel::texts() const
{
    QStringList out;
    for (const Item &i : items_)
        out << i.text;
    return out;
}

// ---- DialogModel ----

int DialogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(dialogs_.size());
}

QVariant DialogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(dialogs_.size()))
        return {};
    const Dialog &d = dialogs_[size_t(index.row())];
    switch (role) {
    case IdRole: return d.id;
    case TagRole: return d.tag;
    case KindRole: return d.kind;
    case PropertiesRole: return d.properties;
    // The anchor is a guarded pointer, so the view gets null once the item has been destroyed.
    case AnchorRole: return QVariant::fromValue<QObject *>(d.anchor.data());
    }
    return {};
}

QHash<int, QByteArray> DialogModel::roleNames() const
{
    return {{IdRole, "dialogId"}, {TagRole, "tag"}, {KindRole, "kind"}, {PropertiesRole, "properties"},
            {AnchorRole, "anchor"}};
}

// Any id set by the caller is overwritten. New dialogs go to the end, which is what makes the last
// row the top one.
int DialogModel::add(Dialog dialog)
{
    dialog.id = nextId_++;
    beginInsertRows({}, int(dialogs_.size()), int(dialogs_.size()));
    dialogs_.push_back(std::move(dialog));
    endInsertRows();
    return dialogs_.back().id;
}

// Returns false for an id that is no longer open; finishDialog() relies on this to finish a dialog
// only once.
bool DialogModel::remove(int id)
{
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [id](const Dialog &d) { return d.id == id; });
    if (it == dialogs_.end())
        return false;
    const int row = int(std::distance(dialogs_.begin(), it));
    beginRemoveRows({}, row, row);
    dialogs_.erase(it);
    endRemoveRows();
    return true;
}

// The pointers returned by this and the next two lookups lead into the vector, so use them only
// until the next add or remove.
const DialogModel::Dialog *DialogModel::find(int id) const
{
    for (const Dialog &d : dialogs_) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

const DialogModel::Dialog *DialogModel::topmostWithTag(const QString &tag) const
{
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        if (it->tag == tag)
            return &*it;
    }
    return nullptr;
}

const DialogModel::Dialog *DialogModel::top() const
{
    return dialogs_.empty() ? nullptr : &dialogs_.back();
}

bool DialogModel::hasKind(const QString &kind) const
{
    return std::any_of(dialogs_.begin(), dialogs_.end(), [&kind](const Dialog &d) { return d.kind == kind; });
}

// Only pop-ups are tied to their route; confirmations and the saving overlay stay open when it
// closes. Returning ids, not pointers, lets the caller remove dialogs while walking the result.
std::vector<int> DialogModel::idsOnRoute(const QString &route) const
{
    std::vector<int> ids;
    for (const Dialog &d : dialogs_) {
        if (d.kind == QLatin1String("popup") && d.route == route)
            ids.push_back(d.id);
    }
    return ids;
}

// ---- OverlayService ----

OverlayService::OverlayService(QObject *parent)
    : QObject(parent)
{
    toastTimer_.setSingleShot(true);
    // The timer serves two phases, told apart by toastVisible_. A five-character toast is visible
    // for 200 + 1000 = 1200 ms, then hidden for a 200 ms fade, so the next one appears after 1400
    // ms. toastBusy_ stays true through both phases, which keeps a new toast from cutting into the
    // fade.
    connect(&toastTimer_, &QTimer::timeout, this, [this] {
        if (toastVisible_) {
            // Shown long enough: fade out, then the next one.
            toastVisible_ = false;
            Q_EMIT toastChanged();
            toastTimer_.start(kFadeMs);
            return;
        }
        toastBusy_ = false;
        showNextToast();
    });
    bannerTimer_.setSingleShot(true);
    connect(&bannerTimer_, &QTimer::timeout, this, [this] {
        bannerVisible_ = false;
        Q_EMIT bannerChanged();
    });
    // Both row signals arrive after the model has changed, so hasKind() already sees the new set
    // of dialogs.
    connect(&dialogs_, &QAbstractItemModel::rowsInserted, this, &OverlayService::updateHoldsKeys);
    connect(&dialogs_, &QAbstractItemModel::rowsRemoved, this, &OverlayService::updateHoldsKeys);
    connect(this, &OverlayService::loadingChanged, this, &OverlayService::updateHoldsKeys);
}

void OverlayService::updateHoldsKeys()
{
    const bool holds = loadingVisible_ || dialogs_.hasKind(QStringLiteral("confirm")) ||
                       dialogs_.hasKind(QStringLiteral("saveProgress"));
    // loadingChanged also fires when just the text changes; the comparison keeps such cases from
    // signalling again.
    if (holds == holdsKeys_)
        return;
    holdsKeys_ = holds;
    Q_EMIT holdsKeysChanged();
}

OverlayService::~OverlayService()
{
    ServiceInstance<OverlayService>::clearIf(this);
}

void OverlayService::configureDefaults(const OverlayDefaults &defaults)
{
    defaults_ = defaults;
}

void OverlayService::setLanguageProvider(std::function<QString()> provider)
{
    languageProvider_ = std::move(provider);
}

// Only supplies currentRoute(). The did... callbacks arrive only if the service is also registered
// through Navigator::addObserver().
void OverlayService::setNavigator(Navigator *navigator)
{
    navigator_ = navigator;
}

QString OverlayService::languageCode() const
{
    if (languageProvider_)
        return languageProvider_();
    // Without a provider the default locale decides: "zh_CN" is cut at the underscore to "zh", the
    // form displayTime() compares with.
    return QLocale().name().section(QLatin1Char('_'), 0, 0);
}

QString OverlayService::currentRoute() const
{
    // An unset or destroyed navigator gives an empty route.
    return navigator_ ? navigator_->currentRoute() : QString();
}

// A toast that has to wait still emits toastChanged, because pendingToasts has grown.
void OverlayService::showToast(const QString &text)
{
    toastQueue_.push_back(text);
    if (!toastBusy_)
        showNextToast();
    else
        Q_EMIT toastChanged();
}

void OverlayService::showNextToast()
{
    // An empty queue leaves the old text in place and the service idle, ready for showToast() to
    // start at once.
    if (toastQueue_.empty())
        return;
    toastText_ = toastQueue_.front();
    toastQueue_.erase(toastQueue_.begin());
    toastVisible_ = true;
    toastBusy_ = true;
    Q_EMIT toastChanged();
    // The fade time is added so that fading in doesn't shorten the time the text can be read.
    toastTimer_.start(kFadeMs + displayTime(toastText_, kToastBaseMs, languageCode()));
}

void OverlayService::showNotification(NotificationKind kind, const QString &text)
{
    notifications_.add(kind, text, displayTime(text, kNotificationBaseMs, languageCode()));
}

// Calls aren't counted: a second one only changes the text, and a single dismissLoading() ends
// them all.
void OverlayService::showLoading(const QString &text)
{
    if (loadingVisible_ && loadingText_ == text)
        return;
    loadingVisible_ = true;
    loadingText_ = text;
    Q_EMIT loadingChanged();
}

void OverlayService::dismissLoading()
{
    if (!loadingVisible_)
        return;
    loadingVisible_ = false;
    loadingText_.clear();
    Q_EMIT loadingChanged();
}

// The reference parameters are copied into the dialog before the first suspension. Keep it so,
// since the caller's strings may be gone when the coroutine resumes.
QCoro::Task<bool> OverlayService::showConfirmDialog(bool showCancel, const QString &title, const QString &content,
                                                    const QString &cancelText, const QString &confirmText)
{
    DialogModel::Dialog dialog;
    dialog.tag = DialogTags::confirm;
    dialog.kind = QStringLiteral("confirm");
    dialog.route = currentRoute();
    dialog.properties = {
        {QStringLiteral("showCancel"), showCancel},
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        // Empty texts mean the default labels, resolved by the view in the current language.
        {QStringLiteral("cancelText"), cancelText},
        {QStringLiteral("confirmText"), confirmText},
    };
    const int id = dialogs_.add(std::move(dialog));
    for (;;) {
        // The signal reports every dialog that finishes, so the loop waits again until its own id
        // comes up. An invalid result converts to false.
        const auto [finishedId, result] = co_await qCoro(this, &OverlayService::dialogFinished);
        if (finishedId == id)
            co_return result.toBool();
    }
}

void OverlayService::showSaveProgress(double progress)
{
    // Set before the overlay is added, so that it opens with the new value. If the overlay is
    // already open, this update is all that happens and no second one is stacked.
    setSaveProgress(progress);
    if (dialogs_.topmostWithTag(DialogTags::saveProgress))
        return;
    DialogModel::Dialog dialog;
    dialog.tag = DialogTags::saveProgress;
    dialog.kind = QStringLiteral("saveProgress");
    dialog.route = currentRoute();
    dialogs_.add(std::move(dialog));
}

void OverlayService::setSaveProgress(double progress)
{
    // NaN never equals itself, so without the second test repeated NaN values would signal a
    // change each time.
    if (progress == saveProgress_ || (std::isnan(progress) && std::isnan(saveProgress_)))
        return;
    saveProgress_ = progress;
    Q_EMIT saveProgressChanged();
}

bool OverlayService::saveProgressSpinning() const
{
    // Must agree with saveProgressText(): the spinner shows in just the cases where that text is
    // empty.
    return std::isnan(saveProgress_) || saveProgress_ == 0.0;
}

QCoro::Task<QVariant> OverlayService::showAttachedPopup(QQuickItem *anchor, const QUrl &view, const QString &tag,
                                                       const QVariantMap &properties)
{
    DialogModel::Dialog dialog;
    dialog.tag = tag;
    dialog.kind = QStringLiteral("popup");
    dialog.anchor = anchor;
    dialog.route = currentRoute();
    dialog.properties = properties;
    // Inserted after the caller's properties are copied, so view replaces an entry of the same
    // name.
    dialog.properties.insert(QStringLiteral("view"), view);
    const int id = dialogs_.add(std::move(dialog));
    for (;;) {
        const auto [finishedId, result] = co_await qCoro(this, &OverlayService::dialogFinished);
        if (finishedId == id)
            co_return result;
    }
}

void OverlayService::showBanner(const QString &title, const QString &message, int durationMs)
{
    bannerTitle_ = title;
    bannerMessage_ = message;
    bannerVisible_ = true;
    Q_EMIT bannerChanged();
    // Starting a running timer restarts it, so a new banner replaces the old one and gets its full
    // duration. Negative durations become 0, which hides the banner at the next turn of the event
    // loop.
    bannerTimer_.start(std::max(durationMs, 0));
}

void OverlayService::closeDialog(const QString &tag)
{
    const DialogModel::Dialog *dialog = dialogs_.topmostWithTag(tag);
    if (!dialog)
        return;
    // A confirmation closed from outside answers "cancel"; a pop-up answers nothing.
    finishDialog(dialog->id, dialog->kind == QLatin1String("confirm") ? QVariant(false) : QVariant());
}

// The row goes before the signal, so a resumed caller finds the dialog already closed. A second
// call for the same id, such as a double press, emits nothing.
void OverlayService::finishDialog(int id, const QVariant &result)
{
    if (!dialogs_.remove(id))
        return;
    Q_EMIT dialogFinished(id, result);
}

bool OverlayService::handleBackRequest()
{
    // Dialogs come before the loading overlay, and only the top one counts: a pop-up beneath a
    // confirmation stays open.
    if (const DialogModel::Dialog *top = dialogs_.top()) {
        if (top->kind == QLatin1String("popup"))
            finishDialog(top->id, QVariant());
        return true;
    }
    if (loadingVisible_) {
        dismissLoading();
        return true;
    }
    return false;
}

bool OverlayService::isOpen(const QString &tag) const
{
    return dialogs_.topmostWithTag(tag) != nullptr;
}

void OverlayService::closeRoute(const QString &route)
{
    // The ids are a snapshot. If finishing one pop-up leads to another being closed,
    // finishDialog() skips the id that is gone.
    for (int id : dialogs_.idsOnRoute(route))
        finishDialog(id, QVariant());
}

// The covered route is still on the stack, so its pop-ups stay.
void OverlayService::didPush(const QString &, const QString &) {}

void OverlayService::didPop(const QString &route, const QString &)
{
    closeRoute(route);
}

void OverlayService::didReplace(const QString &, const QString &oldRoute)
{
    closeRoute(oldRoute);
}

// Navigator::replaceAll() reports each old route here, so pop-ups opened on covered routes close
// too.
void OverlayService::didRemove(const QString &route, const QString &)
{
    closeRoute(route);
}

// ---- free functions ----

void showToast(const QString &text)
{
    if (auto *o = OverlayService::instance())
        o->showToast(text);
}

void showSuccess(const QString &text)
{
    if (auto *o = OverlayService::instance())
        o->showNotification(NotificationKind::success, text);
}

void showFailure(const QString &text)
{
    if (auto *o = OverlayService::instance())
        o->showNotification(NotificationKind::failure, text);
}

void showWarning(const QString &text)
{
    if (auto *o = OverlayService::instance())
        o->showNotification(NotificationKind::warning, text);
}

void showError(const QString &text)
{
    if (auto *o = OverlayService::instance())
        o->showNotification(NotificationKind::error, text);
}

void showLoading()
{
    if (auto *o = OverlayService::instance())
        o->showLoading();
}

void dismissLoading()
{
    if (auto *o = OverlayService::instance())
        o->dismissLoading();
}

// Without an instance nobody could answer, so the result is false, the same as a cancel, and
// callers needn't treat it separately.
QCoro::Task<bool> showConfirmDialog(bool showCancel, const QString &title, const QString &content,
                                    const QString &cancelText, const QString &confirmText)
{
    OverlayService *o = OverlayService::instance();
    if (!o) {
        appLog(QStringLiteral("[Overlay] no dialog layer for \"%1\"").arg(title), true);
        co_return false;
    }
    co_return co_await o->showConfirmDialog(showCancel, title, content, cancelText, confirmText);
}

void showSaveProgress(double progress)
{
    if (auto *o = OverlayService::instance())
        o->showSaveProgress(progress);
}

void closeDialog(const QString &tag)
{
    if (auto *o = OverlayService::instance())
        o->closeDialog(tag);
}

} // namespace vidora
