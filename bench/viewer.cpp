#include "bench/Bench.h"
#include "support/FormProbe.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/controls/Application.h"
#include "toolkit/viewer/LineView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QImage>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <tuple>

extern char** environ;

using namespace toolkit;

namespace {

constexpr double frameBudget = 1000.0 / 60;
constexpr qint64 largeFile = 200 * 1000 * 1000;
constexpr double mebibyte = 1024.0 * 1024;

// Notes each paint of the viewer's text once the first of the file's bytes have arrived to be shown.
class PaintWatch : public QObject {
public:
    const LineView* view = nullptr;
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && (view->index().size() > 0 || !view->reading()))
            painted = true;
        return false;
    }
};

void waitForPaint(PaintWatch& watch) {
    const auto start = std::chrono::steady_clock::now();
    while (!watch.painted) {
        QCoreApplication::processEvents();
        if (millisecondsSince(start) > 60000) {
            std::fprintf(stderr, "the viewer was never painted\n");
            std::exit(1);
        }
    }
}

// The floor: reading the file and decoding it, as any program showing it must; the bytes are let go
// once decoded, and the text is kept.
double readAndDecode(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    bytes = QByteArray();
    const double elapsed = millisecondsSince(start);
    if (text.isEmpty())
        std::abort();
    return elapsed;
}

// The calling thread's time on a core so far.
double threadMilliseconds() {
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The process's time on the cores so far, all its threads together.
double processMilliseconds() {
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Viewer {
    Answers answers;
    MyForm form;
    FormProbe p {form};
    LineView* view = qobject_cast<LineView*>(p.textBoxDateiInhalt.widget());
    PaintWatch watch;

    Viewer() {
        p.show();
        watch.view = view;
        view->viewport()->installEventFilter(&watch);
        QCoreApplication::processEvents();
    }

    // From the menu command to the first screen of the file on display.
    double open(const QString& path) {
        answers.file = path;
        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        p.dateiÖffnenToolStripMenuItem.action()->trigger();
        waitForPaint(watch);
        const double elapsed = millisecondsSince(start);
        if (!answers.messages.isEmpty()) {
            std::fprintf(stderr, "the viewer could not open %s\n", qPrintable(path));
            std::exit(1);
        }
        return elapsed;
    }

    // The same, then on until the whole file is read, for the rows that move through all of it.
    void openWhole(const QString& path) {
        open(path);
        const auto start = std::chrono::steady_clock::now();
        while (p.textBoxDateiInhalt.reading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            if (millisecondsSince(start) > 600000) {
                std::fprintf(stderr, "the viewer never finished reading %s\n", qPrintable(path));
                std::exit(1);
            }
        }
    }

    // The same, and the longest the window's thread took for one event meanwhile: how long the window
    // could keep a user or a screen reader waiting.
    double openWholeLongestEvent(const QString& path) {
        const auto start = std::chrono::steady_clock::now();
        open(path);
        double longest = millisecondsSince(start);
        while (p.textBoxDateiInhalt.reading()) {
            const auto before = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, millisecondsSince(before));
            if (millisecondsSince(start) > 600000) {
                std::fprintf(stderr, "the viewer never finished reading %s\n", qPrintable(path));
                std::exit(1);
            }
        }
        return longest;
    }

    void close() {
        static_cast<QAbstractButton*>(p.buttonDateiInhaltSchließen.widget())->click();
        QCoreApplication::processEvents();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(view, &event);
        QCoreApplication::processEvents();
    }

    double frame(const std::function<void()>& change) {
        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        change();
        waitForPaint(watch);
        return millisecondsSince(start);
    }

    // The same frame as the window's thread spent it on a core: where the frame is this thread's work
    // alone, with nothing to wait for, the rest of its time is other programs' turns on the cores.
    double frameOnCore(const std::function<void()>& change) {
        const double start = threadMilliseconds();
        frame(change);
        return threadMilliseconds() - start;
    }

    // The slowest frame while the scroll bar's handle is dragged from one end to the other.
    double worstDragFrame(QScrollBar* bar) {
        double worst = 0;
        bar->setSliderDown(true);
        const int steps = 200;
        for (int step = 0; step <= steps; ++step) {
            const int position = int(qint64(bar->maximum()) * step / steps);
            if (position != bar->value())
                worst = std::max(worst, frame([bar, position] {
                                     bar->setSliderPosition(position);
                                 }));
        }
        bar->setSliderDown(false);
        return worst;
    }
};

double residentMiB() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        std::abort();
    return statm.readAll().split(' ').value(1).toLongLong() * double(sysconf(_SC_PAGESIZE)) / mebibyte;
}

