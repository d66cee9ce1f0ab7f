#include "bench/Bench.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Starts the program, reads the moment of its first frame from its output and waits for it to end. A start
// that hangs as it ends, which Qt's Wayland client does now and then, is made again.
Launch launch(const QString& program, const std::vector<std::string>& environment) {
    Child child = runChild(program, {}, environment);
    for (int again = 0; child.hung && again < 3; ++again) {
        std::fprintf(stderr, "%s hung and was started again\n", qPrintable(program));
        child = runChild(program, {}, environment);
    }
    const long long painted = std::atoll(child.printed.c_str());
    if (!child.succeeded || painted <= child.started) {
        std::fprintf(stderr, "%s did not paint a frame and end cleanly\n", qPrintable(program));
        std::exit(1);
    }
    return Launch {(painted - child.started) / 1e6, (child.ended - child.started) / 1e6, child.peakMiB};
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
    // Single starts spread by 10 to 30 %, and the machine's load drifts during a run. Each round starts
    // the two windows one right after the other, in the other order than the round before, and the ratio
    // is the median of the rounds' ratios, which the drift moves far less than either median. A busy
    // machine still moves it by a few hundredths from run to run, since load slows the two windows
    // unequally (docs/performance.md gives the spread measured).
    std::vector<double> frame[2], exit[2], peak[2];
    const int runs = std::max(301, settings.runs * 15);
    for (int i = 0; i < runs; ++i) {
        for (int step = 0; step < 2; ++step) {
            const int which = (step + i) % 2;
            const Launch run = launch(which ? program : reference, environment);
            frame[which].push_back(run.firstFrame);
            exit[which].push_back(run.exit);
            peak[which].push_back(run.peakMiB);
        }
    }
    const auto row = [&label, &window](const char* goal, const std::vector<double>(&values)[2],
                                       const char* unit) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < values[0].size(); ++i)
            ratios.push_back(values[1][i] / values[0][i]);
        return Row {goal + label, median(values[1]), median(values[0]), unit, startupBound,
                    window,       median(ratios)};
    };
    return {
        row("start-up to first frame, ", frame, "ms"),
        row("start-up to exit after it, ", exit, "ms"),
        row("peak memory, ", peak, "MiB"),
    };
}

} // namespace

QList<Row> measureStartup(const Settings& settings, const QString& folder) {
    return compare(settings, folder, "xcb", "X11") + compare(settings, folder, "wayland", "Wayland");
}
