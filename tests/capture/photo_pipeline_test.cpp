// A photo through the real GStreamer pipeline of each simulated camera shape: the
// camera's TIFF still, saved as a PNG in a media folder, fitted to the target or kept
// at the stream's size for the largest target.
#include "capture/capture_files.h"
#include "platform/camera/camera_backend.h"
#include "platform/camera/virtual_cameras.h"

#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace vidora;

namespace {

constexpr int kWaitMs = 20000; // only stops a hung test

struct ShapeCase {
    const char *name;
    int camera;
    QSize stream;
    QSize target;
    // The stream fitted into the target with its aspect kept: 1024 x 768 into 1280 x 720 is
    // limited by the height, 720 / 768 = 0.9375, so the width becomes 1024 * 0.9375 = 960. A
    // target of 0 x 0 keeps the stream's size.
    QSize expected;
};

class PhotoPipeline : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(PhotoPipeline, APhotoLandsInTheMediaFolderAsAPngOfTheFittedSize)
{
    const ShapeCase &c = GetParam();
    // Set before the backend is made and opened. The cases use cameras 1 to 3, so a case with a
    // higher number needs a higher count here.
    camera::VirtualCameras::setCount(3);
    const std::unique_ptr<camera::CameraBackend> backend = camera::createGStreamerCameraBackend();
    const std::unique_ptr<camera::CameraController> camera =
        backend->open(camera::VirtualCameras::identity(c.camera).identifier, camera::PictureResolution::Max);
    ASSERT_TRUE(camera);
    QSignalSpy initialised(camera.get(), &camera::CameraController::initialised);
    ASSERT_TRUE(initialised.wait(kWaitMs));

    const camera::PictureResult photo = QCoro::waitFor(camera->takePicture());
    ASSERT_TRUE(photo.ok()) << photo.error.toStdString();
    // Checked before the save, so that a wrong size at the end points at the fitting and not at
    // the camera.
    ASSERT_EQ(photo.size, c.stream);

    QTemporaryDir media;
    ASSERT_TRUE(media.isValid());
    // The Vidora folder is not there yet in the fresh temporary folder, so the save has to make it
    // to succeed.
    const QString path = media.filePath(QStringLiteral("Vidora/Photo_20260307-090503.png"));
    const std::optional<QString> saved = QCoro::waitFor(
        capture::saveCapturedFile(capture::CapturedFile{QString(), photo.tiff}, path, true, c.target.width(),
                                  c.target.height()));
    ASSERT_EQ(saved, path);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), c.expected);
    // Awaited so that destroy() has ended before the locals go: the controller first, then the
    // backend that opened it.
    QCoro::waitFor(camera->destroy());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhotoPipeline,
    ::testing::Values(ShapeCase{"WideInto720p", 1, {1920, 1080}, {1280, 720}, {1280, 720}},
                      ShapeCase{"FourThreeInto720p", 2, {1024, 768}, {1280, 720}, {960, 720}},
                      ShapeCase{"SquareInto720p", 3, {1080, 1080}, {1280, 720}, {720, 720}},
                      ShapeCase{"MaxKeepsTheWideStream", 1, {1920, 1080}, {0, 0}, {1920, 1080}},
                      ShapeCase{"MaxKeepsTheSquareStream", 3, {1080, 1080}, {0, 0}, {1080, 1080}}),
    [](const ::testing::TestParamInfo<ShapeCase> &param) { return std::string(param.param.name); });

} // namespace
