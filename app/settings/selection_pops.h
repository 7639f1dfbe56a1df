#pragma once

#include "capture/camera_resolution.h"

#include <QAbstractListModel>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace vidora {

class CameraSession;
class DeviceController;
class UsbDeviceService;

// The three list pop-ups that pick one value: the USB camera (home screen), the record
// resolution and the camera resolution (settings screen).
enum class SelectionPop { device, record, resolution };

// Panel width in design units.
qreal selectionPopWidth(SelectionPop kind);
// The panel's top-left corner on the screen, in pixels. `anchor` is the opening item's
// rectangle on the screen (empty when it is not laid out), `scale` the design-unit
// scale, `width` the panel's width in pixels (0: its design width). The device pop-up
// is centred on the screen below its anchor; the two settings pop-ups open over their
// value box, ending at or just short of its right edge.
QPointF selectionPopPosition(SelectionPop kind, const QRectF &anchor, qreal screenWidth, qreal scale,
                             qreal width = 0);

// The pop-ups' texts and placement for the views (QML singleton `SelectionPops`).
class SelectionPopsHelper : public QObject
{
    Q_OBJECT
public:
    enum Kind { Device = int(SelectionPop::device), Record = int(SelectionPop::record),
                Resolution = int(SelectionPop::resolution) };
    Q_ENUM(Kind)

    using QObject::QObject;
    static SelectionPopsHelper *create(QQmlEngine *, QJSEngine *) { return new SelectionPopsHelper; }

    Q_INVOKABLE QString formatResolution(int width, int height) const;
    Q_INVOKABLE QString aspectLabel(int width, int height) const;
    Q_INVOKABLE qreal panelWidth(int kind) const;
    Q_INVOKABLE QPointF position(int kind, const QRectF &anchor, qreal screenWidth, qreal scale,
                                 qreal width = 0) const;
};

// The rows of a pop-up: the value a tap answers, the row's text, the aspect label (the
// camera resolutions only) and whether it is the current value.
class SelectionListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles { ValueRole = Qt::UserRole + 1, TextRole, AspectRole, CurrentRole };
    struct Entry {
        QVariant value;
        QString text;
        QString aspect;
        bool current = false;

        bool operator==(const Entry &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Entry> &entries() const { return entries_; }

Q_SIGNALS:
    void countChanged();

protected:
    void setEntries(std::vector<Entry> entries);
    // Sets each row's current flag by `isCurrent`; the rows stay.
    void markCurrent(const std::function<bool(const Entry &)> &isCurrent);

private:
    std::vector<Entry> entries_;
};

// The record resolutions that suit the camera's frame aspect. While the native frame
// size is unknown all nine are offered, and the size is read once more after a delay.
class RecordSelectionModel : public SelectionListModel
{
    Q_OBJECT
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
public:
    static constexpr int kRereadDelayMs = 500;

    explicit RecordSelectionModel(QObject *parent = nullptr);

    // The session whose native size is read; the application's by default.
    void setCameraSession(CameraSession *session);
    void setRereadDelayMs(int milliseconds) { rereadDelayMs_ = milliseconds; }

    // The current record resolution's value; -1 for none.
    int current() const { return current_ ? int(*current_) : -1; }
    void setCurrent(int value);

    // Reads the native size and fills the rows (the view calls it once it is set up).
    Q_INVOKABLE void load();

Q_SIGNALS:
    void currentChanged();

private:
    CameraSession *session() const;
    // Fills the rows for the session's size; false when the size is unknown.
    bool fill();

    QPointer<CameraSession> session_;
    std::optional<RecordResolution> current_;
    int rereadDelayMs_ = kRereadDelayMs;
};

// The camera resolutions the camera can switch to, with their size text and aspect.
// When the native width is still unknown on loading, they are computed again after a
// delay.
class ResolutionSelectionModel : public SelectionListModel
{
    Q_OBJECT
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(QObject *deviceController READ deviceController WRITE setDeviceController NOTIFY deviceControllerChanged)
public:
    static constexpr int kRecomputeDelayMs = 500;

    explicit ResolutionSelectionModel(QObject *parent = nullptr);

    // The session whose native width is checked; the application's by default.
    void setCameraSession(CameraSession *session);
    void setRecomputeDelayMs(int milliseconds) { recomputeDelayMs_ = milliseconds; }

    // The current camera resolution's value; -1 for none.
    int current() const { return current_ ? int(*current_) : -1; }
    void setCurrent(int value);
    QObject *deviceController() const;
    void setDeviceController(QObject *controller);

    Q_INVOKABLE void load();

Q_SIGNALS:
    void currentChanged();
    void deviceControllerChanged();

private:
    CameraSession *session() const;
    // Same width and height as the current camera resolution.
    bool isCurrent(CameraResolution resolution) const;
    void fill();

    QPointer<CameraSession> session_;
    QPointer<DeviceController> controller_;
    std::optional<CameraResolution> current_;
    int recomputeDelayMs_ = kRecomputeDelayMs;
};

// The connected USB cameras, empty until the device query answers.
class DeviceSelectionModel : public SelectionListModel
{
    Q_OBJECT
    Q_PROPERTY(QString selectedDeviceId READ selectedDeviceId WRITE setSelectedDeviceId NOTIFY selectedDeviceIdChanged)
public:
    using SelectionListModel::SelectionListModel;

    // The service whose query lists the devices; the application's by default. It must
    // outlive the query.
    void setDeviceService(UsbDeviceService *service) { service_ = service; }

    QString selectedDeviceId() const { return selectedDeviceId_; }
    void setSelectedDeviceId(const QString &deviceId);

    // Starts the device query; the rows follow its answer.
    Q_INVOKABLE void load();

Q_SIGNALS:
    void selectedDeviceIdChanged();

private:
    UsbDeviceService *service() const;
    QCoro::Task<> query(UsbDeviceService &service);

    UsbDeviceService *service_ = nullptr;
    QString selectedDeviceId_;
};

} // namespace vidora
