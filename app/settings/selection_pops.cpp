#include "selection_pops.h"

#include "resolution_text.h"

#include "core/app_zone.h"
#include "devices/camera_session.h"
#include "devices/device_services.h"
#include "devices/devices_manager.h"
#include "devices/usb_device_service.h"
#include "localization/localization.h"
#include "localization/message_keys.h"
#include "logging/app_log.h"

#include <cmath>
#include <exception>

namespace vidora {

namespace {

constexpr RecordResolution kAllRecords[] = {
    RecordResolution::p640,      RecordResolution::p960,      RecordResolution::p720,
    RecordResolution::p640x480,  RecordResolution::p800x600,  RecordResolution::p1024x768,
    RecordResolution::square640, RecordResolution::square720, RecordResolution::square1080,
};

// The ratio band within which a size counts as the camera's aspect.
constexpr double kRatioTolerance = 0.05;

} // namespace

qreal selectionPopWidth(SelectionPop kind)
{
    switch (kind) {
    case SelectionPop::device:
        return 250;
    case SelectionPop::record:
        return 442;
    case SelectionPop::resolution:
        return 520;
    }
    return 0;
}

QPointF selectionPopPosition(SelectionPop kind, const QRectF &anchor, qreal screenWidth, qreal scale, qreal width)
{
    const qreal w = width > 0 ? width : selectionPopWidth(kind) * scale;
    switch (kind) {
    case SelectionPop::device:
        return {(screenWidth - w) / 2, anchor.bottom() + 6 * scale};
    case SelectionPop::record:
        // Two units short of the box's right edge.
        return {anchor.right() - w - 2 * scale, anchor.bottom() - 62 * scale};
    case SelectionPop::resolution:
        return {anchor.right() - w, anchor.bottom() - 62 * scale};
    }
    return {};
}

QString SelectionPopsHelper::formatResolution(int width, int height) const
{
    return vidora::formatResolution(width, height);
}

QString SelectionPopsHelper::aspectLabel(int width, int height) const
{
    return vidora::aspectLabel(width, height);
}

qreal SelectionPopsHelper::panelWidth(int kind) const
{
    return selectionPopWidth(SelectionPop(kind));
}

QPointF SelectionPopsHelper::position(int kind, const QRectF &anchor, qreal screenWidth, qreal scale,
                                      qreal width) const
{
    return selectionPopPosition(SelectionPop(kind), anchor, screenWidth, scale, width);
}

int SelectionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant SelectionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Entry &entry = entries_[size_t(index.row())];
    switch (role) {
    case ValueRole:
        return entry.value;
    case TextRole:
        return entry.text;
    case AspectRole:
        return entry.aspect;
    case CurrentRole:
        return entry.current;
    default:
        return {};
    }
}

QHash<int, QByteArray> SelectionListModel::roleNames() const
{
    return {{ValueRole, "value"}, {TextRole, "text"}, {AspectRole, "aspect"}, {CurrentRole, "current"}};
}

void SelectionListModel::setEntries(std::vector<Entry> entries)
{
    if (entries == entries_)
        return;
    const bool countChanges = entries.size() != entries_.size();
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void SelectionListModel::markCurrent(const std::function<bool(const Entry &)> &isCurrent)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        const bool current = isCurrent(entries_[i]);
        if (current == entries_[i].current)
            continue;
        entries_[i].current = current;
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed, {CurrentRole});
    }
}

// --- record resolutions

RecordSelectionModel::RecordSelectionModel(QObject *parent)
    : SelectionListModel(parent)
{
}

void RecordSelectionModel::setCameraSession(CameraSession *session)
{
    session_ = session;
}

CameraSession *RecordSelectionModel::session() const
{
    if (session_)
        return session_;
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->cameraSession() : nullptr;
}

void RecordSelectionModel::setCurrent(int value)
{
    const std::optional<RecordResolution> current = value >= 0 && value <= int(RecordResolution::square1080)
        ? std::optional(RecordResolution(value)) : std::nullopt;
    if (current == current_)
        return;
    current_ = current;
    const QString label = current_ ? recordResolutionLabel(*current_) : QString();
    markCurrent([&](const Entry &entry) { return current_ && entry.text == label; });
    Q_EMIT currentChanged();
}

void RecordSelectionModel::load()
{
    if (fill())
        return;
    // The size is often reported just after the preview starts: one more look.
    QTimer::singleShot(rereadDelayMs_, this, [this] { fill(); });
}

