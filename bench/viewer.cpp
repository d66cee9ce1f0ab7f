#include "bench/Bench.h"
#include "support/FormProbe.h"
#include "toolkit/LineView.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace toolkit;

namespace {

constexpr double frameBudget = 1000.0 / 60;

// Notes each paint of the viewer's text.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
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

struct Viewer {
    Answers answers;
    MyForm form;
    FormProbe p{form};
    LineView* view = dynamic_cast<LineView*>(p.textBoxDateiInhalt.widget());
    PaintWatch watch;

    Viewer() {
        p.show();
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

    // The slowest frame while the scroll bar's handle is dragged from one end to the other.
    double worstDragFrame(QScrollBar* bar) {
        double worst = 0;
        bar->setSliderDown(true);
        const int steps = 200;
        for (int step = 0; step <= steps; ++step) {
            const int position = int(qint64(bar->maximum()) * step / steps);
            if (position != bar->value())
                worst = std::max(worst, frame([bar, position] { bar->setSliderPosition(position); }));
        }
        bar->setSliderDown(false);
        return worst;
    }
};

} // namespace

QList<Row> measureViewer(const Settings& settings) {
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
        std::vector<double> floor, shown;
        for (int run = 0; run < settings.runs; ++run) {
            floor.push_back(readAndDecode(path));
            shown.push_back(viewer.open(path));
            viewer.close();
        }
        const QString size = QString("%1 MB").arg(megabytes);
        rows.append({"viewer, first screen of " + size + " of records", median(shown), median(floor), "ms", 3,
                     "reading and decoding"});
        if (megabytes == 10)
            perMegabyte10 = median(shown) / 10;
        if (megabytes == 50) {
            rows.append({"viewer, time per MB at 50 MB", median(shown) / 50, perMegabyte10, "ms", 1.3,
                         "the same at 10 MB"});
            viewer.open(path);
            std::vector<double> toEnd, vertical, horizontal;
            for (int run = 0; run < settings.runs; ++run) {
                viewer.press(Qt::Key_Home, Qt::ControlModifier);
                toEnd.push_back(viewer.frame([&viewer] { viewer.press(Qt::Key_End, Qt::ControlModifier); }));
                vertical.push_back(viewer.worstDragFrame(viewer.view->verticalScrollBar()));
                horizontal.push_back(viewer.worstDragFrame(viewer.view->horizontalScrollBar()));
            }
            viewer.close();
            const QString budget = "a frame at 60 Hz";
            rows.append({"viewer, Ctrl+End frame in " + size, median(toEnd), frameBudget, "ms", 1, budget});
            rows.append({"viewer, worst frame dragging the vertical bar, " + size, median(vertical),
                         frameBudget, "ms", 1, budget});
            rows.append({"viewer, worst frame dragging the horizontal bar, " + size, median(horizontal),
                         frameBudget, "ms", 1, budget});
        }
    }
    return rows;
}
