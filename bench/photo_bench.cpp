// Measures the photo path on camera-like 1920 x 1080 and 3840 x 2160 frames (colour bars
// and gradients with +-3 levels of sensor-like noise per channel, fixed seed), starting
// from the pipeline's I420 frame as the camera keeps it for a still:
//   (a) the application's photo path: the still (I420 -> RGB -> TIFF, encodeSampleAsTiff),
//       then saveCapturedFileNow: decode -> fit -> encodePng -> a new file written beside
//       the target and renamed into place. Both run on the thread pool as the application
//       runs them (so the encoder's strips share the pool with the task that waits for
//       them, as they do there).
//   (b) the same still, decode and fit, then QImage::save(path, "PNG") at its defaults
//   (c) libpng at level 6 with only the Paeth filter, for the size comparison.
//   bench_photo [runs per path, default 5]
// Prints the median milliseconds per photo of (a) and (b), their ratio, the three file
// sizes and ours against libpng's, and where (a)'s time goes step by step. (a) and (b)
// alternate, so load on the machine hits both.

#include "capture/capture_files.h"
#include "capture/capture_rules.h"
#include "capture/image_decoder.h"
#include "capture/png_encoder.h"
#include "platform/camera/gst/gst_camera_controller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gst/gst.h>
#include <gst/video/video.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

namespace {

QImage cameraFrame(int width, int height)
{
    static constexpr std::array<QRgb, 8> bars = {0xffffff, 0xffff00, 0x00ffff, 0x00ff00,
                                                 0xff00ff, 0xff0000, 0x0000ff, 0x101010};
    QImage image(width, height, QImage::Format_RGB888);
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = y < height * 2 / 3 ? bars[size_t(x * 8 / width)]
                                              : qRgb(x * 255 / width, y * 255 / height, 255 - x * 255 / width);
            const std::array<int, 3> channels = {qRed(c), qGreen(c), qBlue(c)};
            for (int k = 0; k < 3; ++k)
                row[3 * x + k] = uchar(std::clamp(channels[size_t(k)] + noise(rng), 0, 255));
        }
    }
    return image;
}

QImage fit(const QImage &image, QSize target)
{
    const QSize size = vidora::capture::fittedSize(image.size(), target.width(), target.height());
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}
void pngFlush(png_structp) {}