// Writes piece again and again up to bytes, a few MiB at a time.
void writeRepeated(const QString& path, const QByteArray& piece, qint64 bytes) {
    const QByteArray block = piece.repeated((4 << 20) / piece.size());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block.first(std::min<qint64>(block.size(), bytes - written)));
    file.flush();
    ::fsync(file.handle());
}

// The viewer's memory for one file, in MiB, as a child process of its own has it, so that what one file
// leaves behind is not counted for the next: the resident size before the open and after the close, and
// the peak in between (the kernel's, which also covers the window's start).
struct Held {
    double before = 0;
    double peak = 0;
    double after = 0;
};

Held heldWhileViewing(const QString& harness, const QString& path) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    const Child child =
        runChild(harness, {"--open-and-close", path.toLocal8Bit().toStdString()}, environment);
    Held held;
    std::istringstream(child.printed) >> held.before >> held.after;
    if (!child.succeeded || held.before <= 0) {
        std::fprintf(stderr, "the viewer could not open %s in a child process\n", qPrintable(path));
        std::exit(1);
    }
    held.peak = child.peakMiB;
    return held;
}

// Peak memory for each of three 200 MB files, against 1.5 bytes per byte and 32 MiB over the window's
// own, and the worst resident growth that closing the viewer left behind.
QList<Row> measureMemory(const Settings& settings, const QString& programs, const QTemporaryDir& files) {
    struct Kind {
        QString name;
        QString file;
    };
    const QList<Kind> kinds = {
        {"records", "records-200.txt"}, {"one line", "line-200.txt"}, {"line ends", "line-ends-200.txt"}};
    const QString harness = programs + "/mensurio_bench";
    const int runs = std::min(settings.runs, 3);
    QList<Row> rows;
    double worstLeft = -1e9;
    for (const Kind& kind : kinds) {
        std::vector<double> peak;
        for (int run = 0; run < runs; ++run) {
            const Held held = heldWhileViewing(harness, files.filePath(kind.file));
            peak.push_back(held.peak - held.before);
            worstLeft = std::max(worstLeft, held.after - held.before);
        }
        const double allowed = 1.5 * largeFile / mebibyte + 32;
        rows.append({"viewer, peak memory, 200 MB of " + kind.name, median(peak), allowed, "MiB", 1,
                     "1.5 x size + 32 MiB"});
    }
    rows.append({"viewer, memory left after closing, 200 MB", worstLeft, 1, "MiB", 1, "1 MiB"});
    return rows;
}

