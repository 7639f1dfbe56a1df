#include "app_logger.h"

#include "log_filters.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <source_location>

namespace vidora {

namespace {

std::mutex &echoMutex()
{
    static std::mutex m;
    return m;
}

ConsoleEcho &echoSlot()
{
    static ConsoleEcho echo;
    return echo;
}

std::string_view trimmed(std::string_view s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string joinPath(const std::string &a, const std::string &b)
{
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

// Process-wide instance: a lock-free fast path once created.
std::atomic<AppLogger *> gInstance{nullptr};
std::mutex gInstanceMutex;
std::function<std::optional<LoggerEnvironment>()> &environmentFactory()
{
    static std::function<std::optional<LoggerEnvironment>()> factory = &AppLogger::defaultEnvironment;
    return factory;
}

void shutdownAtExit()
{
    AppLogger::shutdown();
}

} // namespace

void setConsoleEcho(ConsoleEcho echo)
{
    std::lock_guard lock(echoMutex());
    echoSlot() = std::move(echo);
}

bool consoleEchoInstalled()
{
    std::lock_guard lock(echoMutex());
    return static_cast<bool>(echoSlot());
}

namespace {

// A queued line, packed into one byte string so that queueing allocates nothing per
// line: this header, then the tag, message and file bytes. The line is formatted on
// the writer thread from the time captured at the call.
struct RecordHeader {
    int64_t timeUs;
    int32_t line;
    uint32_t tagSize;
    uint32_t messageSize;
    uint32_t fileSize;
    uint8_t level;
};

void appendRecord(std::string &out, LogClock::time_point time, LogLevel level, std::string_view tag,
                  std::string_view message, std::string_view file, int line)
{
    RecordHeader h{};
    h.timeUs = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    h.line = line;
    h.tagSize = static_cast<uint32_t>(tag.size());
    h.messageSize = static_cast<uint32_t>(message.size());
    h.fileSize = static_cast<uint32_t>(file.size());
    h.level = static_cast<uint8_t>(level);
    const size_t at = out.size();
    out.resize(at + sizeof h + tag.size() + message.size() + file.size());
    char *p = out.data() + at;
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    // An empty view may have no data at all (a Qt message without a file): memcpy
    // must not see its null pointer, even for no bytes.
    for (std::string_view part : {tag, message, file}) {
        if (!part.empty())
            std::memcpy(p, part.data(), part.size());
        p += part.size();
    }
}

// Calls `f(header, tag, message, file)` for each record of `records`.
template<typename F>
void forEachRecord(const std::string &records, F &&f)
{
    size_t at = 0;
    while (at + sizeof(RecordHeader) <= records.size()) {
        RecordHeader h;
        std::memcpy(&h, records.data() + at, sizeof h);
        at += sizeof h;
        const char *p = records.data() + at;
        const std::string_view tag(p, h.tagSize);
        const std::string_view message(p + h.tagSize, h.messageSize);
        const std::string_view file(p + h.tagSize + h.messageSize, h.fileSize);
        at += size_t(h.tagSize) + h.messageSize + h.fileSize;
        f(h, tag, message, file);
    }
}

constexpr auto kLinger = std::chrono::milliseconds(2);

} // namespace

AppLogger::AppLogger(LoggerEnvironment env)
    : env_(std::move(env))
{
    if (!env_.storage)
        env_.storage = std::make_shared<FileLogStorage>();
    if (!env_.clock)
        env_.clock = [] { return LogClock::now(); };
    if (!env_.deviceInfoEnabled)
        env_.deviceInfoEnabled = [] { return false; };
    logTagEnabled::set(LogTags::storage, true);
    pending_.reserve(64 * 1024);
    trigger_ = std::make_unique<QObject>();
    writer_ = std::thread([this] { run(); });
}

AppLogger::~AppLogger()
{
    stop();
}

void AppLogger::stop()
{
    std::lock_guard stopLock(stopMutex_);
    if (QThread::currentThread() == trigger_->thread())
        releaseTurn();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeCv_.notify_one();
    spaceCv_.notify_all();
    if (writer_.joinable() && writer_.get_id() != std::this_thread::get_id())
        writer_.join();
    stopped_.store(true);
}

AppLogger *AppLogger::instance()
{
    if (AppLogger *existing = gInstance.load(std::memory_order_acquire))
        return existing;
    std::lock_guard lock(gInstanceMutex);
    if (AppLogger *existing = gInstance.load(std::memory_order_relaxed))
        return existing;
    std::optional<LoggerEnvironment> env = environmentFactory() ? environmentFactory()() : std::nullopt;
    if (!env)
        return nullptr;
    // Never destroyed: threads may log until the very end of the process. The writer
    // is drained and stopped by shutdown(), at the latest when the process exits.
    auto *created = new AppLogger(std::move(*env));
    gInstance.store(created, std::memory_order_release);
    static bool atExitRegistered = false;
    if (!atExitRegistered) {
        atExitRegistered = true;
        std::atexit(&shutdownAtExit);
    }
    return created;
}

void AppLogger::setEnvironmentFactory(std::function<std::optional<LoggerEnvironment>()> factory)
{
    std::lock_guard lock(gInstanceMutex);
    environmentFactory() = std::move(factory);
}

void AppLogger::shutdown()
{
    if (AppLogger *logger = gInstance.load(std::memory_order_acquire))
        logger->stop();
}

std::optional<LoggerEnvironment> AppLogger::defaultEnvironment()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::nullopt;
    LoggerEnvironment env;
    env.baseDirectory = joinPath(documents.toStdString(), "app_logs");
    env.deviceInfoEnabled = [] {
        // A store of its own: QSettings instances for one file share their data safely.
        QSettings settings;
        return settings.value(QStringLiteral("Log.DeviceInfoEnable")).toBool();
    };
    // The application adds the package information loader (see installLoggerEnvironment).
    env.clock = [] { return LogClock::now(); };
    env.storage = std::make_shared<FileLogStorage>();
    return env;
}

bool AppLogger::onHomeTurn() const
{
    if (!env_.batchPerEventLoopTurn || !QCoreApplication::instance())
        return false;
    QThread *home = trigger_->thread();
    return QThread::currentThread() == home && QAbstractEventDispatcher::instance(home) != nullptr;
}

void AppLogger::log(LogLevel level, std::string_view tag, std::string_view message, std::string_view file, int line)
{
    if (!logLevelEnabled(level) || !logTagEnabled::value(tag))
        return;
    const LogClock::time_point now = env_.clock();

    if (stopped_.load(std::memory_order_acquire)) {
        std::string record;
        appendRecord(record, now, level, tag, message, file, line);
        writeSynchronously(record);
        return;
    }

    if (onHomeTurn()) {
        // Lines of this event-loop turn are handed over together when the turn ends,
        // so the writer gets them as one batch and writes them with one append.
        appendRecord(turnBuffer_, now, level, tag, message, file, line);
        ++turnLines_;
        if (turnBuffer_.size() > kMaxTurnBytes) {
            releaseTurn();
            return;
        }
        if (!turnFlushPosted_) {
            turnFlushPosted_ = true;
            QMetaObject::invokeMethod(trigger_.get(), [this] { releaseTurn(); }, Qt::QueuedConnection);
        }
        return;
    }

    thread_local std::string record;
    record.clear();
    appendRecord(record, now, level, tag, message, file, line);
    enqueue(record);
}

void AppLogger::enqueue(std::string_view records)
{
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (pending_.size() + records.size() > kMaxPendingBytes && std::this_thread::get_id() != writer_.get_id()) {
            // The writer fell far behind: wait for it rather than lose lines or let
            // memory grow without bound.
            writerSleeping_ = false;
            wakeCv_.notify_one();
            spaceCv_.wait(lock, [&] { return pending_.size() + records.size() <= kMaxPendingBytes || stopping_; });
        }
        pending_.append(records);
        ++queued_;
        ++pendingLines_;
        // Only a sleeping writer needs a wake-up; a busy or lingering one comes back
        // for the lines by itself.
        if (writerSleeping_ && !wakePending_) {
            wakePending_ = true;
            wake = true;
        }
    }
    if (wake)
        wakeCv_.notify_one();
}

void AppLogger::releaseTurn()
{
    turnFlushPosted_ = false;
    if (turnBuffer_.empty())
        return;
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (!pending_.empty() && pending_.size() + turnBuffer_.size() > kMaxPendingBytes) {
            writerSleeping_ = false;
            wakeCv_.notify_one();
            spaceCv_.wait(lock, [&] { return pending_.empty() || stopping_; });
        }
        pending_.append(turnBuffer_);
        queued_ += turnLines_;
        pendingLines_ += turnLines_;
        if (writerSleeping_ && !wakePending_) {
            wakePending_ = true;
            wake = true;
        }
    }
    turnBuffer_.clear();
    turnLines_ = 0;
    if (wake)
        wakeCv_.notify_one();
}

