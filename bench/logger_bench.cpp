// Cost of a log call: vidora::AppLogger against spdlog's asynchronous logger.
//
// Both loggers write the same message, at debug level, with the caller's file and line,
// into a file of their own under a fresh temporary directory (removed at exit). Both
// format a comparable line, "[date time.ms] [level] [FRAMEWORK] [file.cpp:line] message":
// AppLogger formats on the calling thread, spdlog on its worker thread. spdlog runs with
// a thread pool of one worker, a queue of kSpdlogQueueSize slots, the blocking overflow
// policy and a basic_file_sink_mt; AppLogger with batchPerEventLoopTurn off, so its
// writer is woken directly (no event loop runs here).
//
// What is measured:
//
// * BM_*LogCall: Google Benchmark's time per iteration of a loop of log calls on the
//   calling thread, while the logger's own thread writes concurrently. Neither queue
//   may become the bottleneck: after every kDrainEvery calls the timer is paused and the
//   logger is drained (AppLogger::flushAndWait(); for spdlog a flush request, then a
//   wait for its queue to empty and a flush of the sink). kDrainEvery is below
//   spdlog's queue size, so its caller never blocks on a full queue, and AppLogger's
//   pending list never grows beyond the same number of lines.
//
// * BM_*CallLatency: kLatencySamples calls, each timed on its own with steady_clock,
//   drained the same way every kDrainEvery calls (outside the timed calls). Reported as
//   counters: mean, median (p50), p99 and p99.9 in nanoseconds, plus clock_ns, the
//   median cost of two back-to-back steady_clock reads, which every sample includes.
//
// * BM_*LinesToDisk: kDiskLines lines logged as fast as the caller can, timed from the
//   first call until every line has been written to the file: AppLogger::stop() drains
//   and joins the writer; for spdlog the logger is released and its thread pool
//   destroyed, which processes every queued message and joins the worker, and the sink
//   closes its file with the last reference. "Written" means handed to the kernel; no
//   fsync on either side. Reported as lines_per_s.
//
// AppLogger's runs also report lines_per_append, the average number of lines per file
// append (per writer batch): small batches mean the caller wakes the writer often.
//
// Every benchmark counts the lines in the files afterwards and fails if any are missing,
// so a logger that drops lines cannot look fast.

#include "logging/app_logger.h"
#include "logging/log_filters.h"

#include <benchmark/benchmark.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using BenchClock = std::chrono::steady_clock;

constexpr std::string_view kTag = vidora::LogTags::framework;
constexpr std::string_view kMessage =
    "camera 0: frame 48213 delivered, 1920x1080 MJPG, 16.7 ms after the previous one, 2 frames queued";

constexpr size_t kSpdlogQueueSize = 16384;
constexpr int64_t kDrainEvery = 4096;
constexpr int kLatencySamples = 200'000;
constexpr int kDiskLines = 1'000'000;

fs::path gRoot; // the run's temporary directory, created in main()

// A directory of its own for one logger instance, removed with its files when done.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        static int counter = 0;
        path_ = gRoot / ("run-" + std::to_string(++counter));
        fs::create_directories(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// How many lines under `dir` (all files, recursively) end with the benchmark message.
uint64_t countMessageLines(const fs::path &dir)
{
    const std::string needle = "] " + std::string(kMessage) + "\n";
    uint64_t count = 0;
    std::vector<char> chunk(1 << 20);
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string window;
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const std::streamsize got = in.gcount();
            if (got <= 0)
                break;
            window.append(chunk.data(), static_cast<size_t>(got));
            size_t pos = 0;
            while ((pos = window.find(needle, pos)) != std::string::npos) {
                ++count;
                pos += needle.size();
            }
            // A match split across two reads starts within the last needle.size() - 1 bytes.
            const size_t keep = std::min(window.size(), needle.size() - 1);
            window.erase(0, window.size() - keep);
        }
    }
    return count;
}

