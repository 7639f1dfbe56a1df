#pragma once

#include "platform/service_instance.h"

#include "navigator.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace vidora {

enum class NotificationKind { success, failure, warning, error };

namespace DialogTags {
inline const QString confirm = QStringLiteral("confirm");
inline const QString saveProgress = QStringLiteral("save_progress_dialog");
} // namespace DialogTags

// How long a toast or notification stays: base + per extra character beyond ten
// (200 ms in Chinese, 20 ms otherwise), at most 5000 ms.
int displayTime(const QString &text, int baseMs, const QString &languageCode);

// "0%" .. "100%" for a saving progress; empty while the progress is 0 or not a number.
QString saveProgressText(double progress);

// Layer defaults applied at start-up; dialogs use them unless a call overrides them.
struct OverlayDefaults {
    bool centred = true;
    int animationMs = 200;
    bool maskReactsOnRelease = true;
    bool backDismisses = false;
    bool animateOnRouteClose = false;
};

// Notifications on screen, newest last; each closes itself after its display time.
class NotificationModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1, KindRole, TextRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int add(NotificationKind kind, const QString &text, int durationMs);
    void remove(int id);
    QStringList texts() const;

private:
    struct Item {
        int id;
        NotificationKind kind;
        QString text;
        std::unique_ptr<QTimer> timer;
    };
    std::vector<Item> items_;
    int nextId_ = 1;
};

// Dialogs open in the layer, bottom to top: the confirmation dialog, the saving
// overlay and attached pop-ups.
class DialogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1, TagRole, KindRole, PropertiesRole, AnchorRole };
    using QAbstractListModel::QAbstractListModel;

    struct Dialog {
        int id = 0;
        QString tag;
        QString kind; // "confirm", "saveProgress", "popup"
        QVariantMap properties;
        QPointer<QQuickItem> anchor;
        QString route; // the route the dialog was opened on
    };

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int add(Dialog dialog);
    bool remove(int id);
    const Dialog *find(int id) const;
    const Dialog *topmostWithTag(const QString &tag) const;
    const Dialog *top() const;
    bool hasKind(const QString &kind) const;
    std::vector<int> idsOnRoute(const QString &route) const;

private:
    std::vector<Dialog> dialogs_;
    int nextId_ = 1;
};