bool RecordSelectionModel::fill()
{
    const CameraSession *camera = session();
    const int width = camera ? camera->nativeWidth() : 0;
    const int height = camera ? camera->nativeHeight() : 0;
    const bool known = width > 0 && height > 0;
    const double nativeRatio = known ? double(width) / height : 0.0;
    const QString currentLabel = current_ ? recordResolutionLabel(*current_) : QString();
    std::vector<Entry> entries;
    for (RecordResolution record : kAllRecords) {
        const QSize size = recordResolutionSize(record);
        if (known && std::abs(double(size.width()) / size.height() - nativeRatio) >= kRatioTolerance)
            continue;
        const QString label = recordResolutionLabel(record);
        entries.push_back({int(record), label, {}, current_ && label == currentLabel});
    }
    setEntries(std::move(entries));
    return known;
}

// --- camera resolutions

ResolutionSelectionModel::ResolutionSelectionModel(QObject *parent)
    : SelectionListModel(parent)
{
}

void ResolutionSelectionModel::setCameraSession(CameraSession *session)
{
    session_ = session;
}

CameraSession *ResolutionSelectionModel::session() const
{
    if (session_)
        return session_;
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->cameraSession() : nullptr;
}

void ResolutionSelectionModel::setCurrent(int value)
{
    const std::optional<CameraResolution> current = value >= 0 && value <= int(CameraResolution::max)
        ? std::optional(CameraResolution(value)) : std::nullopt;
    if (current == current_)
        return;
    current_ = current;
    markCurrent([&](const Entry &entry) { return isCurrent(CameraResolution(entry.value.toInt())); });
    Q_EMIT currentChanged();
}

bool ResolutionSelectionModel::isCurrent(CameraResolution resolution) const
{
    return current_ && cameraResolutionSize(resolution) == cameraResolutionSize(*current_);
}

QObject *ResolutionSelectionModel::deviceController() const
{
    return controller_;
}

void ResolutionSelectionModel::setDeviceController(QObject *controller)
{
    auto *deviceController = qobject_cast<DeviceController *>(controller);
    if (deviceController == controller_)
        return;
    controller_ = deviceController;
    Q_EMIT deviceControllerChanged();
}

void ResolutionSelectionModel::load()
{
    fill();
    const CameraSession *camera = session();
    if (!camera || camera->nativeWidth() < 1)
        QTimer::singleShot(recomputeDelayMs_, this, [this] { fill(); });
}

void ResolutionSelectionModel::fill()
{
    std::vector<Entry> entries;
    if (controller_) {
        for (CameraResolution resolution : controller_->supportedResolutions()) {
            const QSize size = cameraResolutionSize(resolution);
            if (size.width() == 0 && size.height() == 0)
                continue;
            entries.push_back({int(resolution), formatResolution(size.width(), size.height()),
                               aspectLabel(size.width(), size.height()), isCurrent(resolution)});
        }
    }
    setEntries(std::move(entries));
}

// --- devices

UsbDeviceService *DeviceSelectionModel::service() const
{
    if (service_)
        return service_;
    DeviceServices *services = DeviceServices::instance();
    return services ? &services->usbDeviceService() : nullptr;
}

void DeviceSelectionModel::setSelectedDeviceId(const QString &deviceId)
{
    if (deviceId == selectedDeviceId_)
        return;
    selectedDeviceId_ = deviceId;
    markCurrent([&](const Entry &entry) { return !deviceId.isEmpty() && entry.value.toString() == deviceId; });
    Q_EMIT selectedDeviceIdChanged();
}

void DeviceSelectionModel::load()
{
    if (UsbDeviceService *usb = service())
        startDetached(query(*usb));
}

QCoro::Task<> DeviceSelectionModel::query(UsbDeviceService &service)
{
    const QPointer<DeviceSelectionModel> self(this);
    std::optional<std::vector<UsbDevice>> devices;
    try {
        devices = co_await service.getCameraDevices();
    } catch (const std::exception &error) {
        appLog(QStringLiteral("[DeviceSelectionPop] device query failed: %1").arg(QString::fromUtf8(error.what())));
        co_return;
    }
    // The pop-up may have closed while the query ran.
    if (!self || !devices)
        co_return;
    std::vector<Entry> entries;
    const QHash<QString, QString> ports = usbPortLabels(*devices);
    for (const UsbDevice &device : *devices) {
        const bool current = !self->selectedDeviceId_.isEmpty() && device.deviceId == self->selectedDeviceId_;
        const QString name = device.productName.value_or(QString());
        const QString port = ports.value(device.deviceId);
        entries.push_back({device.deviceId,
                           port.isEmpty() ? name : translate(LanguageIntl::cameraAtUsbPort).arg(name, port), {},
                           current});
    }
    self->setEntries(std::move(entries));
}

} // namespace vidora
