#include "capture/capture_files.h"
#include "platform/camera/tiff_writer.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vidora::capture;

namespace {

// A camera-like frame: colour bars with a little noise, as RGB888.
QImage cameraFrame(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator noise(11);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int bar = 8 * x / width;
            const int base[3] = {(bar & 1) ? 220 : 30, (bar & 2) ? 200 : 40, (bar & 4) ? 180 : 50};
            for (int c = 0; c < 3; ++c)
                line[3 * x + c] = uchar(base[c] + int(noise.bounded(7)) - 3);
        }
    }
    return image;
}

QByteArray tiffOf(const QImage &image)
{
    return vidora::camera::encodeRgbTiff(image.constBits(), image.width(), image.height(), int(image.bytesPerLine()));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct PhotoCase {
    const char *name;
    QSize frame;
    int width;
    int height;
    const char *fileName;
    QSize expected;
    const char *format;
};

class SavedPhoto : public ::testing::TestWithParam<PhotoCase>
{
};

// The camera's TIFF bytes become a file of the fitted size holding exactly the
// nearest-neighbour pixels (PNG), or a JPEG for a ".jpg" name.
TEST_P(SavedPhoto, IsTheFittedImageInTheFormatOfItsName)
{
    const PhotoCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage frame = cameraFrame(c.frame.width(), c.frame.height());
    const QString target = dir.filePath(QStringLiteral("Vidora/%1").arg(QLatin1String(c.fileName)));

    const std::optional<QString> saved =
        saveCapturedFileNow(CapturedFile{QString(), tiffOf(frame)}, target, true, c.width, c.height);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, target);
    QImageReader reader(*saved);
    EXPECT_EQ(reader.format(), QByteArray(c.format));
    const QImage written = reader.read();
    ASSERT_EQ(written.size(), c.expected);
    // Kept at its size, a PNG holds the frame's very pixels (the fitted pixels are
    // checked on a fixture of known pixels below).
    if (QByteArray(c.format) == "png" && c.expected == c.frame) {
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB888), frame);
    }
    // Nothing but the photo is left in the folder.
    EXPECT_EQ(QDir(dir.filePath("Vidora")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedPhoto,
    ::testing::Values(PhotoCase{"MaxKeepsTheStreamSize", {1280, 720}, 0, 0, "Photo.png", {1280, 720}, "png"},
                      PhotoCase{"FittedInsideASquare", {1920, 1080}, 640, 640, "Photo.png", {640, 360}, "png"},
                      PhotoCase{"ScaledToTheTarget", {1920, 1080}, 1280, 720, "Photo.png", {1280, 720}, "png"},
                      PhotoCase{"JpegByItsName", {640, 480}, 320, 240, "Photo.JPG", {320, 240}, "jpeg"}),
    [](const ::testing::TestParamInfo<PhotoCase> &param) { return std::string(param.param.name); });

// Nearest-neighbour fitting on known pixels: a 12 x 6 frame of 3 x 3 blocks, each a
// coloured centre in a black ring, fitted to 4 x 2 (a third each way). Every pixel of
// the photo is the centre of its block: no blending with the ring (smooth scaling) and
// no corner of the block (sampling at the pixels' edges).
TEST(SaveCapturedFile, FittedPixelsAreTheSourcePixelsNearestToTheirCentres)
{
    const QRgb centres[2][4] = {{0xff0000, 0x00ff00, 0x0000ff, 0xffff00}, {0x00ffff, 0xff00ff, 0xffffff, 0x808080}};
    QImage frame(12, 6, QImage::Format_RGB888);
    frame.fill(Qt::black);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column)
            frame.setPixel(3 * column + 1, 3 * row + 1, centres[row][column]);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::optional<QString> saved =
        saveCapturedFileNow(CapturedFile{QString(), tiffOf(frame)}, dir.filePath("Photo.png"), true, 4, 2);
    ASSERT_TRUE(saved.has_value());
    const QImage written = QImage(*saved).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(written.size(), QSize(4, 2));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(written.pixel(column, row) & 0xffffff, centres[row][column]) << column << "," << row;
        }
    }
}

// A photo gets the mode any new file of the user gets: what the umask leaves of 0666.
TEST(SaveCapturedFile, NewFilesTakeTheModeTheUmaskGives)
{
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const mode_t before = ::umask(mask);
        const std::optional<QString> photo =
            saveCapturedFileNow(CapturedFile{QString(), "bytes"}, dir.filePath("Photo.png"), false, 0, 0);
        QFile source(dir.filePath("delivered.png"));
        EXPECT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("delivered");
        source.close();
        const std::optional<QString> copied =
            saveCapturedFileNow(CapturedFile{source.fileName(), {}}, dir.filePath("Photo.png"), false, 0, 0);
        ::umask(before);
        ASSERT_TRUE(photo.has_value());
        ASSERT_TRUE(copied.has_value());
        for (const QString &path : {*photo, *copied}) {
            struct stat st{};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << path.toStdString();
        }
    }
}

TEST(SaveCapturedFile, NeverReplacesAFileAndWritesUnchangedDataWhenNotResizing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("Video_20260307-090503.mp4");
    {
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("someone else's file");
    }
    QFile source(dir.filePath("output.mp4"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("recorded bytes");
    source.close();

    const auto copied = saveCapturedFileNow(CapturedFile{source.fileName(), {}}, target, false, 0, 0);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(*copied, dir.filePath("Video_20260307-090503-2.mp4"));
    EXPECT_EQ(readAll(*copied), "recorded bytes");
    EXPECT_EQ(readAll(target), "someone else's file");

    const auto written = saveCapturedFileNow(CapturedFile{QString(), "raw bytes"}, target, false, 0, 0);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, dir.filePath("Video_20260307-090503-3.mp4"));
    EXPECT_EQ(readAll(*written), "raw bytes");
}

TEST(SaveCapturedFile, FailuresAnswerNoneAndLeaveNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Bytes that are no image.
    EXPECT_EQ(saveCapturedFileNow(CapturedFile{QString(), "not an image"}, dir.filePath("a.png"), true, 0, 0),
              std::nullopt);
    // Nothing delivered.
    EXPECT_EQ(saveCapturedFileNow(CapturedFile{}, dir.filePath("b.png"), true, 0, 0), std::nullopt);
    // A folder that cannot be created: a file stands where it belongs.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(saveCapturedFileNow(CapturedFile{QString(), "bytes"}, dir.filePath("blocked/c.png"), false, 0, 0),
              std::nullopt);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"blocked"});
}

} // namespace