// A screen reader's questions right after each key, in 64 lines of 2.9 MB of Cyrillic, at the program's
// accessible interface: each against a frame at 60 Hz.
QList<Row> measureScreenReader(const Settings& settings, Viewer& viewer, const QTemporaryDir& folder) {
    const QByteArray line = QByteArray("Размер обуви ").repeated(121'000) + "\r\n";
    const QString path = folder.filePath("long-lines-186.txt");
    writeRepeated(path, line, 64 * qint64(line.size()));
    QAccessible::setActive(true);
    // The first open shows the file to the system's cache, so that each of the timed ones reads at once.
    viewer.openWhole(path);
    std::vector<double> opening;
    for (int run = 0; run < std::min(settings.runs, 3); ++run) {
        viewer.close();
        opening.push_back(viewer.openWholeLongestEvent(path));
    }
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(viewer.view)->textInterface();
    const auto timed = [](std::vector<double>& times, const std::function<void()>& ask) {
        const auto start = std::chrono::steady_clock::now();
        ask();
        times.push_back(millisecondsSince(start));
    };
    std::vector<double> caret, character, word, lines, selection, extents;
    int from = 0;
    int to = 0;
    viewer.press(Qt::Key_End, Qt::ControlModifier);
    // Points beyond the text's corners mean its ends, wherever the view stands.
    const double pointsOff =
        std::abs(reader->offsetAtPoint(QPoint(INT_MIN, INT_MIN))) +
        std::abs(qint64(reader->characterCount()) - reader->offsetAtPoint(QPoint(INT_MAX, INT_MAX)));
    // Up keeps the caret near the end of each line, millions of characters into it.
    for (int run = 0; run < std::max(settings.runs, 7); ++run) {
        viewer.press(Qt::Key_Up, Qt::NoModifier);
        int at = 0;
        timed(caret, [&] {
            at = reader->cursorPosition();
        });
        timed(character, [&] {
            reader->textAtOffset(at, QAccessible::CharBoundary, &from, &to);
        });
        timed(word, [&] {
            reader->textAtOffset(at, QAccessible::WordBoundary, &from, &to);
        });
        timed(lines, [&] {
            reader->textAtOffset(at, QAccessible::LineBoundary, &from, &to);
        });
        timed(extents, [&] {
            reader->characterRect(at);
        });
        viewer.press(Qt::Key_Left, Qt::ShiftModifier);
        timed(selection, [&] {
            reader->selection(0, &from, &to);
        });
    }
    viewer.close();
    QAccessible::setActive(false);
    const QString in = ", 64 lines of 2.9 MB";
    const QString budget = "a frame at 60 Hz";
    return {
        {"screen reader, longest wait for the window while 186 MB open", median(opening), frameBudget, "ms",
         1, budget},
        {"screen reader, characters off at points beyond the text's corners" + in, pointsOff, 1, "", 0.5,
         "none"},
        {"screen reader, caret after a key" + in, median(caret), frameBudget, "ms", 1, budget},
        {"screen reader, character at the caret" + in, median(character), frameBudget, "ms", 1, budget},
        {"screen reader, word at the caret" + in, median(word), frameBudget, "ms", 1, budget},
        {"screen reader, line at the caret" + in, median(lines), frameBudget, "ms", 1, budget},
        {"screen reader, selection" + in, median(selection), frameBudget, "ms", 1, budget},
        {"screen reader, extents of the caret's character" + in, median(extents), frameBudget, "ms", 1,
         budget},
    };
}

// More lines than an int counts: 2.2 x 10^9 line ends. Ctrl+End must show the last line, and the bar's
// handle dragged to its end too; a frame that misses either counts as a second.
QList<Row> measureBillionsOfLines(const Settings& settings, Viewer& viewer, const QTemporaryDir& folder) {
    const qint64 lineEnds = 2'200'000'000;
    const QString path = folder.filePath("line-ends-2200000000.txt");
    writeRepeated(path, "\n", lineEnds);
    viewer.openWhole(path);
    QScrollBar* bar = viewer.view->verticalScrollBar();
    const auto lastLineShown = [&viewer] {
        const QRect caret = viewer.view->cursorRect();
        return viewer.view->lineCount() == lineEnds + 1 && viewer.view->viewport()->rect().contains(caret);
    };
    std::vector<double> toEnd, dragged;
    for (int run = 0; run < std::min(settings.runs, 3); ++run) {
        viewer.press(Qt::Key_Home, Qt::ControlModifier);
        const double frame = viewer.frame([&viewer] {
            viewer.press(Qt::Key_End, Qt::ControlModifier);
        });
        toEnd.push_back(lastLineShown() ? frame : 1000);
        double worst = viewer.worstDragFrame(bar);
        // At the bar's end, the last line stands in the last row and the caret on it shows.
        if (bar->value() != bar->maximum() || !lastLineShown())
            worst = 1000;
        dragged.push_back(worst);
    }
    viewer.close();
    QFile::remove(path);
    const QString budget = "a frame at 60 Hz";
    return {
        {"viewer, Ctrl+End frame in 2.2 x 10^9 lines", median(toEnd), frameBudget, "ms", 1, budget},
        {"viewer, worst frame dragging the vertical bar, 2.2 x 10^9 lines", median(dragged), frameBudget,
         "ms", 1, budget},
    };
}

// Once the read's progress shows: whether it has no accessible name (1) or one (0), and the least
// contrast of its fill, half full, against its groove.
std::pair<double, double> progressLook(LineView* view) {
    QProgressBar* bar = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            return (bar = view->findChild<QProgressBar*>()) && bar->isVisible();
        },
        5000);
    if (!shown)
        return {1, 1};
    const int arrived = bar->value();
    bar->setValue(bar->maximum() / 2);
    const QImage image = bar->grab().toImage();
    bar->setValue(arrived);
    const QColor groove = image.pixelColor(image.width() - 4, image.height() / 4);
    double least = 21;
    for (int x = 4; x < image.width() / 4; ++x)
        least = std::min(least, toolkit::contrast(image.pixelColor(x, image.height() / 4), groove));
    return {QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name).isEmpty() ? 1 : 0, least};
}

