#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#ifndef __APPLE__
#include <QDBusConnection>
#endif

namespace vidora {

// Shows a file, selected, in the system's file manager.
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;
    // Answers the empty text when the request was made, otherwise what went wrong.
    virtual QCoro::Task<QString> reveal(QString path) = 0;
};

// The implementation for the platform the application is built for.
std::unique_ptr<FileRevealer> makePlatformFileRevealer();

#ifdef __APPLE__
// macOS: `open -R <path>`, waited for; its exit status is not examined.
class FinderFileRevealer : public FileRevealer
{
public:
    QCoro::Task<QString> reveal(QString path) override;
};
#else
// Linux desktops: org.freedesktop.FileManager1.ShowItems with the file's URI on the
// session bus; where no file manager answers, the opener program (xdg-open) is started
// on the containing folder.
class FreedesktopFileRevealer : public FileRevealer
{
public:
    explicit FreedesktopFileRevealer(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     QString opener = QStringLiteral("xdg-open"));
    QCoro::Task<QString> reveal(QString path) override;

private:
    QDBusConnection bus_;
    QString opener_;
};
#endif

} // namespace vidora