void AppLogger::flushAndWait()
{
    if (stopped_.load())
        return;
    if (QThread::currentThread() == trigger_->thread())
        releaseTurn();
    std::unique_lock lock(mutex_);
    const uint64_t target = queued_;
    flushRequested_ = true;
    wakeCv_.notify_one();
    idleCv_.wait(lock, [&] { return (initDone_ && handled_ >= target) || !writer_.joinable(); });
}

void AppLogger::run()
{
    initialise();
    std::string batch;
    batch.reserve(64 * 1024);
    std::unique_lock lock(mutex_);
    initDone_ = true;
    idleCv_.notify_all();
    for (;;) {
        const auto ready = [&] { return !pending_.empty() || stopping_ || flushRequested_; };
        if (!ready()) {
            // Linger a moment first: callers logging in a burst find the writer awake
            // and pay no wake-up.
            wakeCv_.wait_for(lock, kLinger, ready);
            if (!ready()) {
                writerSleeping_ = true;
                wakeCv_.wait(lock, ready);
                writerSleeping_ = false;
            }
        }
        wakePending_ = false;
        flushRequested_ = false;
        batch.swap(pending_);
        spaceCv_.notify_all();
        const uint64_t lines = pendingLines_;
        pendingLines_ = 0;
        const bool last = stopping_ && batch.empty();
        lock.unlock();

        if (!batch.empty())
            processBatch(batch);
        batch.clear();

        lock.lock();
        handled_ += lines;
        idleCv_.notify_all();
        if (last && pending_.empty())
            break;
    }
}

