#include "bench/Bench.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern char** environ;

namespace {

// Start-up may take at most this much more time and memory than the one-label window, on each platform
// users run.
constexpr double startupBound = 1.25;

struct Launch {
    double firstFrame = 0;
    double exit = 0;
    double peakMiB = 0;
};

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The harness's environment for a child on the platform: on Wayland without DISPLAY, so that Qt cannot
// fall back to X11, and on X11 without WAYLAND_DISPLAY.
std::vector<std::string> environmentFor(const char* platform) {
    const std::string dropped = std::strcmp(platform, "wayland") == 0 ? "DISPLAY=" : "WAYLAND_DISPLAY=";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0 && std::string(*entry).rfind(dropped, 0) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back(std::string("QT_QPA_PLATFORM=") + platform);
    return environment;
}

// Starts the program, reads the moment of its first frame from its output and waits for it to end; the
// kernel's account of the child gives its peak resident memory.
Launch launch(const QString& program, const std::vector<std::string>& environment) {
    int output[2];
    if (pipe(output) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray path = program.toLocal8Bit();
    char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
    std::vector<char*> variables;
    for (const std::string& variable : environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);

    const long long start = monotonicNanoseconds();
    pid_t child = 0;
    if (posix_spawn(&child, path.constData(), &actions, nullptr, arguments, variables.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", path.constData());
        std::exit(1);
    }
    close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, size_t(got));
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const long long end = monotonicNanoseconds();
    posix_spawn_file_actions_destroy(&actions);
    const long long painted = std::atoll(printed.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || painted <= start) {
        std::fprintf(stderr, "%s did not paint a frame and end cleanly\n", path.constData());
        std::exit(1);
    }
    return Launch{(painted - start) / 1e6, (end - start) / 1e6, usage.ru_maxrss / 1024.0};
}

QList<Row> compare(const Settings& settings, const QString& folder, const char* platform,
                   const QString& label) {
    const QString window = "one-label Qt window";
    if (!std::getenv(std::strcmp(platform, "wayland") == 0 ? "WAYLAND_DISPLAY" : "DISPLAY")) {
        // A platform left out is a goal missed, not one met.
        std::fprintf(stderr, "start-up on %s not measured: no display (scripts/bench.sh starts one)\n",
                     qPrintable(label));
        return {{"start-up to first frame, " + label, 0, 0, "ms", startupBound, window}};
    }
    const QString program = folder + "/mensurio_startup_window";
    const QString reference = folder + "/mensurio_reference_window";
    const std::vector<std::string> environment = environmentFor(platform);
    // The first starts fill the caches; after them both programs start from the same warm state.
    for (int i = 0; i < 2; ++i) {
        launch(reference, environment);
        launch(program, environment);
    }
    std::vector<double> frame[2], exit[2], peak[2];
    const int runs = std::max(11, settings.runs * 3);
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            const Launch run = launch(which ? program : reference, environment);
            frame[which].push_back(run.firstFrame);
            exit[which].push_back(run.exit);
            peak[which].push_back(run.peakMiB);
        }
    }
    return {
        {"start-up to first frame, " + label, median(frame[1]), median(frame[0]), "ms", startupBound, window},
        {"start-up to exit after it, " + label, median(exit[1]), median(exit[0]), "ms", startupBound, window},
        {"peak memory, " + label, median(peak[1]), median(peak[0]), "MiB", startupBound, window},
    };
}

} // namespace

QList<Row> measureStartup(const Settings& settings, const QString& folder) {
    return compare(settings, folder, "xcb", "X11") + compare(settings, folder, "wayland", "Wayland");
}
