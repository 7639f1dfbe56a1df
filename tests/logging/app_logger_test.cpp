/*
 * Tests the logger from the log call to the bytes in the file and the lines on the console. Most
 * tests run it over in-memory storage and a settable clock, so paths, time stamps and failures are
 * exact. The usual path is to log, end the event loop turn with processEvents so the batch reaches
 * the writer, then call flushAndWait before reading the storage. Expected line counts build on a
 * header of 16 lines, which puts the first logged line at index 16. Two tests use real files, for
 * a write cut short and for a file name already taken.
 */
#include "event_loop.h"

#include "logging/app_log.h"
#include "logging/app_logger.h"
#include "logging/log_filters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <map>
#include <mutex>
#include <sstream>

using namespace vidora;

namespace {

// In-memory files; appends can be made to fail and directory creation held back.
class MemoryStorage final : public LogStorage
{
public:
    bool ensureDirectory(const std::string &path, std::string &error) override
    {
        std::unique_lock lock(mutex_);
        // Waiting gives up the mutex, so the other methods, release() included, still work while
        // the writer is stopped here.
        gateCv_.wait(lock, [&] { return !held_; });
        if (failDirectories_) {
            error = "read-only file system";
            return false;
        }
        dirs_.insert(path);
        return true;
    }
    bool exists(const std::string &path) override
    {
        std::lock_guard lock(mutex_);
        return files_.count(path) > 0;
    }
    bool replace(const std::string &path, std::string_view content, std::string &) override
    {
        std::lock_guard lock(mutex_);
        // Not counted in appends_ and not affected by failAppends_, so appends() counts successful
        // append calls alone.
        files_[path] = std::string(content);
        return true;
    }
    bool append(const std::string &path, std::string_view content, std::string &error) override
    {
        std::lock_guard lock(mutex_);
        if (failAppends_) {
            error = "disk full";
            return false;
        }
        // A path not seen before starts as an empty string, as a file opened for appending would.
        // A failed call has returned by now and leaves both the content and the count as they
        // were.
        files_[path] += std::string(content);
        ++appends_;
        return true;
    }

    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            // The inner scope frees the mutex before the notification, so a woken writer can take
            // it straight away.
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        gateCv_.notify_all();
    }
    void setFailAppends(bool fail)
    {
        std::lock_guard lock(mutex_);
        failAppends_ = fail;
    }
    void setFailDirectories(bool fail)
    {
        std::lock_guard lock(mutex_);
        failDirectories_ = fail;
    }
    std::string file(const std::string &path)
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        // A missing file reads as empty text, which linesOf turns into zero lines, so a size check
        // fails cleanly instead of reading out of range.
        return it == files_.end() ? std::string() : it->second;
    }
    std::vector<std::string> paths()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto &[p, _] : files_)
            out.push_back(p);
        return out;
    }
    int appends()
    {
        std::lock_guard lock(mutex_);
        return appends_;
    }

private:
    std::mutex mutex_;
    std::condition_variable gateCv_;
    bool held_ = false;
    bool failAppends_ = false;
    bool failDirectories_ = false;
    std::set<std::string> dirs_;
    std::map<std::string, std::string> files_;
    int appends_ = 0;
};

// Builds a time point from calendar fields in UTC. The tm structure counts years from 1900 and
// months from 0, so 2025-03 is stored as 125 and 2. A time_t holds whole seconds, which is why the
// milliseconds are added afterwards. The paths and stamps expected in the tests match these fields
// only when the process runs with UTC as its local zone.
LogClock::time_point utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return LogClock::from_time_t(timegm(&tm)) + std::chrono::milliseconds(ms);
}

// Time that moves only when a test sets it. The lock is needed because log calls also come from
// other threads.
struct FakeClock {
    std::mutex mutex;
    // Gives the file name 09_05_03.log. The 5 milliseconds show up as ".5" in log lines.
    LogClock::time_point now = utc(2025, 3, 7, 9, 5, 3, 5);
    LogClock::time_point get()
    {
        std::lock_guard lock(mutex);
        return now;
    }
    void set(LogClock::time_point t)
    {
        std::lock_guard lock(mutex);
        now = t;
    }
};