// A file system whose reads stall for 2 s after the first 64 KiB: the first screen, and the slowest frame
// while PageDown is pressed through what has arrived, against a frame at 60 Hz.
QList<Row> measureStallingRead(const Settings& settings, Viewer& viewer) {
    QTemporaryDir mount;
    QProcess fileSystem;
    fileSystem.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fileSystem.start(MENSURIO_STALLING_FS, {mount.path(), "64000000", "2"});
    if (!fileSystem.waitForReadyRead(10000) || fileSystem.readLine().trimmed() != "mounted") {
        std::fprintf(stderr, "the stalling file system did not mount (it needs FUSE)\n");
        std::exit(1);
    }
    std::vector<double> first, worst;
    double unnamed = 1;
    double contrast = 1;
    for (int run = 0; run < std::min(settings.runs, 3); ++run) {
        first.push_back(viewer.open(mount.filePath("stalling.txt")));
        if (run == 0)
            std::tie(unnamed, contrast) = progressLook(viewer.view);
        double slowest = 0;
        const auto start = std::chrono::steady_clock::now();
        while (millisecondsSince(start) < 1000 && viewer.p.textBoxDateiInhalt.reading()) {
            slowest = std::max(slowest, viewer.frame([&viewer] {
                viewer.press(Qt::Key_PageDown, {});
            }));
            QTest::qWait(10);
        }
        worst.push_back(viewer.p.textBoxDateiInhalt.reading() ? slowest : 1000);
        viewer.close();
    }
    // The file system unmounts itself once its input ends, also where fusermount has no /etc/mtab to read.
    fileSystem.closeWriteChannel();
    if (!fileSystem.waitForFinished(60'000)) {
        fileSystem.kill();
        fileSystem.waitForFinished();
    }
    const QString budget = "a frame at 60 Hz";
    return {
        {"viewer, first screen from a file system whose reads stall 2 s", median(first), frameBudget, "ms", 1,
         budget},
        {"viewer, worst frame while a read stalls 2 s", median(worst), frameBudget, "ms", 1, budget},
        {"viewer, progress bars without a name for a screen reader", unnamed, 1, "", 0.5, "none"},
        {"viewer, contrast of the progress bar's fill, 3:1 against what it has", 3, contrast, ":1", 1,
         "its contrast"},
    };
}

// Another program (xclip) pastes the selection of all of a 200 MB file, in a child process on the X
// server, where the selection is: the slowest frame while it does, PageDown by PageDown, against a frame
// at 60 Hz and the slowest of as many of Qt's parts as the server takes in meanwhile (slowestIncrement),
// each run against its own; and the memory it takes the window, against 20 MiB.
QList<Row> measurePaste(const Settings& settings, const QString& programs, const QTemporaryDir& folder) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*entry);
    }
    environment.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<double> worst, held, increment, ratios;
    for (int run = 0; run < std::min(settings.runs, 3); ++run) {
        const Child child = runChild(
            programs + "/mensurio_bench",
            {"--paste", folder.filePath("records-200.txt").toLocal8Bit().toStdString()}, environment);
        double frame = 0;
        double memory = 0;
        double part = 0;
        double onCore = 0;
        long waits = 0;
        long preempted = 0;
        std::istringstream(child.printed) >> frame >> memory >> part >> onCore >> waits >> preempted;
        if (!child.succeeded || frame <= 0 || part < 0) {
            std::fprintf(stderr, "the paste could not be measured in a child process on X11\n");
            std::exit(1);
        }
        worst.push_back(frame);
        held.push_back(memory);
        increment.push_back(part);
        ratios.push_back(frame / (frameBudget + part));
        // Where the worst frame went: what is not on a core is Qt's X11 transfer waiting for the server to
        // read its part, which the server does on the same cores as the pasting program and any other.
        std::fprintf(
            stderr,
            "paste, run %d: worst frame %.2f ms, %.2f ms of it on a core; the rest waiting %ld times for "
            "the X server to read Qt's part, and %ld times for a core; one part alone %.2f ms\n",
            run + 1, frame, onCore, waits, preempted, part);
    }
    return {
        {"viewer, worst frame while another program pastes 200 MB", median(worst),
         frameBudget + median(increment), "ms", 1, "a frame and the slowest 16 MiB part", median(ratios)},
        {"viewer, memory while another program pastes 200 MB", median(held), 20, "MiB", 1, "20 MiB"},
    };
}

