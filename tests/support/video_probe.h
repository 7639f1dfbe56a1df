#pragma once

// What ffprobe reads of a video file's first video stream, with every frame decoded
// (so a file that cannot be played shows as frames < 1).

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vidora::test {

struct VideoProbe
{
    int width = 0;
    int height = 0;
    QString frameRate;        // r_frame_rate, e.g. "30/1"
    QString averageFrameRate; // avg_frame_rate
    int frames = -1;          // decoded frames; -1 when ffprobe could not read the file
    double duration = 0;      // of the container, in seconds
};

inline VideoProbe probeVideo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=width,height,r_frame_rate,avg_frame_rate,nb_read_frames:format=duration"),
             QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    VideoProbe probe;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return probe;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("width"))
            probe.width = value.toInt();
        else if (key == QLatin1String("height"))
            probe.height = value.toInt();
        else if (key == QLatin1String("r_frame_rate"))
            probe.frameRate = value;
        else if (key == QLatin1String("avg_frame_rate"))
            probe.averageFrameRate = value;
        else if (key == QLatin1String("nb_read_frames"))
            probe.frames = value.toInt();
        else if (key == QLatin1String("duration"))
            probe.duration = value.toDouble();
    }
    return probe;
}

} // namespace vidora::test
