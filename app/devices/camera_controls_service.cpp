#include "camera_controls_service.h"

#include "camera_session.h"
#include "devices_manager.h"

#include "core/overlay_service.h"
#include "core/preferences.h"
#include "localization/localization.h"
#include "logging/app_log.h"
#include "platform/camera/camera_backend.h"
#include "platform/preference_store.h"

#include <QUrl>

#include <algorithm>

namespace vidora {

using camera::ControlId;
using camera::ControlInfo;
using camera::ControlKind;
using camera::ControlOutcome;
using camera::ControlResult;

LanguageIntl controlLabelKey(ControlId id)
{
    switch (id) {
    case ControlId::autoExposure:
        return LanguageIntl::controlAutoExposure;
    case ControlId::exposure:
        return LanguageIntl::controlExposure;
    case ControlId::autoFocus:
        return LanguageIntl::controlAutoFocus;
    case ControlId::focus:
        return LanguageIntl::controlFocus;
    case ControlId::autoWhiteBalance:
        return LanguageIntl::controlAutoWhiteBalance;
    case ControlId::whiteBalanceTemperature:
        return LanguageIntl::controlWhiteBalance;
    case ControlId::brightness:
        return LanguageIntl::controlBrightness;
    case ControlId::contrast:
        return LanguageIntl::controlContrast;
    case ControlId::saturation:
        return LanguageIntl::controlSaturation;
    case ControlId::sharpness:
        return LanguageIntl::controlSharpness;
    case ControlId::gain:
        return LanguageIntl::controlGain;
    case ControlId::powerLineFrequency:
        break;
    }
    return LanguageIntl::controlPowerLine;
}

namespace {

// Percent-encodes what an INI key would read as structure (separators, the escape
// itself, spaces and anything outside printable ASCII).
QString keyPart(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray("-_.~")));
}

QString hex4(int64_t value)
{
    return QStringLiteral("%1").arg(qulonglong(value) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

const ControlInfo *find(const QList<ControlInfo> &controls, ControlId id)
{
    const auto it = std::find_if(controls.begin(), controls.end(), [id](const ControlInfo &c) { return c.id == id; });
    return it == controls.end() ? nullptr : &*it;
}

} // namespace

QString cameraControlsKey(const UsbDevice &device)
{
    if (!device.vendorId || !device.productId)
        return QStringLiteral("@") + keyPart(device.deviceId);
    const QString model = hex4(*device.vendorId) + QLatin1Char(':') + hex4(*device.productId);
    if (device.serialNumber && !device.serialNumber->trimmed().isEmpty())
        return model + QLatin1Char(':') + keyPart(device.serialNumber->trimmed());
    const QString port = device.locationId ? usbPortPath(*device.locationId) : QString();
    if (!port.isEmpty())
        return model + QLatin1Char('@') + keyPart(port);
    return model + QLatin1Char('@') + keyPart(device.deviceId);
}

QString cameraControlsPreferenceKey(const QString &cameraKey)
{
    return QStringLiteral("CameraControls.") + cameraKey;
}

QString controlValuesText(const QHash<ControlId, int> &values)
{
    QStringList pairs;
    for (int i = 0; i < camera::kControlIdCount; ++i) {
        const auto id = ControlId(i);
        if (values.contains(id))
            pairs.append(camera::controlName(id) + QLatin1Char('=') + QString::number(values.value(id)));
    }
    return pairs.join(QLatin1Char(';'));
}

QHash<ControlId, int> controlValuesFromText(const QString &text)
{
    QHash<ControlId, int> values;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const std::optional<ControlId> id = camera::controlFromName(pair.left(eq).trimmed());
        bool ok = false;
        const int value = pair.mid(eq + 1).trimmed().toInt(&ok);
        if (id && ok)
            values.insert(*id, value);
    }
    return values;
}

CameraControlsService::CameraControlsService(DevicesManager &manager, QObject *parent)
    : QObject(parent), manager_(manager)
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(400);
    connect(&saveTimer_, &QTimer::timeout, this, &CameraControlsService::flush);
    camera::CameraOwner &owner = manager_.cameraSession().cameraOwner();
    connect(&owner, &camera::CameraOwner::streaming, this,
            [this](camera::CameraController *controller, QSize) { onStreaming(controller); });
    connect(&owner, &camera::CameraOwner::stateChanged, this, &CameraControlsService::onOwnerStateChanged);
}

