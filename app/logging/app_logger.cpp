#include "app_logger.h"

#include "log_filters.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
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
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeCv_.notify_one();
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

void AppLogger::log(LogLevel level, std::string_view tag, std::string_view message, std::string_view file, int line)
{
    if (!logLevelEnabled(level) || !logTagEnabled::value(tag))
        return;
    std::string text;
    appendLogLine(text, toLocalTime(env_.clock()), level, tag, message, file, line);

    if (stopped_.load(std::memory_order_acquire)) {
        writeSynchronously(std::move(text));
        return;
    }

    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(text));
        ++queued_;
        if (!flushScheduled_) {
            flushScheduled_ = true;
            schedule = true;
        }
    }
    if (schedule)
        requestFlush();
}

void AppLogger::requestFlush()
{
    if (env_.batchPerEventLoopTurn && QCoreApplication::instance()) {
        QThread *home = trigger_->thread();
        if (QThread::currentThread() == home && QAbstractEventDispatcher::instance(home)) {
            // Runs after the current turn, so every line of this turn joins one batch.
            QMetaObject::invokeMethod(trigger_.get(), [this] { wake(); }, Qt::QueuedConnection);
            return;
        }
    }
    wake();
}

void AppLogger::wake()
{
    {
        std::lock_guard lock(mutex_);
        wakeRequested_ = true;
    }
    wakeCv_.notify_one();
}

void AppLogger::flushAndWait()
{
    std::unique_lock lock(mutex_);
    if (stopped_.load())
        return;
    const uint64_t target = queued_;
    wakeRequested_ = true;
    wakeCv_.notify_one();
    idleCv_.wait(lock, [&] { return (initDone_ && handled_ >= target) || !writer_.joinable(); });
}

void AppLogger::run()
{
    initialise();
    std::unique_lock lock(mutex_);
    initDone_ = true;
    idleCv_.notify_all();
    for (;;) {
        wakeCv_.wait(lock, [&] { return wakeRequested_ || stopping_; });
        wakeRequested_ = false;
        std::vector<std::string> batch;
        batch.swap(pending_);
        flushScheduled_ = false;
        lock.unlock();
        if (!batch.empty())
            flushBatch(batch);
        lock.lock();
        handled_ += batch.size();
        idleCv_.notify_all();
        if (stopping_ && pending_.empty())
            break;
    }
}

void AppLogger::initialise()
{
    if (env_.deviceInfoEnabled() && env_.loadAppInfo) {
        try {
            appInfo_ = env_.loadAppInfo();
            appInfoLoaded_ = true;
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

void AppLogger::flushBatch(std::vector<std::string> &batch)
{
    {
        std::lock_guard lock(echoMutex());
        if (echoSlot()) {
            for (const std::string &line : batch)
                echoSlot()(trimmed(line));
        }
    }
    size_t size = 0;
    for (const std::string &line : batch)
        size += line.size();
    std::string content;
    content.reserve(size);
    for (const std::string &line : batch)
        content += line;
    writeContent(content);
}

void AppLogger::writeContent(const std::string &content)
{
    if (!filesReady_ && !tryInitialiseFiles(false)) {
        if (!consoleEchoInstalled())
            spill(content);
        return;
    }
    const LocalTime now = toLocalTime(env_.clock());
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
    if (env_.storage->append(path, content, error)) {
        appends_.fetch_add(1);
        writeFailing_ = false;
        return;
    }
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

void AppLogger::writeSynchronously(std::string line)
{
    // After stop(): the writer is gone, so late lines are written by the caller.
    std::lock_guard lock(syncWriteMutex_);
    std::vector<std::string> batch;
    batch.push_back(std::move(line));
    flushBatch(batch);
}

void AppLogger::spill(const std::string &content)
{
    std::fwrite(content.data(), 1, content.size(), stderr);
    std::fflush(stderr);
}

} // namespace vidora