class VidoraSubject
{
public:
    explicit VidoraSubject(const fs::path &dir)
        : logger_(environment(dir))
    {
        // Returns once the writer has created the file and written its header.
        logger_.flushAndWait();
    }

    void log() { logger_.log(vidora::LogLevel::debug, kTag, kMessage, __FILE__, __LINE__); }
    void drain() { logger_.flushAndWait(); }
    void finish() { logger_.stop(); }
    // File appends so far, one per batch the writer took.
    uint64_t appends() const { return logger_.appendCount(); }

private:
    static vidora::LoggerEnvironment environment(const fs::path &dir)
    {
        vidora::LoggerEnvironment env;
        env.baseDirectory = dir.string();
        env.deviceInfoEnabled = [] { return false; };
        env.batchPerEventLoopTurn = false;
        return env;
    }

    vidora::AppLogger logger_;
};

class SpdlogSubject
{
public:
    explicit SpdlogSubject(const fs::path &dir)
        : pool_(std::make_shared<spdlog::details::thread_pool>(kSpdlogQueueSize, 1))
        , sink_(std::make_shared<spdlog::sinks::basic_file_sink_mt>((dir / "spdlog.log").string(), true))
        , logger_(std::make_shared<spdlog::async_logger>("FRAMEWORK", sink_, pool_,
                                                         spdlog::async_overflow_policy::block))
    {
        logger_->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] [%s:%#] %v");
        logger_->set_level(spdlog::level::debug);
    }

    void log()
    {
        logger_->log(spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, spdlog::level::debug, kMessage);
    }