CameraControlsService::~CameraControlsService()
{
    flush();
}

PreferenceStore *CameraControlsService::store() const
{
    return store_ ? store_ : Preferences::current();
}

QHash<ControlId, int> CameraControlsService::remembered(const QString &cameraKey)
{
    if (cameraKey.isEmpty())
        return {};
    auto it = values_.find(cameraKey);
    if (it == values_.end()) {
        PreferenceStore *prefs = store();
        const QString text = prefs ? prefs->stringValue(cameraControlsPreferenceKey(cameraKey)) : QString();
        it = values_.insert(cameraKey, controlValuesFromText(text));
    }
    return *it;
}

std::optional<UsbDevice> CameraControlsService::usbDeviceOf(const QString &cameraId) const
{
    const QHash<QString, QString> &mapping = manager_.cameraSession().cameraIdByUsbDevice();
    for (auto it = mapping.begin(); it != mapping.end(); ++it) {
        if (it.value() != cameraId)
            continue;
        for (const UsbDevice &device : manager_.devices()) {
            if (device.deviceId == it.key())
                return device;
        }
    }
    return std::nullopt;
}

void CameraControlsService::onStreaming(camera::CameraController *controller)
{
    camera_ = controller;
    reported_.clear();
    const std::optional<UsbDevice> device = usbDeviceOf(controller->deviceId());
    cameraKey_ = device ? cameraControlsKey(*device) : QStringLiteral("@") + keyPart(controller->deviceId());
    applyRemembered();
    refresh();
}

void CameraControlsService::onOwnerStateChanged()
{
    const camera::CameraOwner &owner = manager_.cameraSession().cameraOwner();
    if (owner.state() == camera::CameraOwner::State::Streaming && owner.controller() == camera_)
        return;
    if (!camera_ && controls_.isEmpty() && cameraKey_.isEmpty())
        return;
    flush();
    camera_ = nullptr;
    cameraKey_.clear();
    controls_.clear();
    Q_EMIT controlsChanged();
}

void CameraControlsService::applyRemembered()
{
    QHash<ControlId, int> values = remembered(cameraKey_);
    if (values.isEmpty() || !camera_)
        return;
    const QList<ControlInfo> offered = camera_->controls();
    int applied = 0;
    bool forgotten = false;
    for (int i = 0; i < camera::kControlIdCount && camera_; ++i) {
        const auto id = ControlId(i);
        if (!values.contains(id))
            continue;
        const ControlInfo *info = find(offered, id);
        if (!info) {
            appLog(QStringLiteral("[CameraControls] %1 has no %2: the remembered value is left out")
                       .arg(cameraKey_, camera::controlName(id)));
            values.remove(id);
            forgotten = true;
            continue;
        }
        // A manual value waits while its automatic mode is on.
        if (const std::optional<ControlId> automatic = camera::automaticOf(id)) {
            const ControlInfo *toggle = find(offered, *automatic);
            const int on = values.contains(*automatic) ? values.value(*automatic) : (toggle ? toggle->value : 0);
            if (on)
                continue;
        }
        const ControlResult result = camera_->setControl(id, values.value(id));
        if (result.ok()) {
            ++applied;
        } else if (result.outcome == ControlOutcome::refused) {
            report(id, result.message);
            values.remove(id);
            forgotten = true;
        } else {
            appLog(QStringLiteral("[CameraControls] %1: %2 not applied: %3")
                       .arg(cameraKey_, camera::controlName(id), result.message));
        }
    }
    appLog(QStringLiteral("[CameraControls] %1: %2 remembered value(s) applied").arg(cameraKey_).arg(applied));
    if (forgotten) {
        values_.insert(cameraKey_, values);
        save(cameraKey_);
    }
}

void CameraControlsService::refresh()
{
    controls_ = camera_ ? camera_->controls() : QList<ControlInfo>{};
    Q_EMIT controlsChanged();
}

