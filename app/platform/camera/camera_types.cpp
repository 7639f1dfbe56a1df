/*
 * Maps presets to sizes and names, picks the mode a camera is opened in, and words modes, errors
 * and recording counts as text. One preset table answers the lookups by preset and by name, and
 * selectMode() takes its target size from it. Nothing here keeps state between calls.
 */
#include "camera_types.h"

#include <algorithm>
#include <array>

namespace vidora::camera {

namespace {
struct PresetRow
{
    PictureResolution preset;
    const char *name;
    QSize size;
};
// Max has a default QSize, which Qt counts as invalid; selectMode() reads that as no target size.
const std::array<PresetRow, 6> kPresets{{
    {PictureResolution::Low, "low", QSize(320, 240)},
    {PictureResolution::Medium, "medium", QSize(640, 480)},
    {PictureResolution::High, "high", QSize(1280, 720)},
    {PictureResolution::VeryHigh, "veryHigh", QSize(1920, 1080)},
    {PictureResolution::UltraHigh, "ultraHigh", QSize(3840, 2160)},
    {PictureResolution::Max, "max", QSize()},
}};

// Widened before the multiplication, so large sizes do not overflow int.
qint64 area(const QSize &s) { return qint64(s.width()) * s.height(); }
} // namespace

QString textForm(CameraErrorCode code)
{
    switch (code) {
    case CameraErrorCode::busy: return QStringLiteral("busy");
    case CameraErrorCode::gone: return QStringLiteral("gone");
    case CameraErrorCode::failed: return QStringLiteral("failed");
    }
    return {};
}

QSize presetSize(PictureResolution preset)
{
    for (const auto &row : kPresets)
        if (row.preset == preset)
            return row.size;
    return {};
}

QString presetName(PictureResolution preset)
{
    for (const auto &row : kPresets)
        if (row.preset == preset)
            return QString::fromLatin1(row.name);
    return {};
}

// The match is exact and case-sensitive: "veryHigh" is found, "veryhigh" gives nullopt.
std::optional<PictureResolution> presetFromName(const QString &name)
{
    for (const auto &row : kPresets)
        if (name == QLatin1String(row.name))
            return row.preset;
    return std::nullopt;
}

QString modeText(const CameraMode &mode)
{
    // Four significant digits keep 29.97 as it is and print 30 without decimals.
    return QStringLiteral("%1x%2 %3 %4fps")
        .arg(mode.width)
        .arg(mode.height)
        .arg(mode.pixelFormat)
        .arg(mode.frameRate, 0, 'g', 4);
}

std::optional<CameraMode> selectMode(const QList<CameraMode> &modes, PictureResolution preset)
{
    QList<QSize> sizes;
    for (const CameraMode &m : modes)
        if (m.width > 0 && m.height > 0 && !sizes.contains(m.size()))
            sizes.append(m.size());
    if (sizes.isEmpty())
        return std::nullopt;

    // Larger area first; equal areas keep the wider size first, for a stable choice.
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) {
        return area(a) != area(b) ? area(a) > area(b) : a.width() > b.width();
    });

    QSize chosen;
    const QSize wanted = presetSize(preset);
    if (!wanted.isValid()) {
        chosen = sizes.front();
    } else if (sizes.contains(wanted)) {
        chosen = wanted;
    } else {
        // Sizes run from large to small, so the first that fits is the largest. For High
        // (1280x720) with 1920x1080, 800x600 and 640x480 offered this gives 800x600; if nothing
        // fits, the last entry is the smallest.
        const auto fits = std::find_if(sizes.begin(), sizes.end(), [&](const QSize &s) {
            return s.width() <= wanted.width() && s.height() <= wanted.height();
        });
        chosen = fits != sizes.end() ? *fits : sizes.back();
    }

    std::optional<CameraMode> bestRaw;
    std::optional<CameraMode> bestCompressed;
    for (const CameraMode &m : modes) {
        if (m.size() != chosen)
            continue;
        auto &slot = m.isCompressed() ? bestCompressed : bestRaw;
        // Strictly greater, so the mode listed first wins a tie.
        if (!slot || m.frameRate > slot->frameRate)
            slot = m;
    }
    // Raw wins a tie: raw at 5 fps loses to MJPG at 30, raw at 30 does not. The chosen size came
    // from the list, so at least one slot is filled.
    if (bestRaw && (!bestCompressed || bestRaw->frameRate >= bestCompressed->frameRate))
        return bestRaw;
    return bestCompressed;
}

RecordingStats endedRecordingStats(qint64 framesIn, qint64 framesEncoded)
{
    // Clamped at zero: 90 in and 92 encoded give 0 dropped, not -2.
    return RecordingStats{framesIn, framesEncoded, std::max<qint64>(0, framesIn - framesEncoded)};
}

QString recordingStatsText(const RecordingStats &stats)
{
    return QStringLiteral("%1 frames in, %2 encoded, %3 dropped")
        .arg(stats.framesIn)
        .arg(stats.framesEncoded)
        .arg(stats.framesDropped);
}

} // namespace vidora::camera
