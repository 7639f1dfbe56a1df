/*
 * Checks two desktop components that answer through coroutines: one that shows a file in the file
 * manager and one that asks for a folder. The revealer talks to a fake file manager on a private
 * D-Bus daemon, or finds nobody there and falls back to an opener program; the picker's dialog is
 * answered by calling its accept or reject. Each test starts a task, then runs the event loop
 * until the answer lands in an optional, so the task and all it refers to must live until then.
 * Tests that need the daemon are skipped where it does not start.
 */
#include "event_loop.h"
#include "test_support.h"

#include "media/file_revealer.h"
#include "media/folder_picker.h"

#include <QDBusConnection>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vidora;
using vidora::test::LogCapture;
using vidora::test::spinUntil;

namespace {

// Runs one reveal to its end. Empty text means success; "<no answer>" marks a timeout, so that it
// cannot pass for success or for an error of the revealer.
QString reveal(FileRevealer &revealer, const QString &path)
{
    std::optional<QString> error;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named
    // variable that outlives it and not a temporary.
    auto run = [&]() -> QCoro::Task<> { error = co_await revealer.reveal(path); };
    auto task = run();
    EXPECT_TRUE(spinUntil([&] { return error.has_value(); }, 15000));
    return error.value_or(QStringLiteral("<no answer>"));
}

// Stands in for the desktop's file manager on a private bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
    QStringList startupIds;

public Q_SLOTS:
    // The slot's name and its argument types form the D-Bus method that the client calls; changing
    // either makes the call go unanswered.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

// A session bus of the test's own: dbus-daemon started for the test and ended with it.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Each early return leaves the address empty, which is what ok() reports.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        // Without forking, the daemon stays the child process that the destructor ends. It prints
        // its address to standard output, where the constructor reads it.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(5000))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps connections by name for the whole process, so they are closed and forgotten
        // here, before their daemon goes.
        for (const QString &name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished();
    }
    bool ok() const { return !address_.isEmpty(); }
    // The name must be new for each connection, as Qt answers the existing one for a name it
    // already knows.
    QDBusConnection connect(const QString &name)
    {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

} // namespace

TEST(FreedesktopFileRevealer, AsksTheFileManagerForTheFileUri)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection service = bus.connect(QStringLiteral("file-manager"));
    FakeFileManager manager;
    // The object comes before the service name, since calls may arrive as soon as the name is
    // taken.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    // The opener cannot be started, so a needless fallback would show as an error text.
    FreedesktopFileRevealer revealer(bus.connect(QStringLiteral("client")), QStringLiteral("/nonexistent/opener"));
    LogCapture log;
    EXPECT_EQ(reveal(revealer, QStringLiteral("/media/Vidora/Photo 1#.png")), QString());
    ASSERT_EQ(manager.shown.size(), 1);
    // A bare "#" would begin a URI fragment and cut the name short; it travels as %23 and the
    // space as %20.
    EXPECT_EQ(manager.shown[0], QStringList{QStringLiteral("file:///media/Vidora/Photo%201%23.png")});
    EXPECT_EQ(manager.startupIds, QStringList{QString()});
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(FreedesktopFileRevealer, OpensTheFolderWhereNoFileManagerAnswers)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "dbus-daemon is not available";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    const struct {
        const char *what;
        QDBusConnection connection;
        QString opener;
        QString error;
    } cases[] = {
        {"nobody on the bus", bus.connect(QStringLiteral("lonely")), QStringLiteral("true"), QString()},
        {"no bus", QDBusConnection(QStringLiteral("never-connected")), QStringLiteral("true"), QString()},
        {"no opener", QDBusConnection(QStringLiteral("never-connected")), QStringLiteral("/nonexistent/opener"),
         QStringLiteral("cannot start /nonexistent/opener")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FreedesktopFileRevealer revealer(c.connection, c.opener);
        LogCapture log;
        EXPECT_EQ(reveal(revealer, path), c.error);
        // The line is logged even where the opener then fails to start, and it names the folder,
        // not the file.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[revealInFileManager] no file manager answered (")));
        EXPECT_TRUE(log.lines()[0].endsWith(QStringLiteral("), opening ") + dir.path()));
    }
}

// The revealer is replaced (deleted) while the bus call is on its way: the fallback still
// runs with the opener it was made with (the sanitizer build reports any use of it).
TEST(FreedesktopFileRevealer, ARevealerDeletedWhileTheBusAnswersStillOpensTheFolder)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "dbus-daemon is not available";
    QTemporaryDir dir;
    const QString opener = dir.filePath(QStringLiteral("no-opener")); // made at run time, not a literal
    // The revealer holds the only reference to its opener's text.
    auto revealer = std::make_unique<FreedesktopFileRevealer>(bus.connect(QStringLiteral("short-lived")),
                                                               QString(opener.constData(), opener.size()));
    std::optional<QString> error;
    // The task is a parameter, so it is moved into the coroutine's own frame and stays alive there
    // after the revealer is gone.
    auto run = [&](QCoro::Task<QString> revealing) -> QCoro::Task<> { error = co_await std::move(revealing); };
    auto task = run(revealer->reveal(dir.filePath(QStringLiteral("a.png"))));
    ASSERT_FALSE(error.has_value()); // waiting for the bus
    revealer.reset();
    ASSERT_TRUE(spinUntil([&] { return error.has_value(); }, 15000));
    EXPECT_EQ(*error, QStringLiteral("cannot start ") + opener);
}

TEST(QuickFolderPicker, AnswersTheChosenFolderOrNothing)
{
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(800, 600);
    window.show();
    QTemporaryDir chosen;
    QuickFolderPicker picker(&engine, &window);

    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        // The outer optional tells whether the picker has answered, the inner one whether a folder
        // was chosen; a cancelled dialog is an answer holding nothing.
        std::optional<std::optional<QString>> answer;
        auto run = [&]() -> QCoro::Task<> { answer = co_await picker.pickFolder(); };
        auto task = run();
        ASSERT_TRUE(spinUntil([&] { return picker.openDialog() != nullptr; }));
        QObject *dialog = picker.openDialog();
        if (accept) {
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(chosen.path()));
            dialog->setProperty("selectedFolder", QUrl::fromLocalFile(chosen.path()));
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            QMetaObject::invokeMethod(dialog, "reject");
        }
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, accept ? std::optional<QString>(chosen.path()) : std::nullopt);
        // Once answered, the picker has let go of its dialog, so the second round waits for a new
        // one.
        EXPECT_EQ(picker.openDialog(), nullptr);
    }
}

#include "platform_components_test.moc"
