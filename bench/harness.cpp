#include "bench/Bench.h"
#include "support/Files.h"
#include "toolkit/controls/Application.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

using namespace toolkit;

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

long long monotonicNanoseconds() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

Child runChild(const QString& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment) {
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
    std::vector<char*> argumentList {const_cast<char*>(path.constData())};
    for (const std::string& argument : arguments)
        argumentList.push_back(const_cast<char*>(argument.c_str()));
    argumentList.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);

    Child child;
    child.started = monotonicNanoseconds();
    pid_t id = 0;
    if (posix_spawn(&id, path.constData(), &actions, nullptr, argumentList.data(), variables.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", path.constData());
        std::exit(1);
    }
    close(output[1]);
    // Qt's Wayland client now and then hangs as it ends, its event thread waiting for the display; a
    // child that has not ended after this long is killed and reported as hung.
    constexpr long long patienceNanoseconds = 10'000'000'000LL;
    char buffer[256];
    for (;;) {
        const long long left = child.started + patienceNanoseconds - monotonicNanoseconds();
        pollfd readable {output[0], POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, int(left / 1'000'000)) == 0) {
            kill(id, SIGKILL);
            child.hung = true;
            break;
        }
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        child.printed.append(buffer, size_t(got));
    }
    close(output[0]);
    int status = 0;
    rusage usage {};
    wait4(id, &status, 0, &usage);
    child.ended = monotonicNanoseconds();
    posix_spawn_file_actions_destroy(&actions);
    child.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child.peakMiB = usage.ru_maxrss / 1024.0;
    return child;
}

Answers::Answers() { setDialogResponder(this); }

Answers::~Answers() { setDialogResponder(nullptr); }

DialogResult Answers::answerMessageBox(const MessageBoxCall& call) {
    messages << call.text;
    return DialogResult::OK;
}

FileDialogAnswer Answers::answerFileDialog(const FileDialogCall&) { return {DialogResult::OK, file}; }

bool Answers::continueAfterFailure(const QString& description) {
    messages << description;
    return true;
}

void writeRecords(const QString& path, qint64 bytes) {
    QByteArray block;
    while (block.size() < (1 << 16))
        block += germanRecord;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block);
    file.flush();
    // On the disk before anything is timed, so no later write has to wait for these bytes.
    ::fsync(file.handle());
}

namespace {

// Prints the table; true when every goal meets its bound.
bool printTable(const QList<Row>& rows) {
    int width = 4;
    for (const Row& row : rows)
        width = std::max(width, int(row.goal.size()));
    const auto figure = [](double value, const QString& unit) {
        if (unit == "ns")
            return QString::number(value, 'f', 0) + " ns";
        if (unit == "MiB")
            return QString::number(value, 'f', 1) + " MiB";
        return QString::number(value, 'f', value < 10 ? 2 : 1) + " " + unit;
    };
    std::printf("| %-*s | %12s | %12s | %-*s | %5s | %5s | %-6s |\n", width, "goal", "measured", "reference",
                22, "reference is", "ratio", "bound", "result");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", QByteArray(width + 2, '-').constData(),
                "-------------:", "-------------:", QByteArray(24, '-').constData(),
                "------:", "------:", "--------");
    bool allPass = true;
    for (const Row& row : rows) {
        const double ratio = row.pairedRatio > 0 ? row.pairedRatio
                             : row.reference > 0 ? row.measured / row.reference
                                                 : 0;
        const bool pass = row.reference > 0 && ratio <= row.bound;
        allPass = allPass && pass;
        std::printf("| %-*s | %12s | %12s | %-*s | %5.2f | %5.2f | %-6s |\n", width, qPrintable(row.goal),
                    qPrintable(figure(row.measured, row.unit)), qPrintable(figure(row.reference, row.unit)),
                    22, qPrintable(row.referenceName), ratio, row.bound, pass ? "pass" : "FAIL");
    }
    std::printf("\n%s\n", allPass ? "Every goal meets its bound." : "Some goals miss their bound.");
    return allPass;
}

} // namespace

// Measures every goal against its reference in one run and prints one table of ratios, each a median of
// several runs; ends with 1 when a goal misses its bound. Start-up is measured on X11 and on Wayland, in
// the displays that DISPLAY and WAYLAND_DISPLAY name.
int main(int argc, char* argv[]) {
    // Before the allocator is set up for timing below: the child is measured as the program runs.
    if (argc >= 2 && std::strcmp(argv[1], "--open-and-close") == 0)
        return openAndCloseInViewer(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--paste") == 0)
        return pasteFromViewer(argc, argv);
    Settings settings;
    QString only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            settings.runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]);
    }
    // glibc raises its mmap threshold after large blocks are freed, so repeated opens of a 10 MB file would
    // reuse warm memory while a 50 MB one never can; fixed at its default, every open gets fresh memory, as
    // a user's one open does, and sizes compare.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    // Only start-up runs on a display; the rest measures the program's own work, which needs none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Application::EnableVisualStyles();

    const auto wanted = [&only](const char* goal) {
        if (!only.isEmpty() && only != goal)
            return false;
        std::fprintf(stderr, "%s ...\n", goal);
        return true;
    };
    QList<Row> rows;
    if (wanted("start-up"))
        rows += measureStartup(settings, folder);
    if (wanted("viewer"))
        rows += measureViewer(settings, folder);
    if (wanted("save"))
        rows += measureQuickSave(settings) + measureFolderSave(settings);
    if (wanted("reader"))
        rows += measureSectionReader(settings, argc, argv);
    return printTable(rows) ? 0 : 1;
}
