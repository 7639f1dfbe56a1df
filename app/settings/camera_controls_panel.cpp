#include "camera_controls_panel.h"

#include "devices/camera_controls_service.h"
#include "devices/device_services.h"
#include "localization/message_keys.h"
#include "logging/app_log.h"

#include <algorithm>

namespace vidora {

using camera::ControlId;
using camera::ControlInfo;
using camera::ControlKind;

CameraControlsPanelController::CameraControlsPanelController(QObject *parent) : QAbstractListModel(parent)
{
    follow();
}

void CameraControlsPanelController::setService(CameraControlsService *service)
{
    service_ = service;
    follow();
}

CameraControlsService *CameraControlsPanelController::service() const
{
    if (service_)
        return service_;
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->cameraControls() : nullptr;
}

void CameraControlsPanelController::follow()
{
    disconnect(watch_);
    if (CameraControlsService *s = service())
        watch_ = connect(s, &CameraControlsService::controlsChanged, this, &CameraControlsPanelController::update);
    update();
}

void CameraControlsPanelController::update()
{
    CameraControlsService *s = service();
    const QList<ControlInfo> controls = s ? s->controls() : QList<ControlInfo>{};
    const bool sameSet = controls.size() == rows_.size() &&
                         std::equal(controls.begin(), controls.end(), rows_.begin(),
                                    [](const ControlInfo &a, const ControlInfo &b) {
                                        return a.id == b.id && a.kind == b.kind && a.minimum == b.minimum &&
                                               a.maximum == b.maximum && a.choices == b.choices;
                                    });
    if (sameSet) {
        // The same rows with new values: one change over all of them, as a toggle also
        // changes whether the manual value beside it takes input.
        if (!(rows_ == controls)) {
            rows_ = controls;
            Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {ValueRole, DefaultValueRole, StepRole, ActiveRole});
        }
        return;
    }
    const bool wasAvailable = available();
    beginResetModel();
    rows_ = controls;
    endResetModel();
    if (wasAvailable != available())
        Q_EMIT availableChanged();
}

bool CameraControlsPanelController::isActive(const ControlInfo &control) const
{
    const std::optional<ControlId> automatic = camera::automaticOf(control.id);
    if (!automatic)
        return true;
    const auto toggle = std::find_if(rows_.begin(), rows_.end(), [&](const ControlInfo &c) { return c.id == *automatic; });
    return toggle == rows_.end() || toggle->value == 0;
}

int CameraControlsPanelController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CameraControlsPanelController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ControlInfo &c = rows_[index.row()];
    switch (role) {
    case NameRole:
        return camera::controlName(c.id);
    case LabelKeyRole:
        return messageKey(controlLabelKey(c.id));
    case KindRole:
        switch (c.kind) {
        case ControlKind::toggle:
            return QStringLiteral("toggle");
        case ControlKind::choice:
            return QStringLiteral("choice");
        case ControlKind::range:
            break;
        }
        return QStringLiteral("range");
    case MinimumRole:
        return c.minimum;
    case MaximumRole:
        return c.maximum;
    case StepRole:
        return c.step;
    case ValueRole:
        return c.value;
    case DefaultValueRole:
        return c.defaultValue;
    case ActiveRole:
        return isActive(c);
    case ChoicesRole: {
        QVariantList choices;
        for (int v : c.choices)
            choices.append(v);
        return choices;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CameraControlsPanelController::roleNames() const
{
    return {{NameRole, "name"},         {LabelKeyRole, "labelKey"},         {KindRole, "kind"},
            {MinimumRole, "minimum"},   {MaximumRole, "maximum"},           {StepRole, "step"},
            {ValueRole, "value"},       {DefaultValueRole, "defaultValue"}, {ActiveRole, "active"},
            {ChoicesRole, "choices"}};
}

void CameraControlsPanelController::setValue(const QString &name, int value)
{
    const std::optional<ControlId> id = camera::controlFromName(name);
    CameraControlsService *s = service();
    if (!id || !s)
        return;
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const ControlInfo &c) { return c.id == *id; });
    if (row == rows_.end() || row->value == camera::fittedValue(*row, value))
        return;
    s->set(*id, value);
}

void CameraControlsPanelController::reset()
{
    if (CameraControlsService *s = service())
        s->resetToDefaults();
}

void CameraControlsPanelController::flush()
{
    if (CameraControlsService *s = service())
        s->flush();
}

} // namespace vidora
