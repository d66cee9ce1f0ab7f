// The viewer's fuzzing driver: random texts of many scripts, stacked marks, every kind of line end and
// invalid bytes, shown at once or read from a file in the background, then random keys, mouse gestures,
// scroll positions, sizes and screen-reader questions with any arguments, every answer checked against
// the bounds a screen reader relies on. Under the sanitizers a fault ends it with the seed to replay.
//
//   MENSURIO_FUZZ_SECONDS  how long it runs (10 by default)
//   MENSURIO_FUZZ_SEED     the seed of a run to replay (a new one by default, printed at the start)
#include "toolkit/base/Fonts.h"
#include "toolkit/controls/TextBox.h"
#include "toolkit/io/UserFile.h"
#include "toolkit/viewer/LineView.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cstdio>
#include <cstdlib>

using namespace toolkit;

namespace {

QRandomGenerator generator;
quint64 seed = 0;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "fuzz_viewer: %s (replay with MENSURIO_FUZZ_SEED=%llu)\n", qPrintable(what),
                 static_cast<unsigned long long>(seed));
    std::abort();
}

int below(int bound) { return int(generator.bounded(quint32(bound))); }

// An int that is often at an edge: the ends of the int, around 0, or near the text's length.
int anyInt(int length) {
    switch (below(6)) {
    case 0:
        return INT_MIN + below(2);
    case 1:
        return INT_MAX - below(2);
    case 2:
        return below(5) - 2;
    case 3:
        return length + below(5) - 2;
    default:
        return below(std::max(1, length + 1));
    }
}

QByteArray anyText() {
    static const QByteArray pieces[] = {
        "Schuhe EU 42",
        " ",
        "\t",
        "\r\n",
        "\n",
        "\r",
        "\xE2\x80\xA8",
        "\xE2\x80\xA9",
        "\xEF\xBB\xBF",
        "\xD9\x85\xD9\x8E\xD9\x82\xD9\x8E\xD8\xA7\xD8\xB3\xD9\x8F ",
        "\xD7\x9E\xD7\x99\xD7\x93\xD7\x94 ",
        "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF ",
        "\xE5\xB0\xBA\xE7\xA0\x81",
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
        "\xF0\x9F\x98\x80",
        "\xD0\xA0\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80 ",
        "\xE2\x80\x8F\xE2\x80\xAE",
    };
    QByteArray text;
    const int parts = below(4) == 0 ? below(4000) : below(200);
    for (int part = 0; part < parts; ++part) {
        switch (below(10)) {
        case 0:
            // Marks stacked on one letter, up to thousands.
            text += "e" + QByteArray("\xCC\x81").repeated(1 + below(below(4) == 0 ? 3000 : 20));
            break;
        case 1: {
            // Bytes that are not UTF-8, or cut sequences.
            const int count = 1 + below(6);
            for (int i = 0; i < count; ++i)
                text += char(0x80 + below(0x80));
            break;
        }
        case 2:
            // A long line, past the lengths where the view lays out in pieces and keeps line ends.
            text +=
                QByteArray(pieces[below(std::size(pieces))]).repeated(1 + below(below(8) == 0 ? 20000 : 50));
            break;
        default:
            text += pieces[below(std::size(pieces))];
        }
    }
    return text;
}