QByteArray libpngPaeth(const QImage &rgb)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The frame as the pipeline hands it to the still: I420 at the frame's size.
vidora::camera::gst::SamplePtr i420Sample(const QImage &rgb)
{
    GstVideoInfo in;
    GstVideoInfo out;
    gst_video_info_set_format(&in, GST_VIDEO_FORMAT_RGB, guint(rgb.width()), guint(rgb.height()));
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_I420, guint(rgb.width()), guint(rgb.height()));
    in.fps_n = out.fps_n = 30;
    in.fps_d = out.fps_d = 1;
    GstBuffer *source = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&in), nullptr);
    GstBuffer *converted = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&out), nullptr);
    GstVideoFrame src;
    GstVideoFrame dst;
    gst_video_frame_map(&src, &in, source, GST_MAP_WRITE);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(static_cast<uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&src, 0)) +
                        y * GST_VIDEO_FRAME_PLANE_STRIDE(&src, 0),
                    rgb.constScanLine(y), size_t(rgb.width()) * 3);
    gst_video_frame_map(&dst, &out, converted, GST_MAP_WRITE);
    GstVideoConverter *converter = gst_video_converter_new(&in, &out, nullptr);
    gst_video_converter_frame(converter, &src, &dst);
    gst_video_converter_free(converter);
    gst_video_frame_unmap(&dst);
    gst_video_frame_unmap(&src);
    gst_buffer_unref(source);
    GstCaps *caps = gst_video_info_to_caps(&out);
    GstSample *sample = gst_sample_new(converted, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(converted);
    return vidora::camera::gst::adopt(sample);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Runs `work` on the global thread pool, as saveCapturedFile does, and waits for it.
template<typename Work>
auto onPool(Work work)
{
    auto future = QtConcurrent::run(std::move(work));
    if constexpr (std::is_void_v<decltype(work())>)
        future.waitForFinished();
    else
        return future.result();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    bool allExact = true;
    bool allWithin = true;
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const vidora::camera::gst::SamplePtr sample = i420Sample(cameraFrame(size.width(), size.height()));
        const auto still = [&] {
            const vidora::camera::PictureResult picture = vidora::camera::gst::encodeSampleAsTiff(sample.get());
            if (!picture.ok())
                std::exit(1);
            return picture.tiff;
        };
        const QByteArray tiff = still();
        const QString ours = dir.filePath(QStringLiteral("ours.png"));
        const QString qts = dir.filePath(QStringLiteral("qt.png"));
        std::vector<double> oursMs, qtMs;
        const QImage fitted = fit(vidora::capture::decodeImage(tiff), size);
        for (int run = 0; run < runs; ++run) {
            // A capture never replaces a file: the previous run's goes first.
            QFile::remove(ours);
            QElapsedTimer timer;
            timer.start();
            const QByteArray taken = onPool(still);
            const std::optional<QString> saved = onPool([&] {
                return vidora::capture::saveCapturedFileNow(vidora::capture::CapturedFile{QString(), taken}, ours,
                                                            true, size.width(), size.height());
            });
            oursMs.push_back(msSince(timer));
            if (saved != ours)
                return 1;

            timer.start();
            if (!fit(vidora::capture::decodeImage(still()), size).save(qts, "PNG"))
                return 1;
            qtMs.push_back(msSince(timer));
        }

        QImage decoded(ours, "PNG");
        const bool exact = decoded.convertToFormat(QImage::Format_RGB888) == fitted.convertToFormat(
                                                                                  QImage::Format_RGB888);
        const qint64 oursSize = QFile(ours).size();
        const qint64 qtSize = QFile(qts).size();
        const qint64 libpngSize = libpngPaeth(fitted.convertToFormat(QImage::Format_RGB888)).size();
        const double a = median(oursMs), b = median(qtMs);
        const double sizePercent = 100.0 * double(oursSize) / double(libpngSize);
        allExact = allExact && exact;
        allWithin = allWithin && a <= 0.10 * b && sizePercent <= 101.0;
        std::printf("%dx%d (%d runs, median)\n", size.width(), size.height(), runs);
        std::printf("  photo path, encodePng:     %8.1f ms\n", a);
        std::printf("  photo path, QImage::save:  %8.1f ms\n", b);
        std::printf("  ratio a/b:                 %8.3f (limit 0.10)\n", a / b);
        std::printf("  file size ours:            %8lld bytes, decodes exactly: %s\n", oursSize,
                    exact ? "yes" : "NO");
        std::printf("  file size QImage::save:    %8lld bytes\n", qtSize);
        std::printf("  file size libpng 6 Paeth:  %8lld bytes\n", libpngSize);
        std::printf("  ours / libpng:             %8.1f %% (limit 101 %%)\n", sizePercent);

        // Where the photo path's time goes: its steps one by one, as saveCapturedFileNow
        // makes them (median of each over the runs).
        std::vector<double> stillMs, decodeMs, fitMs, encodeMs, writeMs, filterMs, deflateMs, checksumMs, joinMs, assembleMs;
        int strips = 0;
        const QString staged = dir.filePath(QStringLiteral("steps.png"));
        for (int run = 0; run < runs; ++run) {
            QFile::remove(staged);
            onPool([&] {
                QElapsedTimer timer;
                timer.start();
                const QByteArray taken = still();
                stillMs.push_back(msSince(timer));
                timer.start();
                const QImage decodedFrame = vidora::capture::decodeImage(taken);
                decodeMs.push_back(msSince(timer));
                timer.start();
                const QImage fittedFrame = fit(decodedFrame, size);
                fitMs.push_back(msSince(timer));
                vidora::capture::PngEncodeProfile profile;
                timer.start();
                const QByteArray png =
                    vidora::capture::encodePng(fittedFrame, vidora::capture::PhotoPngLevel, &profile);
                encodeMs.push_back(msSince(timer));
                timer.start();
                vidora::capture::writeNewFile(staged, png);
                writeMs.push_back(msSince(timer));
                filterMs.push_back(profile.filterMs);
                deflateMs.push_back(profile.deflateMs);
                checksumMs.push_back(profile.checksumMs);
                joinMs.push_back(profile.joinMs);
                assembleMs.push_back(profile.assembleMs);
                strips = profile.strips;
            });
        }
        std::printf("  where (a)'s time goes, wall ms (strip steps: thread ms summed over %d strips):\n", strips);
        std::printf("    still: I420 -> RGB -> TIFF %7.1f\n", median(stillMs));
        std::printf("    decode TIFF               %8.1f\n", median(decodeMs));
        std::printf("    fit                       %8.1f\n", median(fitMs));
        std::printf("    encodePng                 %8.1f\n", median(encodeMs));
        std::printf("      Paeth filter            %8.1f thread ms\n", median(filterMs));
        std::printf("      deflate (level %d)       %8.1f thread ms\n", vidora::capture::PhotoPngLevel,
                    median(deflateMs));
        std::printf("      Adler-32                %8.1f thread ms\n", median(checksumMs));
        std::printf("      join strips             %8.1f thread ms\n", median(joinMs));
        std::printf("      chunks and CRC          %8.1f\n", median(assembleMs));
        std::printf("    write and rename          %8.1f\n", median(writeMs));
        std::fflush(stdout);
    }
    std::printf("%s\n", allExact && allWithin ? "within the limits" : "OUTSIDE the limits");
    return allExact ? 0 : 2;
}
