// The ledger report as a user runs it: a fresh process opens a 100,000-operation store and prints
// the converted total balance. Each run is its own process; its wall time from spawn to exit and
// its peak resident memory (`report_peak_rss_MB`) are what is measured.

#include "Shared/TalliskModelContainer.h"
#include "bench/support/LedgerGenerator.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(TALLISK_REPORT_BINARY)

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

Run runReport(const std::string& store)
{
    char program[] = TALLISK_REPORT_BINARY;
    std::string storeArgument = store;
    char storeFlag[] = "--store";
    char* argv[] = {program, storeFlag, storeArgument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void BM_ColdTotal(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-cold");
    const QString path = RecordContainer::filePathFor(name);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    // Written by a child process, so that nothing of it is in this one.
    const pid_t writer = fork();
    if (writer == 0) {
        auto container = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
        fillLedger(container->mainContext(), int(state.range(0)), 1000);
        container->mainContext().save();
        // Closed as the app leaves it when it quits.
        container.reset();
        _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    const std::string store = path.toStdString();
    // The first run pays for the page cache; it is not what a user waits for twice.
    runReport(store);

    long peak = 0;
    double bestCpu = 0;
    for (auto _ : state) {
        const Run run = runReport(store);
        if (!run.ok) {
            state.SkipWithError("the report did not finish");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKilobytes);
        bestCpu = bestCpu == 0 ? run.cpuSeconds : std::min(bestCpu, run.cpuSeconds);
    }
    state.counters["report_peak_rss_MB"] = double(peak) / 1024.0;
    // The report's own processor time (user and system), which a busy machine does not stretch.
    state.counters["report_best_cpu_ms"] = bestCpu * 1000.0;
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

BENCHMARK(BM_ColdTotal)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
