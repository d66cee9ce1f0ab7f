#include "support/FormProbe.h"
#include "support/ScriptedResponder.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/TextBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>

using namespace toolkit;

namespace {

constexpr double mebibyte = 1024.0 * 1024;

// The process's working set in MiB: what it holds resident, as the Linux row counts it. Wine reports no
// private bytes (PrivateUsage is 0), and what a heap or a thread's stack keeps of its pages is resident.
double workingSet() {
    PROCESS_MEMORY_COUNTERS counters {};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return counters.WorkingSetSize / mebibyte;
}

// Writes piece again and again up to bytes, a few MiB at a time.
bool writeRepeated(const QString& path, const QByteArray& piece, qint64 bytes) {
    const QByteArray block = piece.repeated((4 << 20) / piece.size());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 written = 0; written < bytes; written += block.size()) {
        if (file.write(block.first(std::min<qint64>(block.size(), bytes - written))) < 0)
            return false;
    }
    return file.flush();
}

struct Viewer {
    ScriptedResponder responder;
    MyForm form;
    FormProbe p {form};

    Viewer() { p.show(); }

    bool openWhole(const QString& path) {
        responder.answerFile(DialogResult::OK, path);
        p.dateiÖffnenToolStripMenuItem.action()->trigger();
        const bool read = QTest::qWaitFor(
            [this] {
                return !p.textBoxDateiInhalt.reading();
            },
            600'000);
        return read && responder.messages.isEmpty() && p.textBoxDateiInhalt.Visible();
    }

    void close() {
        static_cast<QAbstractButton*>(p.buttonDateiInhaltSchließen.widget())->click();
        QCoreApplication::processEvents();
    }
};

// The working set once it has stopped going down for 300 ms: a large text is let go of on a thread of its
// own, so what is left is what stays once that is done.
double settled() {
    double least = workingSet();
    QElapsedTimer steady;
    steady.start();
    while (steady.elapsed() < 300) {
        QTest::qWait(20);
        const double now = workingSet();
        if (now < least - 0.1)
            steady.restart();
        least = std::min(least, now);
    }
    return least;
}

} // namespace

// Opens a file of records of the size asked for (200 MB by default) in the viewer and closes it, and
// prints the working set before the open, while it is open and after the close, in MiB. A small file of
// the same text is shown and closed first, so that what the program sets up once for showing any text
// (fonts, glyphs, the reading thread) is not counted as left behind; the Linux row does the same.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Application::EnableVisualStyles();
    const qint64 bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200'000'000;
    QTemporaryDir folder;
    const QByteArray record = " - Gew\xC3\xA4hltes Objekt:\tSchuhe [EU 42]\r\n";
    const QString small = folder.filePath("small.txt");
    const QString large = folder.filePath("large.txt");
    if (bytes <= 0 || !writeRepeated(small, record, 64 << 10) || !writeRepeated(large, record, bytes)) {
        std::fprintf(stderr, "viewer_memory: the files could not be written\n");
        return 1;
    }
    Viewer viewer;
    if (!viewer.openWhole(small)) {
        std::fprintf(stderr, "viewer_memory: the viewer could not show the small file\n");
        return 1;
    }
    viewer.close();
    const double before = settled();
    if (!viewer.openWhole(large)) {
        std::fprintf(stderr, "viewer_memory: the viewer could not show the large file\n");
        return 1;
    }
    const double open = workingSet();
    viewer.close();
    const double after = settled();
    // The text is resident while it is shown; a system that did not count it would measure nothing.
    if (before < 0 || open - before < bytes / mebibyte / 2) {
        std::fprintf(stderr, "viewer_memory: the system does not count the program's memory\n");
        return 1;
    }
    std::printf("%f %f %f\n", before, open, after);
    return 0;
}