// Every answer a screen reader may get: at most 1 MiB of text, offsets inside the text or -1.
void askAnything(LineView* view) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    QAccessibleTextInterface* reader = accessible ? accessible->textInterface() : nullptr;
    if (!reader)
        fail("no text interface");
    const int count = reader->characterCount();
    if (count < 0)
        fail("a negative character count");
    const auto check = [count](const QString& text, int from, int to, const char* asked) {
        if (text.size() > (1 << 19))
            fail(QString("%1 gave %2 units").arg(asked).arg(text.size()));
        if ((from < -1 || from > count || to < -1 || to > count || (from >= 0 && to < from)) &&
            !(from == 0 && to == 0))
            fail(QString("%1 gave offsets %2 to %3 of %4").arg(asked).arg(from).arg(to).arg(count));
    };
    int from = 0;
    int to = 0;
    const auto boundary = QAccessible::TextBoundaryType(below(6));
    switch (below(11)) {
    case 0: {
        const QString text = reader->text(anyInt(count), anyInt(count));
        check(text, 0, 0, "text");
        break;
    }
    case 1:
        check(reader->textAtOffset(anyInt(count), boundary, &from, &to), from, to, "textAtOffset");
        break;
    case 2:
        check(reader->textBeforeOffset(anyInt(count), boundary, &from, &to), from, to, "textBeforeOffset");
        break;
    case 3:
        check(reader->textAfterOffset(anyInt(count), boundary, &from, &to), from, to, "textAfterOffset");
        break;
    case 4:
        reader->characterRect(anyInt(count));
        break;
    case 5: {
        const int at = reader->offsetAtPoint(QPoint(anyInt(1000), anyInt(1000)));
        if (at < 0 || at > count)
            fail(QString("offsetAtPoint gave %1 of %2").arg(at).arg(count));
        break;
    }
    case 6:
        reader->setSelection(0, anyInt(count), anyInt(count));
        break;
    case 7:
        reader->setCursorPosition(anyInt(count));
        break;
    case 8:
        reader->selection(0, &from, &to);
        check(QString(), from, to, "selection");
        break;
    case 9:
        reader->scrollToSubstring(anyInt(count), anyInt(count));
        break;
    default:
        if (reader->cursorPosition() < 0 || reader->cursorPosition() > count)
            fail("the caret lies outside the text");
    }
}

void doAnything(LineView* view) {
    static const QKeySequence keys[] = {
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,
        QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
        QKeySequence::Copy,
    };
    QWidget* area = view->viewport();
    const QPoint point(anyInt(area->width()) % 100000, anyInt(area->height()) % 100000);
    switch (below(9)) {
    case 0:
    case 1:
    case 2:
        QTest::keySequence(view, keys[below(std::size(keys))]);
        break;
    case 3:
        QTest::mousePress(area, Qt::LeftButton, {}, point);
        QTest::mouseMove(area, QPoint(below(area->width() + 1), below(area->height() + 1)));
        QTest::mouseRelease(area, Qt::LeftButton, {}, point);
        break;
    case 4:
        QTest::mouseDClick(area, Qt::LeftButton, {}, point);
        break;
    case 5: {
        QScrollBar* bar = below(2) ? view->verticalScrollBar() : view->horizontalScrollBar();
        bar->setValue(below(2) ? bar->maximum() : int(generator.bounded(qint64(bar->maximum()) + 1)));
        break;
    }
    case 6:
        view->resize(20 + below(900), 20 + below(700));
        break;
    default:
        askAnything(view);
    }
    if (below(4) == 0)
        view->viewport()->repaint();
    const TextPosition caret = view->caret();
    if (caret.line < 0 || caret.line >= view->lineCount() || caret.column < 0 ||
        caret.column > view->index().lineLength(caret.line))
        fail(QString("the caret stands at line %1, column %2").arg(caret.line).arg(caret.column));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QAccessible::setActive(true);
    seed = qEnvironmentVariableIsSet("MENSURIO_FUZZ_SEED")
               ? qEnvironmentVariable("MENSURIO_FUZZ_SEED").toULongLong()
               : QRandomGenerator::system()->generate64();
    const int seconds = qEnvironmentVariableIsSet("MENSURIO_FUZZ_SECONDS")
                            ? qEnvironmentVariableIntValue("MENSURIO_FUZZ_SECONDS")
                            : 10;
    generator.seed(seed);
    std::printf("fuzz_viewer: seed %llu, %d s\n", static_cast<unsigned long long>(seed), seconds);
    std::fflush(stdout);

    QTemporaryDir folder;
    LineView viewer;
    viewer.setFont(Font("Lucida Console", 8.25));
    viewer.resize(351, 359);
    viewer.show();
    LineView* view = &viewer;
    QElapsedTimer clock;
    clock.start();
    qint64 texts = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const QByteArray text = anyText();
        if (below(2)) {
            view->setUtf8(text);
        } else {
            // Read in the background, with the steps below running while the lines arrive.
            const QString path = folder.filePath("fuzz.txt");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                fail("cannot write the text");
            file.close();
            view->read(UserFile(path), [] {
                fail("reading a plain file failed");
            });
        }
        ++texts;
        const int steps = below(60);
        for (int step = 0; step < steps; ++step) {
            doAnything(view);
            if (below(3) == 0)
                QCoreApplication::processEvents();
        }
        if (below(4) == 0)
            view->clear();
    }
    view->clear();
    std::printf("fuzz_viewer: %lld texts, no fault\n", static_cast<long long>(texts));
    return 0;
}
