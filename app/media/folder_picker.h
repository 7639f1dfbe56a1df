#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QObject;
class QQmlEngine;
class QWindow;

namespace vidora {

// Asks the user for a folder.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;
    // The chosen folder's local path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
};

// The application's picker: the FolderDialog of QtQuick.Dialogs, created in `engine`
// over `window`. It is the platform's own dialog where the platform theme offers one
// (macOS, GTK and KDE desktops) and Qt Quick's built-in folder dialog elsewhere; no
// widgets are involved.
class QuickFolderPicker : public FolderPicker
{
public:
    QuickFolderPicker(QQmlEngine *engine, QWindow *window);
    ~QuickFolderPicker() override;

    QCoro::Task<std::optional<QString>> pickFolder() override;

    // The dialog while one is open (tests drive it through accept() / reject()).
    QObject *openDialog() const { return dialog_; }

private:
    QPointer<QQmlEngine> engine_;
    QPointer<QWindow> window_;
    QPointer<QObject> dialog_;
};

} // namespace vidora