void AppLogger::initialise()
{
    if (env_.deviceInfoEnabled() && env_.loadAppInfo) {
        try {
            appInfo_ = env_.loadAppInfo();
        } catch (const std::exception &e) {
            report(LogLevel::error, std::string("[AppLogger] package information unavailable: ") + e.what());
        }
    }
    tryInitialiseFiles(true);
}

bool AppLogger::tryInitialiseFiles(bool reportFailure)
{
    std::string error;
    if (!env_.storage->ensureDirectory(env_.baseDirectory, error)) {
        if (reportFailure) {
            spill("[AppLogger] cannot create the log directory " + env_.baseDirectory + ": " + error +
                  "; log lines stay on the console\n");
        }
        return false;
    }
    const LocalTime now = toLocalTime(env_.clock());
    const std::string date = dateDirectoryName(now);
    if (!env_.storage->ensureDirectory(joinPath(env_.baseDirectory, date), error)) {
        if (reportFailure) {
            spill("[AppLogger] cannot create the log directory " + joinPath(env_.baseDirectory, date) + ": " + error +
                  "; log lines stay on the console\n");
        }
        return false;
    }
    {
        std::lock_guard lock(pathMutex_);
        dateDirectory_ = date;
    }
    const std::string name = uniqueFileName(now);
    {
        std::lock_guard lock(pathMutex_);
        fileName_ = name;
    }
    filesReady_ = true;
    writeDiagnosticsBlock(now);
    return true;
}

std::string AppLogger::uniqueFileName(const LocalTime &now)
{
    // An earlier file of the same second is never overwritten: the new one gets "-2", "-3", ...
    const std::string dir = joinPath(env_.baseDirectory, dateDirectory_);
    std::string name = logFileName(now);
    if (!env_.storage->exists(joinPath(dir, name)))
        return name;
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 2; n < 10000; ++n) {
        name = stem + "-" + std::to_string(n) + ".log";
        if (!env_.storage->exists(joinPath(dir, name)))
            return name;
    }
    return name;
}

void AppLogger::writeDiagnosticsBlock(const LocalTime &now)
{
    std::string date, file;
    {
        std::lock_guard lock(pathMutex_);
        date = dateDirectory_;
        file = fileName_;
    }
    if (file.empty() || date.empty()) {
        report(LogLevel::debug, "日志文件名或日期目录为空，无法写入设备信息");
        return;
    }
    try {
        const InfoEntries device =
            entriesOrFailure([this] { return deviceInfoEntries(env_.deviceInfoEnabled()); }, kDeviceInfoFailureLabel);
        const InfoEntries app = entriesOrFailure([this] { return appInfoEntries(appInfo_); }, kAppInfoFailureLabel);
        const std::string block = composeDiagnosticsBlock(now, device, app);
        std::string error;
        if (!env_.storage->replace(joinPath(joinPath(env_.baseDirectory, date), file), block, error))
            report(LogLevel::debug, "写入设备和应用信息失败: " + error);
    } catch (const std::exception &e) {
        report(LogLevel::debug, std::string("写入设备和应用信息失败: ") + e.what());
    }
}