// Splits at line feeds. The final line feed adds no extra entry, but an empty line does: "a\n\n"
// gives "a" and "". The blank line that ends the header therefore counts as its sixteenth.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Shared set-up. Each test holds its logger as a local variable, so the logger is gone before
// TearDown and before the clock and storage its callbacks use.
class AppLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logTagEnabled::set("Device", true);
        // The logger writes its own notices under this tag. With it off, the lost-lines notice
        // would be filtered out like any disabled tag.
        logTagEnabled::set(LogTags::framework, true);
        // The callback can run on whichever thread logs, hence the lock. The view is copied into a
        // string because its text need not outlive the call.
        setConsoleEcho([this](std::string_view line) {
            std::lock_guard lock(echoMutex);
            echoed.emplace_back(line);
        });
    }
    // The echo callback captures this fixture and is set process-wide, so it has to be removed
    // before the fixture is destroyed.
    void TearDown() override { setConsoleEcho({}); }

    // With perTurn set, lines logged on the main thread wait for the end of the event loop turn,
    // so tests call processEvents before flushAndWait. The storage is shared, which lets a test
    // read it while the logger is still using it.
    std::unique_ptr<AppLogger> makeLogger(bool deviceInfo = true, bool perTurn = true)
    {
        LoggerEnvironment env;
        env.baseDirectory = "/logs/app_logs";
        env.deviceInfoEnabled = [deviceInfo] { return deviceInfo; };
        env.loadAppInfo = [] { return AppInfo{"Vidora", "app.vidora", "1.0", "7"}; };
        env.clock = [this] { return clock.get(); };
        env.storage = storage;
        env.batchPerEventLoopTurn = perTurn;
        return std::make_unique<AppLogger>(std::move(env));
    }

    std::vector<std::string> echoedLines()
    {
        std::lock_guard lock(echoMutex);
        return echoed;
    }

    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    FakeClock clock;
    std::mutex echoMutex;
    std::vector<std::string> echoed;
};

TEST_F(AppLoggerTest, LinesQueuedBeforeInitialisationFollowTheBlockInOrder)
{
    storage->hold(); // the writer cannot create its directories yet
    auto logger = makeLogger();
    for (const char *m : {"first", "second", "third"})
        logger->log(LogLevel::debug, "Device", m, "home.cpp", 10);
    // Hands the batch over while the gate is still closed, so the lines are waiting before there
    // is a file to write them to.
    QCoreApplication::processEvents();
    storage->release();
    logger->flushAndWait();

    const std::string path = "/logs/app_logs/2025-03-07/09_05_03.log";
    EXPECT_EQ(logger->currentFilePath(), path);
    const auto lines = linesOf(storage->file(path));
    // 16 header lines plus the three messages.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "******** 设备和应用信息 ********");
    EXPECT_EQ(lines[10], "应用名称: Vidora");
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[16], "[2025-03-07 09:05:03.5] [DEBUG] [DEVICE] [home.cpp:10] first");
    EXPECT_EQ(lines[17], "[2025-03-07 09:05:03.5] [DEBUG] [DEVICE] [home.cpp:10] second");
    EXPECT_EQ(lines[18], "[2025-03-07 09:05:03.5] [DEBUG] [DEVICE] [home.cpp:10] third");
}

TEST_F(AppLoggerTest, LinesOfOneEventLoopTurnAreWrittenByOneAppend)
{
    auto logger = makeLogger();
    logger->flushAndWait(); // initialised, nothing written yet
    ASSERT_EQ(storage->appends(), 0);

    logger->log(LogLevel::debug, "Device", "one", "a.cpp", 1);
    logger->log(LogLevel::error, "Device", "two", "a.cpp", 2);
    QCoreApplication::processEvents(); // the turn ends: the batch is handed to the writer
    logger->flushAndWait();
    // Two lines but one append: they were logged in the same turn. The next line belongs to a new
    // turn and raises the count to 2.
    EXPECT_EQ(storage->appends(), 1);

    logger->log(LogLevel::debug, "Device", "three", "a.cpp", 3);
    QCoreApplication::processEvents();
    logger->flushAndWait();
    EXPECT_EQ(storage->appends(), 2);
    const auto lines = linesOf(storage->file(logger->currentFilePath()));
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[17], "[2025-03-07 09:05:03.5] [ERROR] [DEVICE] [a.cpp:2] two");
}

