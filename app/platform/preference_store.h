#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

namespace vidora {

namespace PreferenceKeys {
inline constexpr auto appLanguage = "SpKeys.app_language";
inline constexpr auto deviceInfoEnable = "Log.DeviceInfoEnable";
} // namespace PreferenceKeys

// The platform's key-value preference store, over QSettings (an INI file under
// ~/.config/<organisation>/ on Linux, the user defaults on macOS).
//
// A store that cannot be used never stops the application: a file that is not a
// regular file is not opened at all, and a file that cannot be read or written is
// reported once per process (log and standard error); the values then live in memory,
// starting from what could be read, for the rest of the run.
class PreferenceStore
{
public:
    enum class Reporting { report, quiet };

    // The store of the running application.
    static std::unique_ptr<PreferenceStore> open(Reporting reporting = Reporting::report);
    // The store kept in the INI file `path` (the Linux store is one of these).
    static std::unique_ptr<PreferenceStore> openFile(const QString &path, Reporting reporting = Reporting::report);
    ~PreferenceStore();

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    bool boolValue(const QString &key) const;
    QString stringValue(const QString &key) const;
    // Writes and syncs. False when the value could not be stored; it is then kept in
    // memory, so later reads still see it.
    bool setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // True while values live in memory only (the file could not be used).
    bool inMemory() const { return !settings_; }

private:
    PreferenceStore(std::unique_ptr<QSettings> settings, QString path, Reporting reporting);
    // Keeps what the file held in memory and stops using the file.
    void fallBackToMemory(const QString &reason);

    std::unique_ptr<QSettings> settings_;
    QVariantMap memory_;
    QString path_;
    Reporting reporting_;
};

} // namespace vidora
