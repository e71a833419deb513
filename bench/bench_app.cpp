// Start-up of the real app, measured from outside: from spawning the process to the first frame
// of the home screen, over a personal store with 100,000 operations. Each run is its own process;
// its peak resident memory is reported as `app_peak_rss_MB`.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(TALLISK_APP_BINARY) && defined(TALLISK_SNAPSHOTS_BINARY)

// Measures a GUI program by spawning it against a temporary store. The benchmark fills that store
// once, makes one untimed start, then times five more over the same data. Both the filler and the
// app are pointed at the same directories through XDG variables, so filling has to finish before
// the first spawn. The app signals its first frame through a pipe on its standard output, and a
// run counts only if it then exits with status 0.
extern char** environ;

namespace {

struct StartUp {
    double seconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

std::vector<std::string> childEnvironment(const QString& root)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Each name ends in "=", so only that exact variable is dropped. Four are set again below,
        // which avoids duplicate entries; the session bus address is left out of the child's
        // environment.
        for (const char* drop : {"XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "QT_QPA_PLATFORM=",
                                 "DBUS_SESSION_BUS_ADDRESS="})
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    env.push_back("XDG_DATA_HOME=" + (root + QStringLiteral("/data")).toStdString());
    env.push_back("XDG_CONFIG_HOME=" + (root + QStringLiteral("/config")).toStdString());
    env.push_back("XDG_CACHE_HOME=" + (root + QStringLiteral("/cache")).toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("TALLISK_EXIT_AFTER_FIRST_FRAME=1");
    return env;
}

// Fills the store in a detached process, so that its memory is not counted as ours.
bool fillStore(const QString& root, int operations)
{
    QProcess filler;
    filler.setProgram(QStringLiteral(TALLISK_SNAPSHOTS_BINARY));
    filler.setArguments({QStringLiteral("--fill-store"), QString::number(operations)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    filler.setProcessEnvironment(env);
    qint64 pid = 0;
    if (!filler.startDetached(&pid))
        return false;
    // A detached process is not our child and cannot be waited for. Signal 0 delivers nothing and
    // only tests that the pid still exists.
    while (::kill(pid_t(pid), 0) == 0)
        QThread::msleep(50);
    return QDir(root + QStringLiteral("/data")).exists();
}

StartUp startApp(const std::vector<std::string>& env)
{
    // These pointers borrow the strings in env, which must stay unchanged until the spawn returns.
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char program[] = TALLISK_APP_BINARY;
    char* argv[] = {program, nullptr};

    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    StartUp result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {};
    }
    std::string seen;
    char buffer[256];
    ssize_t n = 0;
    // Text is accumulated because the marker may be split across reads, such as "first-fr" then
    // "ame". If the app ends without printing it, read returns 0, which depends on our copy of the
    // write end being closed above.
    while (seen.find("first-frame") == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
        seen.append(buffer, std::size_t(n));
    // Taken before waiting for the child, so the app's shutdown is not in the measured time.
    const auto frame = std::chrono::steady_clock::now();
    ::close(out[0]);

    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(frame - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    result.ok = seen.find("first-frame") != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

void BM_AppStartToFirstFrame(benchmark::State& state)
{
    QTemporaryDir root;
    if (!fillStore(root.path(), int(state.range(0)))) {
        state.SkipWithError("the demo store could not be written");
        return;
    }
    const std::vector<std::string> env = childEnvironment(root.path());
    // The first start pays for the page cache and the font cache; it is not what a user waits for twice.
    startApp(env);

    long peak = 0;
    for (auto _ : state) {
        const StartUp run = startApp(env);
        if (!run.ok) {
            state.SkipWithError("the app did not show its first frame");
            return;
        }
        // UseManualTime reports this value, so the wait for the child's exit is left out.
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKilobytes);
    }
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB. This is the largest of the timed
    // runs, without the warm-up.
    state.counters["app_peak_rss_MB"] = double(peak) / 1024.0;
}

} // namespace

BENCHMARK(BM_AppStartToFirstFrame)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
