#pragma once

#include "diagnostics.h"
#include "log_format.h"
#include "log_level.h"
#include "log_storage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QObject;

namespace vidora {

// What a logger needs from the outside world. The application builds it from the
// platform components; tests build it with a fake clock and fake storage.
struct LoggerEnvironment {
    std::string baseDirectory;                      // <documents>/app_logs
    std::function<bool()> deviceInfoEnabled;        // the "Log.DeviceInfoEnable" preference
    std::function<AppInfo()> loadAppInfo;           // package information; may throw
    std::function<LogClock::time_point()> clock;    // local wall clock
    std::shared_ptr<LogStorage> storage;            // file operations, run on the writer thread
    // Lines logged on the thread that created the logger are batched per event-loop
    // turn: the flush is posted to that thread's event loop. Off: the writer is woken
    // at once (other threads always wake it at once).
    bool batchPerEventLoopTurn = true;
};

// Where flushed lines are echoed (standard output in the application). Installed at
// start-up; without it nothing is echoed.
using ConsoleEcho = std::function<void(std::string_view line)>;
void setConsoleEcho(ConsoleEcho echo);
bool consoleEchoInstalled();

// The file logger. A log call filters, formats and queues one line; a writer thread
// of the logger's own writes the queued lines in batches, one append per batch, into
// <base>/<date>/<time>.log, each file beginning with the diagnostics block.
class AppLogger
{
public:
    explicit AppLogger(LoggerEnvironment env);
    ~AppLogger(); // writes every pending line, then stops the writer
    AppLogger(const AppLogger &) = delete;
    AppLogger &operator=(const AppLogger &) = delete;

    // The process-wide logger, created by the first call. Returns nullptr when the
    // documents directory cannot be obtained; the next call tries again.
    static AppLogger *instance();
    // Replaces how the process-wide logger's environment is built (before its creation).
    static void setEnvironmentFactory(std::function<std::optional<LoggerEnvironment>()> factory);
    // Writes every pending line of the process-wide logger and stops its writer; lines
    // logged afterwards are written at once on the calling thread. Safe to call twice.
    static void shutdown();
    // The environment of the application: Qt's documents directory and preferences.
    static std::optional<LoggerEnvironment> defaultEnvironment();

    void log(LogLevel level, std::string_view tag, std::string_view message, std::string_view file, int line);

    // Blocks until every line logged before the call has been handled by the writer.
    // For orderly exits and tests; never called on the logging hot path.
    void flushAndWait();
    void stop();

    // Writer-side facts, for tests and diagnostics.
    std::string currentFilePath() const;
    uint64_t appendCount() const { return appends_.load(); }

    // Queued bytes beyond which a caller waits for the writer to catch up, so a burst
    // neither loses lines nor grows memory without bound.
    static constexpr size_t kMaxPendingBytes = 32u << 20;
    // Lines of one event-loop turn beyond this size are handed over at once.
    static constexpr size_t kMaxTurnBytes = 1u << 20;

private:
    void enqueue(std::string_view record);
    void releaseTurn();
    bool onHomeTurn() const;
    void run();
    void initialise();
    bool tryInitialiseFiles(bool reportFailure);
    void processBatch(const std::string &records);
    void flushLines(const std::string &content, const std::vector<size_t> &lineEnds);
    void writeContent(const std::string &content, size_t lines);
    void writeDiagnosticsBlock(const LocalTime &now);
    std::string uniqueFileName(const LocalTime &now);
    void report(LogLevel level, const std::string &message);
    void writeSynchronously(const std::string &record);
    static void spill(const std::string &content);

    LoggerEnvironment env_;

    // Shared between callers and the writer, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wakeCv_;
    std::condition_variable idleCv_;
    std::condition_variable spaceCv_;
    std::string pending_; // packed records, see app_logger.cpp
    uint64_t pendingLines_ = 0;
    bool writerSleeping_ = false;
    bool wakePending_ = false;
    bool flushRequested_ = false;
    bool stopping_ = false;
    bool initDone_ = false;
    uint64_t queued_ = 0;
    uint64_t handled_ = 0;
    std::atomic<bool> stopped_{false};
    std::recursive_mutex syncWriteMutex_;
    std::mutex stopMutex_;

    // Lines of the current event-loop turn of the home thread; only that thread
    // touches them.
    std::string turnBuffer_;
    uint64_t turnLines_ = 0;
    bool turnFlushPosted_ = false;

    // Writer-thread state.
    bool filesReady_ = false;
    AppInfo appInfo_;
    std::string dateDirectory_;
    std::string fileName_;
    bool writeFailing_ = false;
    // Lines that could not be written since the last successful write, and when the
    // first and last of them were logged: said in one line when writing resumes.
    uint64_t lostLines_ = 0;
    LogClock::time_point lostFrom_{};
    LogClock::time_point lostUntil_{};
    std::string sliceBuffer_;
    std::vector<size_t> sliceLineEnds_;
    std::atomic<uint64_t> appends_{0};
    mutable std::mutex pathMutex_;

    std::unique_ptr<QObject> trigger_;
    std::thread writer_;
};

} // namespace vidora