TEST_F(AppLoggerTest, DisabledTagIsNeitherEchoedNorWritten)
{
    auto logger = makeLogger();
    // SetUp does not enable "Camera", and a tag that was never set counts as disabled. Another
    // test enabling it in the same process would break this one.
    logger->log(LogLevel::debug, "Camera", "hidden", "a.cpp", 1);
    logger->log(LogLevel::debug, "Device", "  shown  ", "a.cpp", 2);
    QCoreApplication::processEvents();
    logger->flushAndWait();

    const std::string content = storage->file(logger->currentFilePath());
    EXPECT_EQ(content.find("hidden"), std::string::npos);
    // The three spaces after the bracket are the separator and the message's own two. The file
    // keeps the trailing two as well.
    EXPECT_NE(content.find("[a.cpp:2]   shown  \n"), std::string::npos);
    // The console gets the line with surrounding white space removed.
    EXPECT_EQ(echoedLines(), std::vector<std::string>{"[2025-03-07 09:05:03.5] [DEBUG] [DEVICE] [a.cpp:2]   shown"});
}

TEST_F(AppLoggerTest, FirstWriteAfterMidnightStartsANewDayAndFile)
{
    // Set before the logger exists, because the first file takes its name from this time.
    clock.set(utc(2025, 3, 7, 23, 59, 59, 900));
    auto logger = makeLogger();
    logger->log(LogLevel::debug, "Device", "late", "a.cpp", 1);
    QCoreApplication::processEvents();
    logger->flushAndWait();
    const std::string dayOne = "/logs/app_logs/2025-03-07/23_59_59.log";
    ASSERT_EQ(logger->currentFilePath(), dayOne);

    clock.set(utc(2025, 3, 8, 0, 0, 1));
    logger->log(LogLevel::debug, "Device", "early", "a.cpp", 2);
    QCoreApplication::processEvents();
    logger->flushAndWait();

    const std::string dayTwo = "/logs/app_logs/2025-03-08/00_00_01.log";
    EXPECT_EQ(logger->currentFilePath(), dayTwo);
    const auto first = linesOf(storage->file(dayOne));
    // The header and "late" only: the line logged after midnight must not end up here.
    ASSERT_EQ(first.size(), 17u);
    EXPECT_NE(first[16].find("late"), std::string::npos);
    const auto second = linesOf(storage->file(dayTwo));
    ASSERT_EQ(second.size(), 17u);
    EXPECT_EQ(second[0], "******** 设备和应用信息 ********");
    // The header pads milliseconds to three digits, ".000", while the log line of the same moment
    // has ".0".
    EXPECT_EQ(second[1], "日志文件创建时间: 2025-03-08 00:00:01.000");
    EXPECT_EQ(second[16], "[2025-03-08 00:00:01.0] [DEBUG] [DEVICE] [a.cpp:2] early");
}

TEST_F(AppLoggerTest, PersistentWriteFailureIsReportedOnceThenRecovers)
{
    auto logger = makeLogger();
    logger->flushAndWait();
    storage->setFailAppends(true);
    // Ending the turn and flushing inside the loop makes four separate failing batches. Logged in
    // one turn, the lines would fail together and could not show that repeated failures give a
    // single report.
    for (int i = 0; i < 4; ++i) {
        logger->log(LogLevel::debug, "Device", "lost " + std::to_string(i), "a.cpp", 1);
        QCoreApplication::processEvents();
        logger->flushAndWait();
    }
    // Give the report line its own flush (it is queued for the same failing file).
    QCoreApplication::processEvents();
    logger->flushAndWait();

    int reports = 0;
    for (const std::string &line : echoedLines()) {
        // Matches the report by its text, which carries both the storage's error and the path of
        // the file.
        if (line.find("写入日志失败: disk full, 路径: /logs/app_logs/2025-03-07/09_05_03.log") != std::string::npos)
            ++reports;
    }
    EXPECT_EQ(reports, 1);
    // Lines of failed batches still reached the console.
    EXPECT_NE(echoedLines().size(), 0u);

    storage->setFailAppends(false);
    logger->log(LogLevel::debug, "Device", "back", "a.cpp", 1);
    QCoreApplication::processEvents();
    logger->flushAndWait();
    EXPECT_NE(storage->file(logger->currentFilePath()).find("back"), std::string::npos);
}

