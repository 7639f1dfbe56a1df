/*
 * Asks the user for a folder through a QML dialog and hands the answer back from a coroutine.
 * pickFolder() builds the dialog, opens it and suspends until a watcher in its own frame reports
 * the first of accepted, rejected or destroyed. The member dialog_ marks a pick in progress and
 * lets the destructor end it. Deleting the open dialog wakes the coroutine, which must then return
 * without touching the picker's members.
 */
#include "folder_picker.h"

#include "logging/app_log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

#include <qcoro/qcorosignal.h>


namespace vidora {

namespace {

// Turns the dialog's accepted() / rejected() (or its destruction) into one signal.
class DialogWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DialogWatcher(QObject *dialog)
    {
        // String-based connections, because the dialog is known here only as a QObject and its
        // signals are looked up at run time.
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
        connect(dialog, &QObject::destroyed, this, &DialogWatcher::onRejected);
    }

Q_SIGNALS:
    void finished(bool accepted);

private Q_SLOTS:
    void onAccepted() { finish(true); }
    void onRejected() { finish(false); }

private:
    void finish(bool accepted)
    {
        // The first answer wins: a destruction that follows accepted() leaves accepted_ true.
        if (done_)
            return;
        // Both flags are set before the signal goes out, since its receiver may resume
        // pickFolder(), which reads accepted() and can end this object's life.
        done_ = true;
        accepted_ = accepted;
        Q_EMIT finished(accepted);
    }

public:
    bool done() const { return done_; }
    bool accepted() const { return accepted_; }

private:
    bool done_ = false;
    bool accepted_ = false;
};

const char kDialogSource[] = "import QtQuick.Dialogs\nFolderDialog {}\n";

} // namespace

QuickFolderPicker::QuickFolderPicker(QQmlEngine *engine, QWindow *window) : engine_(engine), window_(window) {}

QuickFolderPicker::~QuickFolderPicker()
{
    delete dialog_.data();
}

QCoro::Task<std::optional<QString>> QuickFolderPicker::pickFolder()
{
    // One pick at a time: a second call while a dialog is open gets nullopt at once.
    if (!engine_ || dialog_)
        co_return std::nullopt;

    QQmlComponent component(engine_);
    component.setData(QByteArray(kDialogSource), QUrl());
    QPointer<QObject> dialog = component.create();
    if (!dialog) {
        appLog(QStringLiteral("[pickFolder] folder dialog unavailable: ") + component.errorString(), true);
        co_return std::nullopt;
    }
    if (window_)
        dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(window_.data()));
    dialog_ = dialog;

    // The watcher is connected before open(), so an answer given during that call is recorded;
    // waiting for the signal afterwards would miss it, hence the done() checks below.
    DialogWatcher watcher(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    if (!watcher.done() && !dialog->property("visible").toBool()) {
        // Nothing was shown (the dialog's implementation failed to load): nobody
        // could ever answer it.
        appLog(QStringLiteral("[pickFolder] the folder dialog could not be shown"), true);
        dialog_ = nullptr;
        dialog->deleteLater();
        co_return std::nullopt;
    }
    if (!watcher.done())
        co_await qCoro(&watcher, &DialogWatcher::finished);

    // The dialog goes with the picker when the picker is destroyed while it is open.
    if (!dialog)
        co_return std::nullopt;
    const QUrl folder = dialog->property("selectedFolder").toUrl();
    dialog_ = nullptr;
    dialog->deleteLater();
    // A location without a local path counts as no choice, just like a rejected dialog.
    if (!watcher.accepted() || !folder.isLocalFile())
        co_return std::nullopt;
    co_return folder.toLocalFile();
}

} // namespace vidora

#include "quick_folder_picker.moc"
