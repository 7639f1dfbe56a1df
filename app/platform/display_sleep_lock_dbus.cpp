/*
 * Keeps the display awake through an asynchronous Inhibit call on the session bus and ends that
 * with UnInhibit. The reply carries a cookie, which is both the proof that the lock is held and
 * the argument needed to give it back. Until the reply arrives, a pending flag stops a second
 * request. A failed request leaves neither set, so a later keepAwake() asks again.
 */
#include "display_sleep_lock.h"

#include "logging/app_log.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QCoreApplication>
#include <QPointer>

namespace vidora {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// QObject makes the lock the parent of its call watchers and the context of their callback, so a
// reply that comes after its destruction touches nothing.
class DBusDisplaySleepLock final : public QObject, public DisplaySleepLock
{
public:
    ~DBusDisplaySleepLock() override { release(); }

    void keepAwake() override
    {
        if (cookie_ != 0 || pending_)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            reportOnce(QStringLiteral("[DisplaySleepLock] no session bus, the display may sleep: ") +
                       bus.lastError().message());
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("Live camera preview");
        pending_ = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            pending_ = false;
            QDBusPendingReply<uint> reply = *w;
            // The watcher is still emitting its signal here, so it may only be deleted later.
            w->deleteLater();
            if (reply.isError()) {
                reportOnce(QStringLiteral("[DisplaySleepLock] screen-saver inhibit unavailable: ") +
                           reply.error().message());
                return;
            }
            cookie_ = reply.value();
            appLog(QStringLiteral("[DisplaySleepLock] display kept awake"));
        });
    }

    void release() override
    {
        if (cookie_ == 0)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
            call << cookie_;
            // Does not wait for an answer, so the destructor cannot stall on a slow service.
            bus.call(call, QDBus::NoBlock);
        }
        // Cleared even when the bus is gone, so the next keepAwake() starts afresh.
        cookie_ = 0;
    }

    bool held() const override { return cookie_ != 0; }

private:
    void reportOnce(const QString &text)
    {
        if (reported_)
            return;
        // Never reset, and shared by both failures: after a missing bus was logged, a refused
        // inhibit stays silent.
        reported_ = true;
        appLog(text);
    }

    uint cookie_ = 0;
    bool pending_ = false;
    bool reported_ = false;
};

} // namespace

std::unique_ptr<DisplaySleepLock> DisplaySleepLock::create()
{
    return std::make_unique<DBusDisplaySleepLock>();
}

} // namespace vidora