void AppLogger::processBatch(const std::string &records)
{
    // Formatted in slices of about a megabyte, into buffers that keep their capacity:
    // a large batch then costs no fresh memory and still few appends.
    constexpr size_t kSliceBytes = 1u << 20;
    std::string content;
    std::vector<size_t> lineEnds;
    content.swap(sliceBuffer_);
    lineEnds.swap(sliceLineEnds_);
    content.clear();
    lineEnds.clear();
    content.reserve(std::min(records.size() * 2, kSliceBytes + 4096));
    forEachRecord(records, [&](const RecordHeader &h, std::string_view tag, std::string_view message,
                               std::string_view file) {
        const LogClock::time_point time{std::chrono::microseconds(h.timeUs)};
        appendLogLine(content, toLocalTime(time), static_cast<LogLevel>(h.level), tag, message, file, h.line);
        lineEnds.push_back(content.size());
        if (content.size() >= kSliceBytes) {
            flushLines(content, lineEnds);
            content.clear();
            lineEnds.clear();
        }
    });
    if (!content.empty())
        flushLines(content, lineEnds);
    content.clear();
    lineEnds.clear();
    // Hand the buffers back for the next batch (a nested call may have taken them).
    if (content.capacity() > sliceBuffer_.capacity()) {
        sliceBuffer_.swap(content);
        sliceLineEnds_.swap(lineEnds);
    }
}

void AppLogger::flushLines(const std::string &content, const std::vector<size_t> &lineEnds)
{
    {
        std::lock_guard lock(echoMutex());
        if (echoSlot()) {
            size_t start = 0;
            for (size_t end : lineEnds) {
                echoSlot()(trimmed(std::string_view(content).substr(start, end - start)));
                start = end;
            }
        }
    }
    writeContent(content, lineEnds.size());
}

void AppLogger::writeContent(const std::string &content, size_t lines)
{
    if (!filesReady_ && !tryInitialiseFiles(false)) {
        if (!consoleEchoInstalled())
            spill(content);
        return;
    }
    const LogClock::time_point nowTime = env_.clock();
    const LocalTime now = toLocalTime(nowTime);
    const std::string date = dateDirectoryName(now);
    std::string error;
    if (date != dateDirectory_) {
        // First write of a new day: a new directory and a new file with its own header.
        if (env_.storage->ensureDirectory(joinPath(env_.baseDirectory, date), error)) {
            {
                std::lock_guard lock(pathMutex_);
                dateDirectory_ = date;
            }
            const std::string name = uniqueFileName(now);
            {
                std::lock_guard lock(pathMutex_);
                fileName_ = name;
            }
            writeDiagnosticsBlock(now);
        }
    }
    const std::string path = currentFilePath();
    // After lost lines, the first write that succeeds says how many and when.
    std::string withNotice;
    if (lostLines_ > 0) {
        const std::string notice = "[AppLogger] " + std::to_string(lostLines_) +
                                   " log lines could not be written between " +
                                   diagnosticsTimestamp(toLocalTime(lostFrom_)) + " and " +
                                   diagnosticsTimestamp(toLocalTime(lostUntil_));
        const auto here = std::source_location::current();
        appendLogLine(withNotice, now, LogLevel::warning, LogTags::framework, notice, here.file_name(),
                      static_cast<int>(here.line()));
        withNotice += content;
    }
    if (env_.storage->append(path, withNotice.empty() ? content : withNotice, error)) {
        appends_.fetch_add(1);
        writeFailing_ = false;
        lostLines_ = 0;
        return;
    }
    // The storage keeps whole lines or none: every line of this write is lost.
    if (lostLines_ == 0)
        lostFrom_ = nowTime;
    lostUntil_ = nowTime;
    lostLines_ += lines;
    if (!consoleEchoInstalled())
        spill(content);
    // One report per run of failures: the report itself goes to the same failing file,
    // and reporting its failure again would never end.
    if (!writeFailing_) {
        writeFailing_ = true;
        report(LogLevel::error, "写入日志失败: " + error + ", 路径: " + path);
    }
}

std::string AppLogger::currentFilePath() const
{
    std::lock_guard lock(pathMutex_);
    if (fileName_.empty())
        return {};
    return joinPath(joinPath(env_.baseDirectory, dateDirectory_), fileName_);
}

void AppLogger::report(LogLevel level, const std::string &message)
{
    const auto here = std::source_location::current();
    log(level, LogTags::framework, message, here.file_name(), static_cast<int>(here.line()));
}

void AppLogger::writeSynchronously(const std::string &record)
{
    // After stop(): the writer is gone, so late lines are written by the caller.
    std::lock_guard lock(syncWriteMutex_);
    processBatch(record);
}

void AppLogger::spill(const std::string &content)
{
    std::fwrite(content.data(), 1, content.size(), stderr);
    std::fflush(stderr);
}

} // namespace vidora