// A page of each script, PageDown by PageDown through a file of it: the slowest of each run's frames
// against a frame at 60 Hz. Marks stack on one letter, lines run past the view, scripts join and
// reorder.
QList<Row> measureScripts(const Settings& settings, Viewer& viewer, const QTemporaryDir& folder) {
    struct Script {
        QString name;
        QByteArray line;
        // Lines that cost the most to lay out keep half a frame for the rest of the frame's work under load.
        bool halfAFrame = false;
    };
    const QByteArray acute = "\xCC\x81";
    const QList<Script> scripts = {
        {"Latin records", " - Gew\xC3\xA4hltes Objekt:\tSchuhe [EU 42]\r\n"},
        {"stacked combining marks", "e" + acute.repeated(2047) + "\r\n"},
        {"160 KB lines of stacked marks", ("e" + acute.repeated(2047)).repeated(40) + "\r\n", true},
        {"Arabic with vowel marks",
         QByteArray(
             "\xD9\x85\xD9\x8E\xD9\x82\xD9\x8E\xD8\xA7\xD8\xB3\xD9\x8F \xD8\xA7\xD9\x84\xD8\xAD\xD9\x90"
             "\xD8\xB0\xD9\x8E\xD8\xA7\xD8\xA1\xD9\x90 ")
                 .repeated(150) +
             "\r\n"},
        {"Devanagari", QByteArray("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF \xE0\xA4\xA8\xE0\xA4\xAE"
                                  "\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 ")
                               .repeated(120) +
                           "\r\n"},
        {"CJK", QByteArray("\xE5\xB0\xBA\xE7\xA0\x81\xE9\x9E\x8B\xE5\xAD\x90").repeated(300) + "\r\n"},
        {"emoji joined by ZWJ",
         QByteArray("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 ")
                 .repeated(150) +
             "\r\n"},
        {"Hebrew and Latin mixed",
         QByteArray("\xD7\x9E\xD7\x99\xD7\x93\xD7\x94 EU 42 \xD7\xA0\xD7\xA2\xD7\x9C ").repeated(150) +
             "\r\n"},
        {"long lines of Latin", QByteArray("Mensurio ").repeated(20000) + "\r\n"},
    };
    QList<Row> rows;
    for (const Script& script : scripts) {
        const QString path = folder.filePath("script.txt");
        writeRepeated(path, script.line, std::max<qint64>(4 << 20, 400 * script.line.size()));
        viewer.openWhole(path);
        std::vector<double> worst, worstWall;
        for (int run = 0; run < settings.runs; ++run) {
            viewer.press(Qt::Key_Home, Qt::ControlModifier);
            double slowest = 0;
            double slowestWall = 0;
            for (int page = 0; page < 8; ++page) {
                const auto start = std::chrono::steady_clock::now();
                slowest = std::max(slowest, viewer.frameOnCore([&viewer] {
                    viewer.press(Qt::Key_PageDown, {});
                }));
                slowestWall = std::max(slowestWall, millisecondsSince(start));
            }
            worst.push_back(slowest);
            worstWall.push_back(slowestWall);
        }
        std::fprintf(stderr, "PageDown, %s: on core %.2f ms, wall %.2f ms\n", qPrintable(script.name),
                     median(worst), median(worstWall));
        viewer.close();
        rows.append({"viewer, worst PageDown frame, " + script.name, median(worst),
                     script.halfAFrame ? frameBudget / 2 : frameBudget, "ms", 1,
                     script.halfAFrame ? "half a frame at 60 Hz" : "a frame at 60 Hz"});
    }
    return rows;
}

} // namespace

