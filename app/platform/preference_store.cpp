#include "preference_store.h"

#include <QSettings>

#include <stdexcept>

namespace vidora {

namespace {

void checkStatus(const QSettings &settings, const char *what)
{
    switch (settings.status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw std::runtime_error(std::string(what) + ": access denied (" + settings.fileName().toStdString() + ")");
    case QSettings::FormatError:
        throw std::runtime_error(std::string(what) + ": malformed store (" + settings.fileName().toStdString() + ")");
    }
}

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::open()
{
    auto settings = std::make_unique<QSettings>();
    checkStatus(*settings, "cannot read preferences");
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(settings)));
}

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings))
{
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::contains(const QString &key) const
{
    return settings_->contains(key);
}

QVariant PreferenceStore::value(const QString &key) const
{
    return settings_->value(key);
}

bool PreferenceStore::boolValue(const QString &key) const
{
    const QVariant v = settings_->value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // INI files hold text: only "true" counts as true.
    return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString PreferenceStore::stringValue(const QString &key) const
{
    return settings_->value(key).toString();
}

void PreferenceStore::setValue(const QString &key, const QVariant &value)
{
    settings_->setValue(key, value);
    settings_->sync();
    checkStatus(*settings_, "cannot write preferences");
}

void PreferenceStore::remove(const QString &key)
{
    settings_->remove(key);
    settings_->sync();
}

} // namespace vidora
