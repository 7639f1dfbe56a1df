#pragma once

#include "platform/camera/camera_controls.h"

#include <QAbstractListModel>
#include <QPointer>

namespace vidora {

class CameraControlsService;

// The camera controls panel of the settings screen: one row per control the open camera
// has, in panel order, with its current value. Rows stay in place while values change (a
// slider being dragged keeps its row); they are rebuilt only when the set of controls
// changes (another camera, or none).
class CameraControlsPanelController : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1, // "brightness"
        LabelKeyRole,                // "LanguageIntl.controlBrightness"
        KindRole,                    // "toggle", "range" or "choice"
        MinimumRole,
        MaximumRole,
        StepRole,
        ValueRole,
        DefaultValueRole,
        // False for a manual value while its automatic mode is on.
        ActiveRole,
        ChoicesRole, // the values of a choice
    };

    explicit CameraControlsPanelController(QObject *parent = nullptr);

    // The service the panel works on; the application's when none is set.
    void setService(CameraControlsService *service);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // True while a camera streams and has at least one control.
    bool available() const { return !rows_.isEmpty(); }

    // A value moved on the panel: applied to the camera at once and remembered.
    Q_INVOKABLE void setValue(const QString &name, int value);
    // The camera's defaults back; nothing remembered for it any more.
    Q_INVOKABLE void reset();
    // Writes what is still waiting to be remembered (the panel closes).
    Q_INVOKABLE void flush();

Q_SIGNALS:
    void availableChanged();

private:
    CameraControlsService *service() const;
    void follow();
    void update();
    bool isActive(const camera::ControlInfo &control) const;

    QPointer<CameraControlsService> service_;
    QMetaObject::Connection watch_;
    QList<camera::ControlInfo> rows_;
};

} // namespace vidora