// What one part of a large selection takes the X server to take in, in ms. Qt hands a selection to another
// program in parts as large as the server takes in one request, 16 MiB with BIG-REQUESTS, each written on
// the window's thread, which waits while the server reads it: a frame in which a part goes takes that
// long more, however little the program does. Times parts as many as the selection of bytes takes, and
// gives the slowest: the paste's slowest frame is as much exposed to other programs' turns on the cores.
// -1 without a server.
double slowestIncrement(qint64 bytes) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return -1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 3, 3, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // As Qt reckons its part: the largest request less the 24 bytes of a property change.
    const uint32_t partBytes = xcb_get_maximum_request_length(connection) * 4 - 24;
    const std::vector<char> part(partBytes, 'x');
    std::vector<double> times;
    for (qint64 sent = 0; sent < bytes; sent += partBytes) {
        const auto start = std::chrono::steady_clock::now();
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_CUT_BUFFER0, XCB_ATOM_STRING,
                            8, partBytes, part.data());
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        times.push_back(millisecondsSince(start));
    }
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
    return *std::max_element(times.begin(), times.end());
}

int pasteFromViewer(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    QApplication application(argc, argv);
    Application::EnableVisualStyles();
    if (!QGuiApplication::clipboard()->supportsSelection())
        return 1;
    Viewer viewer;
    viewer.openWhole(QString::fromLocal8Bit(argv[2]));
    viewer.press(Qt::Key_A, Qt::ControlModifier);
    // The server's parts are timed half just before and half just after the paste, so that they take the
    // same load from other programs as the paste's frames do.
    const qint64 selected = QFileInfo(QString::fromLocal8Bit(argv[2])).size();
    const double partBefore = slowestIncrement(selected / 2);
    QProcess paste;
    paste.setStandardOutputFile(QProcess::nullDevice());
    const double before = residentMiB();
    double peak = before;
    paste.start("xclip", {"-o", "-selection", "primary", "-target", "UTF8_STRING"});
    if (!paste.waitForStarted())
        return 1;
    double slowest = 0;
    // The slowest frame's time on a core of the window's thread: the rest it waited for the X server to
    // read Qt's part, or for its turn on a core.
    double slowestOnCore = 0;
    long slowestWaits = 0;
    long slowestPreempted = 0;
    while (paste.state() != QProcess::NotRunning) {
        const double onCore = threadMilliseconds();
        rusage before {};
        getrusage(RUSAGE_THREAD, &before);
        const double wall = viewer.frame([&viewer] {
            viewer.press(Qt::Key_PageDown, {});
        });
        if (wall > slowest) {
            rusage after {};
            getrusage(RUSAGE_THREAD, &after);
            slowest = wall;
            slowestOnCore = threadMilliseconds() - onCore;
            slowestWaits = after.ru_nvcsw - before.ru_nvcsw;
            slowestPreempted = after.ru_nivcsw - before.ru_nivcsw;
        }
        peak = std::max(peak, residentMiB());
    }
    if (paste.exitStatus() != QProcess::NormalExit || paste.exitCode() != 0)
        return 1;
    const double partAfter = slowestIncrement(selected - selected / 2);
    if (partBefore < 0 || partAfter < 0)
        return 1;
    std::printf("%f %f %f %f %ld %ld\n", slowest, peak - before, std::max(partBefore, partAfter),
                slowestOnCore, slowestWaits, slowestPreempted);
    return 0;
}

int openAndCloseInViewer(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    QApplication application(argc, argv);
    Application::EnableVisualStyles();
    Viewer viewer;
    // A small file of the same text first, so that what the program sets up once for showing any text
    // (fonts, glyphs, the reading thread's stack) is not counted as left behind by the large one.
    const QString path = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir small;
    QFile large(path);
    if (!large.open(QIODevice::ReadOnly))
        return 1;
    writeRepeated(small.filePath("head.txt"), large.read(64 << 10), 64 << 10);
    viewer.openWhole(small.filePath("head.txt"));
    viewer.close();
    const double before = residentMiB();
    viewer.openWhole(path);
    viewer.close();
    // A large text is let go of on a thread of its own: what is left is what stays once that is done.
    double after = residentMiB();
    for (auto steady = std::chrono::steady_clock::now(); millisecondsSince(steady) < 300;) {
        QTest::qWait(20);
        const double now = residentMiB();
        if (now < after - 0.1)
            steady = std::chrono::steady_clock::now();
        after = std::min(after, now);
    }
    std::printf("%f %f\n", before, after);
    return 0;
}

