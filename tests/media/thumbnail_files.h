#pragma once

// Media files for the thumbnail tests, made once per test program in a temporary folder:
// photos written by Qt, videos by ffmpeg (H.264 in MP4), and files that only look like
// media.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace vidora::test {

struct ThumbnailFiles
{
    QString photo;       // 400 x 300, orange
    QString smallPhoto;  // 64 x 48, orange: never enlarged
    QString oddName;     // the orange photo under a name with a space, "#", "%41" and "é"
    QString clip;        // 320 x 240, 2 s with sound: red for 1 s, then blue (keyframe at 0 only)
    QString shortClip;   // 320 x 240, 0.5 s, green
    QString widePixels;  // 320 x 240 stored, pixels 4:3 wide (shown 427 x 240), 2 s, blue
    QString brokenVideo; // random bytes named .mp4
    QString cutVideo;    // the first 2 KiB of the clip (no index)
    QString brokenPhoto; // text named .png
    QString error;       // why the files could not be made; empty when they were

    static const ThumbnailFiles &get()
    {
        static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
        static const ThumbnailFiles files = make(dir->path());
        return files;
    }

private:
    static QString ffmpeg(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    static QStringList h264(const QString &out)
    {
        return {"-c:v", "libx264", "-x264-params", "scenecut=0:keyint=100", "-pix_fmt", "yuv420p", out};
    }
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static ThumbnailFiles make(const QString &dir)
    {
        ThumbnailFiles f;
        f.photo = dir + "/photo.png";
        f.smallPhoto = dir + "/small.png";
        f.oddName = dir + QString::fromUtf8("/a b #%41 é.png");
        f.clip = dir + "/clip.mp4";
        f.shortClip = dir + "/short.mp4";
        f.widePixels = dir + "/wide.mp4";
        f.brokenVideo = dir + "/broken.mp4";
        f.cutVideo = dir + "/cut.mp4";
        f.brokenPhoto = dir + "/broken.png";

        QImage orange(400, 300, QImage::Format_RGB32);
        orange.fill(QColor(255, 128, 0));
        if (!orange.save(f.photo) || !orange.save(f.oddName) || !orange.scaled(64, 48).save(f.smallPhoto))
            f.error = QStringLiteral("photos cannot be written");
        const QString color = QStringLiteral("color=c=%1:s=320x240:r=10:d=%2");
        if (f.error.isEmpty())
            f.error = ffmpeg(QStringList{"-f", "lavfi", "-i", color.arg("red").arg(1), "-f", "lavfi", "-i",
                                         color.arg("blue").arg(1), "-f", "lavfi", "-i", "sine=d=2", "-filter_complex",
                                         "[0][1]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-map", "2:a", "-c:a", "aac"} +
                             h264(f.clip));
        if (f.error.isEmpty())
            f.error = ffmpeg(QStringList{"-f", "lavfi", "-i", color.arg("green").arg(0.5)} + h264(f.shortClip));
        if (f.error.isEmpty())
            f.error = ffmpeg(QStringList{"-f", "lavfi", "-i", color.arg("blue").arg(2), "-vf", "setsar=4/3"} +
                             h264(f.widePixels));
        QByteArray noise(64 * 1024, '\0');
        std::srand(13);
        for (char &byte : noise)
            byte = char(std::rand());
        QFile clip(f.clip);
        const QByteArray head = clip.open(QIODevice::ReadOnly) ? clip.read(2048) : QByteArray();
        if (f.error.isEmpty() && (!write(f.brokenVideo, noise) || head.size() != 2048 || !write(f.cutVideo, head) ||
                                  !write(f.brokenPhoto, "this is not a picture\n")))
            f.error = QStringLiteral("broken files cannot be written");
        return f;
    }
};

// Whether two colours agree within the error of a lossy video codec.
inline bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace vidora::test