TEST_F(AppLoggerTest, LinesLostToAFullDiskAreCountedWhenWritingResumes)
{
    auto logger = makeLogger();
    logger->flushAndWait();
    storage->setFailAppends(true);
    for (int i = 0; i < 3; ++i) {
        // A different second for each lost line, so the notice's time range can be checked: the
        // first loss is at 09:06:00 and the last at 09:06:02.
        clock.set(utc(2025, 3, 7, 9, 6, i));
        logger->log(LogLevel::debug, "Device", "lost " + std::to_string(i), "a.cpp", 1);
        QCoreApplication::processEvents();
        logger->flushAndWait();
    }
    // The failure report is queued for the same file and lost too.
    QCoreApplication::processEvents();
    logger->flushAndWait();

    storage->setFailAppends(false);
    clock.set(utc(2025, 3, 7, 9, 7, 0));
    logger->log(LogLevel::debug, "Device", "back", "a.cpp", 1);
    QCoreApplication::processEvents();
    logger->flushAndWait();

    const auto lines = linesOf(storage->file(logger->currentFilePath()));
    // 16 header lines, the notice, then "back". The notice counts 4 lines: the three messages and
    // the failure report, which was stamped while the clock still stood at 09:06:02.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_NE(lines[16].find("[WARNING] [FRAMEWORK]"), std::string::npos) << lines[16];
    EXPECT_NE(lines[16].find("[AppLogger] 4 log lines could not be written between 2025-03-07 09:06:00.000 and "
                             "2025-03-07 09:06:02.000"),
              std::string::npos)
        << lines[16];
    EXPECT_NE(lines[17].find("back"), std::string::npos);
}

TEST(FileLogStorage, AWriteThatFillsTheDiskIsTakenBackWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("day.log")).toStdString();
    FileLogStorage storage;
    std::string error;
    ASSERT_TRUE(storage.append(path, "[a] first line\n", error));

    // A file size limit stands in for a full disk: the write stops part-way.
    struct sigaction ignore {}, previous {};
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // The first line takes 15 bytes, so 15 more fit. The next write has 31 bytes (16 and 15), and
    // the limit falls just before the line feed of "[b] second line". Only the soft limit is
    // lowered, so it can be raised again without privileges.
    small.rlim_cur = 30;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = storage.append(path, "[b] second line\n[c] third line\n", error);
    // The limit holds for the whole process, so it is restored before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[a] first line\n"));
    ASSERT_TRUE(storage.append(path, "[d] after\n", error));
    // The earlier readAll left the position at the end, so without the seek only the new line
    // would be read.
    file.seek(0);
    EXPECT_EQ(file.readAll(), QByteArray("[a] first line\n[d] after\n"));
}

TEST_F(AppLoggerTest, AMessageWithoutASourceFileIsWritten)
{
    auto logger = makeLogger();
    // What a Qt message without a file hands over: a view with no data at all.
    logger->log(LogLevel::warning, "Device", "no file", std::string_view(), 0);
    QCoreApplication::processEvents();
    logger->flushAndWait();
    EXPECT_NE(storage->file(logger->currentFilePath()).find("[unknown:0] no file"), std::string::npos);
}

TEST_F(AppLoggerTest, LinesStayOnTheConsoleWhenTheLogDirectoryCannotBeCreated)
{
    storage->setFailDirectories(true);
    auto logger = makeLogger();
    logger->log(LogLevel::debug, "Device", "kept", "a.cpp", 1);
    QCoreApplication::processEvents();
    logger->flushAndWait();
    // No file was opened, so there is no path to report.
    EXPECT_TRUE(logger->currentFilePath().empty());
    const auto lines = echoedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept"), std::string::npos);

    // Once the directory can be created, the log file starts with its header.
    storage->setFailDirectories(false);
    logger->log(LogLevel::debug, "Device", "written", "a.cpp", 2);
    QCoreApplication::processEvents();
    logger->flushAndWait();
    const auto file = linesOf(storage->file(logger->currentFilePath()));
    // The header plus "written": "kept" went to the console only and is not added to the file
    // later.
    ASSERT_EQ(file.size(), 17u);
    EXPECT_NE(file[16].find("written"), std::string::npos);
}

