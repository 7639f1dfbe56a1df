#pragma once

// The picture controls of an open camera (exposure, focus, white balance, picture
// adjustments), named by what they do rather than by a driver's names. A camera's
// backend reports the ones the device has, with their ranges and current values, and
// sets them; the same model serves V4L2 devices, UVC devices reached over IOKit and the
// simulated cameras' picture balance.
//
// The automatic modes are toggles (1 on, 0 off) beside the manual value they govern:
// `autoExposure` beside `exposure`, `autoFocus` beside `focus`, `autoWhiteBalance` beside
// `whiteBalanceTemperature`. A manual value is only taken while its toggle is off.

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace vidora::camera {

// In the order a panel shows them and a stored set is applied (a toggle before the
// value it governs).
enum class ControlId {
    autoExposure,
    exposure,
    autoFocus,
    focus,
    autoWhiteBalance,
    whiteBalanceTemperature,
    brightness,
    contrast,
    saturation,
    sharpness,
    gain,
    powerLineFrequency,
};
inline constexpr int kControlIdCount = int(ControlId::powerLineFrequency) + 1;

// "autoExposure", "whiteBalanceTemperature", ...: the names stored preferences use.
QString controlName(ControlId id);
std::optional<ControlId> controlFromName(const QString &name);
// The toggle a manual control follows (exposure -> autoExposure), or none.
std::optional<ControlId> automaticOf(ControlId id);
// The manual control a toggle governs (autoExposure -> exposure), or none.
std::optional<ControlId> manualOf(ControlId id);

enum class ControlKind {
    toggle, // 0 or 1
    range,  // minimum..maximum in steps of `step`
    choice, // one of `choices`
};

// The values of `powerLineFrequency`, as V4L2 and UVC number them.
enum class PowerLineFrequency { off = 0, hz50 = 1, hz60 = 2, automatic = 3 };

struct ControlInfo
{
    ControlId id = ControlId::brightness;
    ControlKind kind = ControlKind::range;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
    // For a choice: the values offered, in order.
    QList<int> choices;
    friend bool operator==(const ControlInfo &, const ControlInfo &) = default;
};

// `value` brought into the control's range and onto its steps (a choice not offered
// becomes the default).
int fittedValue(const ControlInfo &control, int value);

// The result of setting a control.
enum class ControlOutcome {
    applied,
    refused,     // the device answered with an error (a value out of range, a control
                 // it does not take now); nothing changed
    unsupported, // the camera has no such control
};
// "applied", "refused", "unsupported".
QString textForm(ControlOutcome outcome);

struct ControlResult
{
    ControlOutcome outcome = ControlOutcome::unsupported;
    QString message; // the device's answer when refused
    bool ok() const { return outcome == ControlOutcome::applied; }
};

// One camera's controls, as a backend reaches them. Called on the UI thread; a device
// control request is short (a USB control transfer), and none waits for a frame.
class CameraControls
{
public:
    virtual ~CameraControls() = default;
    // The controls the device has, with their current values; empty when it has none
    // or cannot be asked.
    virtual QList<ControlInfo> query() = 0;
    // Sets one control. For a toggle, 1 turns the automatic mode on and 0 off.
    virtual ControlResult set(ControlId id, int value) = 0;
};

} // namespace vidora::camera

Q_DECLARE_METATYPE(vidora::camera::ControlId)
Q_DECLARE_METATYPE(vidora::camera::ControlInfo)
