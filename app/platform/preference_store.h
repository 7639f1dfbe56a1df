#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace vidora {

namespace PreferenceKeys {
inline constexpr auto appLanguage = "SpKeys.app_language";
inline constexpr auto deviceInfoEnable = "Log.DeviceInfoEnable";
} // namespace PreferenceKeys

// The platform's key-value preference store, over QSettings (an INI file under
// ~/.config/<organisation>/ on Linux, the user defaults on macOS).
class PreferenceStore
{
public:
    // Opens the store of the running application. Throws std::runtime_error when the
    // store cannot be read.
    static std::unique_ptr<PreferenceStore> open();
    ~PreferenceStore();

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    bool boolValue(const QString &key) const;
    QString stringValue(const QString &key) const;
    // Writes and syncs. Throws std::runtime_error when the store cannot be written.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

private:
    explicit PreferenceStore(std::unique_ptr<QSettings> settings);
    std::unique_ptr<QSettings> settings_;
};

} // namespace vidora