// The toast and dialog layer. One instance, owned by the application's services and
// drawn by OverlayLayer.qml above the navigator.
class OverlayService : public QObject, public NavigatorObserver
{
    Q_OBJECT
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
    Q_PROPERTY(int pendingToasts READ pendingToasts NOTIFY toastChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY loadingChanged)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY loadingChanged)
    Q_PROPERTY(NotificationModel *notifications READ notifications CONSTANT)
    Q_PROPERTY(DialogModel *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(double saveProgress READ saveProgress WRITE setSaveProgress NOTIFY saveProgressChanged)
    Q_PROPERTY(QString saveProgressText READ currentSaveProgressText NOTIFY saveProgressChanged)
    Q_PROPERTY(bool saveProgressSpinning READ saveProgressSpinning NOTIFY saveProgressChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerMessage READ bannerMessage NOTIFY bannerChanged)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
    Q_PROPERTY(bool holdsKeys READ holdsKeys NOTIFY holdsKeysChanged)
public:
    static constexpr int kToastBaseMs = 1000;
    static constexpr int kNotificationBaseMs = 2000;
    static constexpr int kFadeMs = 200;

    explicit OverlayService(QObject *parent = nullptr);
    ~OverlayService() override;

    static OverlayService *instance() { return ServiceInstance<OverlayService>::get(); }
    static void setInstance(OverlayService *service) { ServiceInstance<OverlayService>::set(service); }
    static OverlayService *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<OverlayService>::forQml(); }

    void configureDefaults(const OverlayDefaults &defaults);
    const OverlayDefaults &defaults() const { return defaults_; }
    // The current UI language ("zh", "en", ...), for display times.
    void setLanguageProvider(std::function<QString()> provider);
    // Where the layer learns the current route (pop-ups close with their route).
    void setNavigator(Navigator *navigator);

    Q_INVOKABLE void showToast(const QString &text);
    void showNotification(NotificationKind kind, const QString &text);
    Q_INVOKABLE void showLoading(const QString &text = {});
    Q_INVOKABLE void dismissLoading();

    // Resolves true when the confirm button is pressed, false for cancel (or when the
    // dialog is closed by its tag).
    QCoro::Task<bool> showConfirmDialog(bool showCancel, const QString &title, const QString &content = {},
                                        const QString &cancelText = {}, const QString &confirmText = {});
    void showSaveProgress(double progress = 0.0);
    // A pop-up attached to `anchor`, drawn by `view` (a QML component that emits
    // `chosen(value)`); resolves with the chosen value, or an invalid QVariant when it
    // is dismissed, closed by tag or its route closes.
    QCoro::Task<QVariant> showAttachedPopup(QQuickItem *anchor, const QUrl &view, const QString &tag,
                                            const QVariantMap &properties = {});
    // A transient banner at the top of the window.
    Q_INVOKABLE void showBanner(const QString &title, const QString &message, int durationMs = 4000);

    // Closes the most recent dialog opened with `tag`; nothing when none is open.
    Q_INVOKABLE void closeDialog(const QString &tag);
    // Called by the views: a button of dialog `id` was pressed, or a pop-up chose.
    Q_INVOKABLE void finishDialog(int id, const QVariant &result);
    // The common back action asks here first. Answers whether the request was
    // consumed: a pop-up or the loading overlay closes; a confirmation or saving
    // dialog stays open and holds the request.
    bool handleBackRequest();
    bool isOpen(const QString &tag) const;
    // While a confirmation, the saving overlay or the loading overlay is shown, the
    // layer holds the keyboard: keys go to it and never to the page beneath. Pop-ups
    // leave the keys where they are.
    bool holdsKeys() const { return holdsKeys_; }

    QString toastText() const { return toastText_; }
    bool toastVisible() const { return toastVisible_; }
    int pendingToasts() const { return int(toastQueue_.size()); }
    bool loadingVisible() const { return loadingVisible_; }
    QString loadingText() const { return loadingText_; }
    NotificationModel *notifications() { return &notifications_; }
    DialogModel *dialogs() { return &dialogs_; }
    double saveProgress() const { return saveProgress_; }
    void setSaveProgress(double progress);
    QString currentSaveProgressText() const { return saveProgressText(saveProgress_); }
    bool saveProgressSpinning() const;
    bool bannerVisible() const { return bannerVisible_; }
    QString bannerTitle() const { return bannerTitle_; }
    QString bannerMessage() const { return bannerMessage_; }
    int animationMs() const { return defaults_.animationMs; }
    QString languageCode() const;

    // NavigatorObserver: pop-ups opened on a route close with it, without animation.
    void didPush(const QString &route, const QString &previousRoute) override;
    void didPop(const QString &route, const QString &previousRoute) override;
    void didReplace(const QString &newRoute, const QString &oldRoute) override;
    void didRemove(const QString &route, const QString &previousRoute) override;

Q_SIGNALS:
    void toastChanged();
    void loadingChanged();
    void saveProgressChanged();
    void bannerChanged();
    void dialogFinished(int id, const QVariant &result);
    void holdsKeysChanged();

private:
    void showNextToast();
    void closeRoute(const QString &route);
    QString currentRoute() const;
    void updateHoldsKeys();

    OverlayDefaults defaults_;
    std::function<QString()> languageProvider_;
    QPointer<Navigator> navigator_;

    std::vector<QString> toastQueue_;
    QString toastText_;
    bool toastVisible_ = false;
    bool toastBusy_ = false;
    QTimer toastTimer_;

    bool loadingVisible_ = false;
    QString loadingText_;

    NotificationModel notifications_;
    DialogModel dialogs_;
    double saveProgress_ = 0.0;
    bool holdsKeys_ = false;

    bool bannerVisible_ = false;
    QString bannerTitle_;
    QString bannerMessage_;
    QTimer bannerTimer_;
};

// The functions the screens call; they reach the layer of the running application.
void showToast(const QString &text);
void showSuccess(const QString &text);
void showFailure(const QString &text);
void showWarning(const QString &text);
void showError(const QString &text);
void showLoading();
void dismissLoading();
QCoro::Task<bool> showConfirmDialog(bool showCancel, const QString &title, const QString &content = {},
                                    const QString &cancelText = {}, const QString &confirmText = {});
void showSaveProgress(double progress = 0.0);
void closeDialog(const QString &tag);

} // namespace vidora