    void drain()
    {
        // The flush request queues behind every line logged so far, and one worker takes
        // messages in order: once the queue is empty, all of them have been written.
        logger_->flush();
        while (pool_->queue_size() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        // Waits for the worker if it is still inside the sink (the sink's mutex).
        sink_->flush();
    }

    void finish()
    {
        // Queued messages hold the logger; destroying the pool drains them and joins the
        // worker, and the sink closes its file when the last reference goes.
        logger_.reset();
        sink_.reset();
        pool_.reset();
    }

private:
    std::shared_ptr<spdlog::details::thread_pool> pool_;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> sink_;
    std::shared_ptr<spdlog::async_logger> logger_;
};

// Average batch size of a logger that reports its appends (its header is written
// separately and not counted); 0 for one that does not.
template <class Subject>
double linesPerAppendOf(const Subject &subject, uint64_t lines)
{
    if constexpr (requires { subject.appends(); }) {
        const uint64_t batches = std::max<uint64_t>(subject.appends(), 1);
        return static_cast<double>(lines) / static_cast<double>(batches);
    } else {
        (void)subject;
        (void)lines;
        return 0;
    }
}

bool checkLines(benchmark::State &state, const fs::path &dir, uint64_t expected)
{
    const uint64_t found = countMessageLines(dir);
    if (found == expected)
        return true;
    const std::string error =
        "expected " + std::to_string(expected) + " lines on disk, found " + std::to_string(found);
    state.SkipWithError(error.c_str());
    return false;
}

template <class Subject>
void runLogCall(benchmark::State &state)
{
    ScratchDirectory dir;
    uint64_t calls = 0;
    double linesPerAppend = 0;
    {
        Subject subject(dir.path());
        int64_t sinceDrain = 0;
        for (auto _ : state) {
            subject.log();
            if (++sinceDrain == kDrainEvery) {
                state.PauseTiming();
                subject.drain();
                sinceDrain = 0;
                state.ResumeTiming();
            }
        }
        calls = static_cast<uint64_t>(state.iterations());
        subject.finish();
        linesPerAppend = linesPerAppendOf(subject, calls);
    }
    if (!checkLines(state, dir.path(), calls))
        return;
    state.SetItemsProcessed(state.iterations());
    if (linesPerAppend > 0)
        state.counters["lines_per_append"] = linesPerAppend;
}

// Median cost of one steady_clock read pair with nothing in between.
double clockPairNanoseconds()
{
    std::vector<int64_t> samples(10'000);
    for (auto &sample : samples) {
        const auto t0 = BenchClock::now();
        const auto t1 = BenchClock::now();
        sample = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return static_cast<double>(samples[samples.size() / 2]);
}

double percentile(const std::vector<int64_t> &sorted, double p)
{
    const auto index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return static_cast<double>(sorted[std::min(index, sorted.size() - 1)]);
}

template <class Subject>
void runCallLatency(benchmark::State &state)
{
    std::vector<int64_t> samples(kLatencySamples);
    bool linesOk = true;
    for (auto _ : state) {
        ScratchDirectory dir;
        {
            Subject subject(dir.path());
            for (int i = 0; i < kLatencySamples; ++i) {
                const auto t0 = BenchClock::now();
                subject.log();
                const auto t1 = BenchClock::now();
                samples[static_cast<size_t>(i)] = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
                if ((i + 1) % kDrainEvery == 0)
                    subject.drain();
            }
            subject.finish();
        }
        linesOk = checkLines(state, dir.path(), kLatencySamples);
    }
    if (!linesOk)
        return;
    std::sort(samples.begin(), samples.end());
    const double sum = std::accumulate(samples.begin(), samples.end(), 0.0);
    state.counters["mean_ns"] = sum / static_cast<double>(samples.size());
    state.counters["p50_ns"] = percentile(samples, 0.50);
    state.counters["p99_ns"] = percentile(samples, 0.99);
    state.counters["p999_ns"] = percentile(samples, 0.999);
    state.counters["clock_ns"] = clockPairNanoseconds();
}

template <class Subject>
void runLinesToDisk(benchmark::State &state)
{
    for (auto _ : state) {
        ScratchDirectory dir;
        double seconds = 0;
        double linesPerAppend = 0;
        {
            Subject subject(dir.path());
            const auto start = BenchClock::now();
            for (int i = 0; i < kDiskLines; ++i)
                subject.log();
            subject.finish();
            seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
            linesPerAppend = linesPerAppendOf(subject, kDiskLines);
        }
        state.SetIterationTime(seconds);
        if (!checkLines(state, dir.path(), kDiskLines))
            break;
        state.counters["lines_per_s"] = kDiskLines / seconds;
        if (linesPerAppend > 0)
            state.counters["lines_per_append"] = linesPerAppend;
    }
}

void BM_Vidora_LogCall(benchmark::State &state) { runLogCall<VidoraSubject>(state); }
void BM_Spdlog_AsyncLogCall(benchmark::State &state) { runLogCall<SpdlogSubject>(state); }
void BM_Vidora_CallLatency(benchmark::State &state) { runCallLatency<VidoraSubject>(state); }
void BM_Spdlog_AsyncCallLatency(benchmark::State &state) { runCallLatency<SpdlogSubject>(state); }
void BM_Vidora_LinesToDisk(benchmark::State &state) { runLinesToDisk<VidoraSubject>(state); }
void BM_Spdlog_AsyncLinesToDisk(benchmark::State &state) { runLinesToDisk<SpdlogSubject>(state); }

BENCHMARK(BM_Vidora_LogCall)->UseRealTime();
BENCHMARK(BM_Spdlog_AsyncLogCall)->UseRealTime();
BENCHMARK(BM_Vidora_CallLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog_AsyncCallLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vidora_LinesToDisk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog_AsyncLinesToDisk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string pattern = (fs::temp_directory_path() / "vidora-logger-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    gRoot = pattern;
    std::printf("log files under %s (removed at exit)\n", gRoot.c_str());
    std::printf("message: %.*s\n", static_cast<int>(kMessage.size()), kMessage.data());
    std::printf("drain every %lld calls, spdlog queue %zu, %d latency samples, %d lines to disk\n\n",
                static_cast<long long>(kDrainEvery), kSpdlogQueueSize, kLatencySamples, kDiskLines);
    std::fflush(stdout);

    vidora::logTagEnabled::set(kTag, true);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ec;
    fs::remove_all(gRoot, ec);
    return 0;
}
