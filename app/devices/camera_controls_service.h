#pragma once

#include "usb_device.h"

#include "localization/message_keys.h"
#include "platform/camera/camera_controls.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <optional>

namespace vidora {

class DevicesManager;
class PreferenceStore;

namespace camera {
class CameraController;
}

// The catalogue key of a control's label ("LanguageIntl.controlBrightness").
LanguageIntl controlLabelKey(camera::ControlId id);

// The key a camera's remembered controls are stored under: vendor and product with the
// serial number ("046D:0825:ABC123"), or with the USB port where it has none
// ("046D:0825@1-4"), or the device id as a last resort ("@<device id>"). Characters
// that the preference file would read as structure are percent-encoded.
QString cameraControlsKey(const UsbDevice &device);
// The preference key of those values: "CameraControls." + the camera's key.
QString cameraControlsPreferenceKey(const QString &cameraKey);

// A remembered set as the preference store keeps it: "name=value" pairs joined by ";"
// in control order ("autoExposure=0;exposure=500"). Unknown names and malformed pairs
// are left out when read.
QString controlValuesText(const QHash<camera::ControlId, int> &values);
QHash<camera::ControlId, int> controlValuesFromText(const QString &text);

// The picture controls of the open camera, remembered per camera. When a camera starts
// streaming, the values remembered for it are applied (a toggle before the value it
// governs; a value the camera refuses is reported once and forgotten). A value set
// through here is applied at once and remembered; reset puts the camera's defaults back
// and forgets what was remembered.
class CameraControlsService : public QObject
{
    Q_OBJECT
public:
    explicit CameraControlsService(DevicesManager &manager, QObject *parent = nullptr);
    ~CameraControlsService() override;

    // The store the values are kept in; the application's preferences when none is set.
    void setStore(PreferenceStore *store) { store_ = store; }
    // How long a change waits before it is written (a slider moves many times).
    void setSaveDelayMs(int ms) { saveTimer_.setInterval(ms); }

    // The open camera's controls with their current values; empty while no camera
    // streams or it has none.
    const QList<camera::ControlInfo> &controls() const { return controls_; }
    // The key of the camera the controls are of; empty while none streams.
    QString cameraKey() const { return cameraKey_; }
    // The remembered values of a camera (read from the store on first use).
    QHash<camera::ControlId, int> remembered(const QString &cameraKey);

    // Applies `value` to the open camera and remembers it. A refusal is reported once
    // for each control while the camera stays open; the controls are read back either way.
    camera::ControlResult set(camera::ControlId id, int value);
    // The camera's defaults applied; nothing remembered for it any more.
    void resetToDefaults();
    // Writes a change still waiting for its delay.
    void flush();

Q_SIGNALS:
    // The camera changed (opened, closed) or values changed.
    void controlsChanged();
    // The camera did not take a value: reported once per control while it stays open.
    void refused(vidora::camera::ControlId id, const QString &message);

private:
    void onStreaming(camera::CameraController *controller);
    void onOwnerStateChanged();
    void applyRemembered();
    void refresh();
    void report(camera::ControlId id, const QString &message);
    std::optional<UsbDevice> usbDeviceOf(const QString &cameraId) const;
    PreferenceStore *store() const;
    void save(const QString &cameraKey);

    DevicesManager &manager_;
    PreferenceStore *store_ = nullptr;
    QPointer<camera::CameraController> camera_;
    QString cameraKey_;
    QList<camera::ControlInfo> controls_;
    // Values remembered per camera key (read from the store on first use).
    QHash<QString, QHash<camera::ControlId, int>> values_;
    QSet<QString> dirty_;
    QSet<camera::ControlId> reported_;
    QTimer saveTimer_;
};

} // namespace vidora