TEST_F(AppLoggerTest, StopWritesLinesWhoseTurnNeverEnded)
{
    auto logger = makeLogger();
    logger->log(LogLevel::debug, "Device", "last words", "a.cpp", 1);
    // No event is processed: the deferred flush never runs. An orderly exit stops the logger.
    logger->stop();
    EXPECT_NE(storage->file(logger->currentFilePath()).find("last words"), std::string::npos);
    // A line logged after the stop is written at once by the caller.
    logger->log(LogLevel::debug, "Device", "after stop", "a.cpp", 2);
    // Read without a flush in between, so the line has to be in storage when log returns.
    EXPECT_NE(storage->file(logger->currentFilePath()).find("after stop"), std::string::npos);
}

TEST_F(AppLoggerTest, NeverOverwritesAnEarlierFileOfTheSameSecond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dayDir = dir.path() + QStringLiteral("/app_logs/2025-03-07");
    ASSERT_TRUE(QDir().mkpath(dayDir));
    QFile earlier(dayDir + QStringLiteral("/09_05_03.log"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier run\n");
    earlier.close();

    // No storage is set, so the logger works on real files. It is declared after the temporary
    // directory and so is destroyed before the directory is removed.
    LoggerEnvironment env;
    env.baseDirectory = (dir.path() + QStringLiteral("/app_logs")).toStdString();
    env.deviceInfoEnabled = [] { return true; };
    env.clock = [this] { return clock.get(); };
    env.batchPerEventLoopTurn = false;
    AppLogger logger(std::move(env));
    logger.log(LogLevel::debug, "Device", "new run", "a.cpp", 1);
    logger.flushAndWait();

    // The name for 09:05:03 is taken, so the new file gets the suffix "-2".
    EXPECT_EQ(logger.currentFilePath(), (dayDir + QStringLiteral("/09_05_03-2.log")).toStdString());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier run\n"));
    QFile current(QString::fromStdString(logger.currentFilePath()));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = current.readAll().split('\n');
    // Splitting at line feeds leaves an empty last part, so a header and one line give 18 parts.
    // The check only makes sure that index 16 exists.
    ASSERT_GE(lines.size(), 17);
    EXPECT_TRUE(lines[16].endsWith("[a.cpp:1] new run"));
}

TEST_F(AppLoggerTest, LinesFromOtherThreadsAreAllWritten)
{
    auto logger = makeLogger();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 500; ++i)
                logger->log(LogLevel::debug, "Device", "t" + std::to_string(t) + " " + std::to_string(i), "a.cpp", 1);
        });
    }
    // Joining first means that all log calls have returned before the flush, and that no thread
    // outlives the logger it refers to.
    for (auto &th : threads)
        th.join();
    logger->flushAndWait();
    // Four threads with 500 lines each. Only the number is checked, because the order between
    // threads varies.
    EXPECT_EQ(linesOf(storage->file(logger->currentFilePath())).size(), 16u + 2000u);
}

TEST_F(AppLoggerTest, ABurstBeyondTheQueueLimitLosesNoLine)
{
    auto logger = makeLogger(true, false);
    const std::string padding(200, 'x');
    // The message text alone comes to about 4,000,000 bytes (20000 times 200) more than the limit
    // on pending bytes.
    const int lines = int(AppLogger::kMaxPendingBytes / padding.size()) + 20000;
    for (int i = 0; i < lines; ++i)
        logger->log(LogLevel::debug, "Device", padding, "a.cpp", i + 1);
    // Takes the place of a flush: everything still queued has to be written before stop returns.
    logger->stop();
    const auto written = linesOf(storage->file(logger->currentFilePath()));
    ASSERT_EQ(written.size(), 16u + size_t(lines));
    // Line numbers start at 1, so the last line carries the total, which shows that the end of the
    // burst came last.
    EXPECT_NE(written.back().find("[a.cpp:" + std::to_string(lines) + "]"), std::string::npos);
}

} // namespace
