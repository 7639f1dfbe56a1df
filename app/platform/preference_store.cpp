/*
 * Stores preferences through QSettings and switches to a map in memory when that fails. Opening
 * checks the file and the QSettings status, and each write or removal syncs and checks again; a
 * problem at any of these points leads to fallBackToMemory(). From then on the settings pointer is
 * null, which is what every read and write tests to choose its source. The switch is one-way for
 * the life of the store.
 */
#include "preference_store.h"

#include "logging/app_log.h"
#include "logging/app_logger.h"
#include "logging/log_filters.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace vidora {

namespace {

// Empty means usable; the callers take any other text as the reason to leave the file.
QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        return QStringLiteral("access denied");
    case QSettings::FormatError:
        return QStringLiteral("malformed content");
    }
    return {};
}

// Once per file and process, however many times the store is opened.
void reportProblem(const QString &path, const QString &reason)
{
    static QMutex mutex;
    static QSet<QString> reported;
    {
        QMutexLocker lock(&mutex);
        // Only the path is compared, so a second problem with the same file is not reported, even
        // for another reason. The lock ends before the logging starts.
        if (reported.contains(path))
            return;
        reported.insert(path);
    }
    const QString text = QStringLiteral("[Preferences] cannot use the preference store %1 (%2); "
                                        "starting with defaults in memory")
                             .arg(path, reason);
    const QByteArray utf8 = text.toUtf8();
    // Only a view: `utf8` has to live until the line is written.
    const std::string_view line(utf8.constData(), size_t(utf8.size()));
    // With a logger present the line is also printed to standard error here.
    if (AppLogger::instance()) {
        writeLogLine(LogLevel::error, LogTags::framework, line, __FILE__, __LINE__);
        std::fprintf(stderr, "vidora: %s\n", utf8.constData());
    } else {
        // Without a log file the line goes to standard error by itself.
        writeLogLine(LogLevel::error, LogTags::framework, line, __FILE__, __LINE__);
    }
}

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::open(Reporting reporting)
{
#if defined(Q_OS_APPLE)
    // The user defaults: no file of ours to check.
    auto settings = std::make_unique<QSettings>();
    // The settings have moved into the store, so their status is read through it below.
    auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(settings), QString(), reporting));
    if (const QString problem = statusText(store->settings_->status()); !problem.isEmpty())
        store->fallBackToMemory(problem);
    return store;
#else
    // Where QSettings() keeps the application's INI file, named here so the file can be
    // looked at before anything reads it.
    QString organisation = QCoreApplication::organizationName();
    // Keeps the path from having an empty folder name in the middle.
    if (organisation.isEmpty())
        organisation = QStringLiteral("Unknown Organization");
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                         organisation + QLatin1Char('/') + QCoreApplication::applicationName() +
                         QStringLiteral(".conf");
    return openFile(path, reporting);
#endif
}

std::unique_ptr<PreferenceStore> PreferenceStore::openFile(const QString &path, Reporting reporting)
{
    // A directory, FIFO or device in the file's place is never opened: reading a FIFO
    // would block the caller until someone writes to it.
    const QFileInfo info(path);
    // A missing file passes: QSettings starts empty without an error, and a first write creates
    // it.
    if (info.exists() && !info.isFile()) {
        // Without settings there is nothing to copy, so this store begins empty in memory.
        auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, path, reporting));
        store->fallBackToMemory(QStringLiteral("not a regular file"));
        return store;
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(settings), path, reporting));
    if (const QString problem = statusText(store->settings_->status()); !problem.isEmpty())
        store->fallBackToMemory(problem);
    return store;
}

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings, QString path, Reporting reporting)
    : settings_(std::move(settings))
    , path_(std::move(path))
    , reporting_(reporting)
{
    // The user defaults are opened without a path; their file name is taken here so that a report
    // can name it.
    if (path_.isEmpty() && settings_)
        path_ = settings_->fileName();
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::fallBackToMemory(const QString &reason)
{
    // The copy has to come before the reset, which destroys the only access to the file's values.
    if (settings_) {
        // What could be read stays available.
        for (const QString &key : settings_->allKeys())
            memory_.insert(key, settings_->value(key));
        settings_.reset();
    }
    if (reporting_ == Reporting::report)
        reportProblem(path_, reason);
}

bool PreferenceStore::contains(const QString &key) const
{
    return settings_ ? settings_->contains(key) : memory_.contains(key);
}

QVariant PreferenceStore::value(const QString &key) const
{
    return settings_ ? settings_->value(key) : memory_.value(key);
}

bool PreferenceStore::boolValue(const QString &key) const
{
    // A value set as a bool can come back as one, while a value read from an INI file is text.
    // "TRUE" is true; "1" and a missing key are false.
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // INI files hold text: only "true" counts as true.
    return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString PreferenceStore::stringValue(const QString &key) const
{
    return value(key).toString();
}

bool PreferenceStore::setValue(const QString &key, const QVariant &value)
{
    if (settings_) {
        settings_->setValue(key, value);
        // setValue() alone may only change QSettings' own cache. The sync writes the file, so the
        // status says something about this write only after it.
        settings_->sync();
        if (const QString problem = statusText(settings_->status()); !problem.isEmpty()) {
            fallBackToMemory(QStringLiteral("cannot write: ") + problem);
            // Inserted after the fallback, so the new value wins over whatever was copied from the
            // settings.
            memory_.insert(key, value);
            return false;
        }
        return true;
    }
    memory_.insert(key, value);
    // A store in memory answers false for each write, although the value can be read back.
    return false;
}

void PreferenceStore::remove(const QString &key)
{
    if (settings_) {
        settings_->remove(key);
        settings_->sync();
        if (const QString problem = statusText(settings_->status()); !problem.isEmpty())
            fallBackToMemory(QStringLiteral("cannot write: ") + problem);
    }
    // Needed after a fallback just above, whose copy could still hold the key. While the file is
    // in use the map is empty and this does nothing.
    memory_.remove(key);
}

} // namespace vidora
