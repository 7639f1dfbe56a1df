#include "capture/capture_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vidora::capture;

namespace {

TEST(CaptureTimestamp, LocalTimeAsYearMonthDayDashHourMinuteSecond)
{
    // The test entry pins local time to UTC.
    EXPECT_EQ(captureTimestamp(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3), Qt::UTC)), "20260307-090503");
    EXPECT_EQ(captureTimestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC)), "20261231-235959");
    // The year is not padded.
    EXPECT_EQ(captureTimestamp(QDateTime(QDate(987, 1, 2), QTime(0, 0, 0), Qt::UTC)), "9870102-000000");
    // An instant given in another zone is written in local time.
    EXPECT_EQ(captureTimestamp(QDateTime(QDate(2026, 3, 7), QTime(10, 5, 3), Qt::OffsetFromUTC, 3600)),
              "20260307-090503");
}

TEST(UnusedPath, ATakenNameGetsTheNextFreeSuffixBeforeTheExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const QString photo = dir.filePath("Photo_20260307-090503.png");
    EXPECT_EQ(unusedPath(photo), photo);
    touch(photo);
    EXPECT_EQ(unusedPath(photo), dir.filePath("Photo_20260307-090503-2.png"));
    touch(dir.filePath("Photo_20260307-090503-2.png"));
    EXPECT_EQ(unusedPath(photo), dir.filePath("Photo_20260307-090503-3.png"));

    // A dot in a folder name is not an extension; a name without one gets the suffix at the end.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a.b")));
    touch(dir.filePath("a.b/notes"));
    EXPECT_EQ(unusedPath(dir.filePath("a.b/notes")), dir.filePath("a.b/notes-2"));
    // A dangling link holds its name too.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("link.png")));
    EXPECT_EQ(unusedPath(dir.filePath("link.png")), dir.filePath("link-2.png"));
}

struct FitCase {
    const char *name;
    QSize image;
    int width;
    int height;
    QSize expected;
};

class FittedSize : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FittedSize, LargestBoxOfTheImagesAspectInsideTheTarget)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(fittedSize(c.image, c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedSize,
    ::testing::Values(
        FitCase{"UhdInto720pExact", {3840, 2160}, 1280, 720, {1280, 720}},
        FitCase{"FullHdIntoSquare", {1920, 1080}, 640, 640, {640, 360}},
        FitCase{"MaxKeepsTheSize", {1920, 1080}, 0, 0, {1920, 1080}},
        FitCase{"AlreadyTheTarget", {640, 480}, 640, 480, {640, 480}},
        // 1366 / 768 is within 0.01 of 16:9: stretched to exactly the target.
        FitCase{"CloseRatioIsStretched", {1366, 768}, 1280, 720, {1280, 720}},
        FitCase{"SquareInto720p", {1080, 1080}, 1280, 720, {720, 720}},
        FitCase{"FourThreeInto720p", {1440, 1080}, 1280, 720, {960, 720}},
        FitCase{"WideIntoFourThree", {1920, 1080}, 1024, 768, {1024, 576}},
        // 5 / 2 = 2.5 rounds away from zero to 3.
        FitCase{"HalfRoundsAwayFromZero", {4, 2}, 5, 10, {5, 3}}),
    [](const ::testing::TestParamInfo<FitCase> &param) { return std::string(param.param.name); });

} // namespace