ControlResult CameraControlsService::set(ControlId id, int value)
{
    if (!camera_)
        return {ControlOutcome::unsupported, QStringLiteral("no camera is open")};
    const ControlInfo *info = find(controls_, id);
    if (!info)
        return {ControlOutcome::unsupported, {}};
    const int fitted = camera::fittedValue(*info, value);
    const ControlResult result = camera_->setControl(id, fitted);
    if (result.ok()) {
        QHash<ControlId, int> values = remembered(cameraKey_);
        values.insert(id, fitted);
        values_.insert(cameraKey_, values);
        dirty_.insert(cameraKey_);
        saveTimer_.start();
    } else if (result.outcome == ControlOutcome::refused) {
        report(id, result.message);
    } else {
        appLog(QStringLiteral("[CameraControls] %1: %2 not applied: %3")
                   .arg(cameraKey_, camera::controlName(id), result.message));
    }
    if (result.ok() && info->kind != ControlKind::toggle) {
        // Only this value changed: no need to ask the device for every control again.
        for (ControlInfo &c : controls_) {
            if (c.id == id)
                c.value = fitted;
        }
        Q_EMIT controlsChanged();
    } else {
        // A toggle changes which manual values the camera takes; a refusal leaves the
        // device's own value to show.
        refresh();
    }
    return result;
}

void CameraControlsService::resetToDefaults()
{
    if (!camera_)
        return;
    const QList<ControlInfo> current = camera_->controls();
    const auto put = [this](ControlId id, int value) {
        const ControlResult result = camera_->setControl(id, value);
        if (!result.ok()) {
            appLog(QStringLiteral("[CameraControls] reset of %1 %2: %3")
                       .arg(camera::controlName(id), textForm(result.outcome), result.message));
        }
    };
    for (const ControlInfo &c : current) {
        if (!camera_)
            break;
        if (camera::automaticOf(c.id))
            continue; // set with its toggle below
        if (const std::optional<ControlId> manual = camera::manualOf(c.id)) {
            // A manual value is only taken while its automatic mode is off: put it back
            // first, then the mode.
            const ControlInfo *m = find(current, *manual);
            const bool manualValueBack = m && m->value != m->defaultValue;
            const bool manualNow = c.value == 0;
            if (manualValueBack && manualNow)
                put(m->id, m->defaultValue);
            if (c.value != c.defaultValue)
                put(c.id, c.defaultValue);
            if (manualValueBack && !manualNow && c.defaultValue == 0)
                put(m->id, m->defaultValue);
            continue;
        }
        if (c.value != c.defaultValue)
            put(c.id, c.defaultValue);
    }
    appLog(QStringLiteral("[CameraControls] %1: reset to the camera's defaults").arg(cameraKey_));
    values_.insert(cameraKey_, {});
    dirty_.remove(cameraKey_);
    if (PreferenceStore *prefs = store())
        prefs->remove(cameraControlsPreferenceKey(cameraKey_));
    refresh();
}

void CameraControlsService::report(ControlId id, const QString &message)
{
    appLog(QStringLiteral("[CameraControls] %1: %2 refused: %3").arg(cameraKey_, camera::controlName(id), message),
           true);
    if (reported_.contains(id))
        return;
    reported_.insert(id);
    if (OverlayService *overlay = OverlayService::instance())
        overlay->showToast(translate(LanguageIntl::controlRefused).arg(translate(controlLabelKey(id))));
    Q_EMIT refused(id, message);
}

void CameraControlsService::flush()
{
    saveTimer_.stop();
    const QSet<QString> keys = std::exchange(dirty_, {});
    for (const QString &key : keys)
        save(key);
}

void CameraControlsService::save(const QString &cameraKey)
{
    PreferenceStore *prefs = store();
    if (!prefs || cameraKey.isEmpty())
        return;
    const QHash<ControlId, int> values = values_.value(cameraKey);
    if (values.isEmpty())
        prefs->remove(cameraControlsPreferenceKey(cameraKey));
    else
        prefs->setValue(cameraControlsPreferenceKey(cameraKey), controlValuesText(values));
}

} // namespace vidora
