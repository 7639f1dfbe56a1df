// Measures the photo path on camera-like 1920 x 1080 and 3840 x 2160 frames (colour bars
// and gradients with +-3 levels of sensor-like noise per channel, fixed seed):
//   (a) the application's photo path, saveCapturedFileNow: TIFF bytes -> decode -> fit
//       -> encodePng -> a new file written beside the target and renamed into place
//   (b) the same decode and fit, then QImage::save(path, "PNG") at its default settings
//   (c) libpng at level 6 with only the Paeth filter, for the size comparison.
//   bench_photo [runs per path, default 5]
// Prints the median milliseconds per photo of (a) and (b), their ratio, the three file
// sizes and ours against libpng's. (a) and (b) alternate, so load on the machine hits both.
// The TIFF is written by the camera's own writer and decoded by the application's
// decodeImage (libtiff) in both.

#include "capture/capture_files.h"
#include "capture/capture_rules.h"
#include "capture/image_decoder.h"
#include "platform/camera/tiff_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    bool allExact = true;
    bool allWithin = true;
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QImage frame = cameraFrame(size.width(), size.height());
        const QByteArray tiff = vidora::camera::encodeRgbTiff(frame.constBits(), frame.width(), frame.height(),
                                                              int(frame.bytesPerLine()));
        const QString ours = dir.filePath(QStringLiteral("ours.png"));
        const QString qts = dir.filePath(QStringLiteral("qt.png"));
        std::vector<double> oursMs, qtMs;
        const QImage fitted = fit(vidora::capture::decodeImage(tiff), size);
        for (int run = 0; run < runs; ++run) {
            // A capture never replaces a file: the previous run's goes first.
            QFile::remove(ours);
            QElapsedTimer timer;
            timer.start();
            const std::optional<QString> saved = vidora::capture::saveCapturedFileNow(
                vidora::capture::CapturedFile{QString(), tiff}, ours, true, size.width(), size.height());
            oursMs.push_back(msSince(timer));
            if (saved != ours)
                return 1;

            timer.start();
            if (!fit(vidora::capture::decodeImage(tiff), size).save(qts, "PNG"))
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
        allWithin = allWithin && a <= b / 3 && sizePercent <= 105.0;
        std::printf("%dx%d (%d runs, median)\n", size.width(), size.height(), runs);
        std::printf("  photo path, encodePng:     %8.1f ms\n", a);
        std::printf("  photo path, QImage::save:  %8.1f ms\n", b);
        std::printf("  ratio a/b:                 %8.3f (limit 0.333)\n", a / b);
        std::printf("  file size ours:            %8lld bytes, decodes exactly: %s\n", oursSize,
                    exact ? "yes" : "NO");
        std::printf("  file size QImage::save:    %8lld bytes\n", qtSize);
        std::printf("  file size libpng 6 Paeth:  %8lld bytes\n", libpngSize);
        std::printf("  ours / libpng:             %8.1f %% (limit 105 %%)\n", sizePercent);
        std::fflush(stdout);
    }
    std::printf("%s\n", allExact && allWithin ? "within the limits" : "OUTSIDE the limits");
    return allExact ? 0 : 2;
}
