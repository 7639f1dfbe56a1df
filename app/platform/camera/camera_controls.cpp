#include "camera_controls.h"

#include <algorithm>
#include <array>

namespace vidora::camera {

namespace {
constexpr std::array<const char *, kControlIdCount> kNames{
    "autoExposure", "exposure", "autoFocus", "focus", "autoWhiteBalance", "whiteBalanceTemperature",
    "brightness",   "contrast", "saturation", "sharpness", "gain", "powerLineFrequency",
};

constexpr std::array<std::pair<ControlId, ControlId>, 3> kPairs{{
    {ControlId::autoExposure, ControlId::exposure},
    {ControlId::autoFocus, ControlId::focus},
    {ControlId::autoWhiteBalance, ControlId::whiteBalanceTemperature},
}};
} // namespace

QString controlName(ControlId id)
{
    const int index = int(id);
    return index >= 0 && index < kControlIdCount ? QString::fromLatin1(kNames[std::size_t(index)]) : QString();
}

std::optional<ControlId> controlFromName(const QString &name)
{
    for (int i = 0; i < kControlIdCount; ++i) {
        if (name == QLatin1String(kNames[std::size_t(i)]))
            return ControlId(i);
    }
    return std::nullopt;
}

std::optional<ControlId> automaticOf(ControlId id)
{
    for (const auto &[automatic, manual] : kPairs) {
        if (manual == id)
            return automatic;
    }
    return std::nullopt;
}

std::optional<ControlId> manualOf(ControlId id)
{
    for (const auto &[automatic, manual] : kPairs) {
        if (automatic == id)
            return manual;
    }
    return std::nullopt;
}

int fittedValue(const ControlInfo &control, int value)
{
    switch (control.kind) {
    case ControlKind::toggle:
        return value != 0 ? 1 : 0;
    case ControlKind::choice:
        return control.choices.contains(value) ? value : control.defaultValue;
    case ControlKind::range:
        break;
    }
    if (control.maximum < control.minimum)
        return control.minimum;
    const qint64 clamped = std::clamp<qint64>(value, control.minimum, control.maximum);
    const qint64 step = std::max(1, control.step);
    // The nearest step from the minimum, never past the maximum.
    qint64 steps = (clamped - control.minimum + step / 2) / step;
    qint64 fitted = control.minimum + steps * step;
    while (fitted > control.maximum)
        fitted -= step;
    return int(fitted);
}

QString textForm(ControlOutcome outcome)
{
    switch (outcome) {
    case ControlOutcome::applied:
        return QStringLiteral("applied");
    case ControlOutcome::refused:
        return QStringLiteral("refused");
    case ControlOutcome::unsupported:
        break;
    }
    return QStringLiteral("unsupported");
}

} // namespace vidora::camera