QList<Row> measureViewer(const Settings& settings, const QString& programs) {
    QTemporaryDir folder;
    Viewer viewer;
    QList<Row> rows;
    double perMegabyte10 = 0;
    for (const int megabytes : {1, 10, 50}) {
        const QString path = folder.filePath(QString("records-%1.txt").arg(megabytes));
        writeRecords(path, qint64(megabytes) * 1000 * 1000);
        readAndDecode(path);
        viewer.open(path);
        viewer.close();
        // Each round times both, in turn first, so that another program's load falls on the two alike;
        // the ratio is the median of the rounds' own.
        std::vector<double> floor, shown, ratios, shownOnCores;
        for (int run = 0; run < settings.runs; ++run) {
            if (run % 2 == 0)
                floor.push_back(readAndDecode(path));
            const double onCores = processMilliseconds();
            shown.push_back(viewer.open(path));
            shownOnCores.push_back(processMilliseconds() - onCores);
            viewer.close();
            if (run % 2 == 1)
                floor.push_back(readAndDecode(path));
            ratios.push_back(shown.back() / floor.back());
        }
        std::fprintf(stderr, "first screen, %d MB: %.2f ms, %.2f ms of it on the cores\n", megabytes,
                     median(shown), median(shownOnCores));
        const QString size = QString("%1 MB").arg(megabytes);
        rows.append({"viewer, first screen of " + size + " of records", median(shown), median(floor), "ms", 3,
                     "reading and decoding", median(ratios)});
        if (megabytes == 10)
            perMegabyte10 = median(shown) / 10;
        if (megabytes == 50) {
            rows.append({"viewer, time per MB at 50 MB", median(shown) / 50, perMegabyte10, "ms", 1.3,
                         "the same at 10 MB"});
            viewer.openWhole(path);
            std::vector<double> toEnd, vertical;
            for (int run = 0; run < settings.runs; ++run) {
                viewer.press(Qt::Key_Home, Qt::ControlModifier);
                toEnd.push_back(viewer.frame([&viewer] {
                    viewer.press(Qt::Key_End, Qt::ControlModifier);
                }));
                vertical.push_back(viewer.worstDragFrame(viewer.view->verticalScrollBar()));
            }
            viewer.close();
            const QString budget = "a frame at 60 Hz";
            rows.append({"viewer, Ctrl+End frame in " + size, median(toEnd), frameBudget, "ms", 1, budget});
            rows.append({"viewer, worst frame dragging the vertical bar, " + size, median(vertical),
                         frameBudget, "ms", 1, budget});
        }
    }

    writeRecords(folder.filePath("records-200.txt"), largeFile);
    writeRepeated(folder.filePath("line-200.txt"), "Mensurio ", largeFile);
    writeRepeated(folder.filePath("line-ends-200.txt"), "\n", largeFile);
    rows += measureMemory(settings, programs, folder);

    std::vector<double> closing;
    for (int run = 0; run < std::min(settings.runs, 3); ++run) {
        viewer.openWhole(folder.filePath("records-200.txt"));
        const auto start = std::chrono::steady_clock::now();
        viewer.close();
        closing.push_back(millisecondsSince(start));
    }
    rows.append(
        {"viewer, closing 200 MB of records", median(closing), frameBudget, "ms", 1, "a frame at 60 Hz"});

    // The records' lines fit the viewer's width, so the horizontal bar is dragged through the long line.
    viewer.openWhole(folder.filePath("line-200.txt"));
    std::vector<double> toLineEnd, sideways;
    for (int run = 0; run < settings.runs; ++run) {
        viewer.press(Qt::Key_Home, Qt::NoModifier);
        toLineEnd.push_back(viewer.frame([&viewer] {
            viewer.press(Qt::Key_End, Qt::NoModifier);
        }));
        // A frame of seconds misses its bound by far; more runs of it would only keep the table waiting.
        if (toLineEnd.back() > 1000)
            break;
        sideways.push_back(viewer.worstDragFrame(viewer.view->horizontalScrollBar()));
    }
    viewer.close();
    rows.append(
        {"viewer, End frame in a 200 MB line", median(toLineEnd), frameBudget, "ms", 1, "a frame at 60 Hz"});
    rows.append({"viewer, worst frame dragging the horizontal bar, 200 MB line",
                 sideways.empty() ? 1000.0 : median(sideways), frameBudget, "ms", 1, "a frame at 60 Hz"});
    rows += measureScreenReader(settings, viewer, folder);
    rows += measureBillionsOfLines(settings, viewer, folder);
    rows += measurePaste(settings, programs, folder);
    rows += measureScripts(settings, viewer, folder);
    rows += measureStallingRead(settings, viewer);
    return rows;
}
