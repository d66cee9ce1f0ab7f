#include "support/Files.h"
#include "support/Resident.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/base/Fonts.h"
#include "toolkit/controls/TextBox.h"
#include "toolkit/viewer/LineView.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

using namespace toolkit;

namespace {

// While it is not 0, every allocation of at least this many bytes fails, as when memory runs out.
std::atomic<std::size_t> failingFrom = 0;

} // namespace

// Replaces the global allocation function, so plain new and standard containers come through here
// in all tests, not only in the one that sets failingFrom. With a limit of 65536, a request for
// 65535 bytes succeeds and one for 65536 throws.
void* operator new(std::size_t size) {
    // Relaxed order is enough: the number stands alone and no other data is published through it.
    const std::size_t limit = failingFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit)
        throw std::bad_alloc();
    // malloc(0) may return null, but operator new must return a valid pointer even for size 0, so
    // one byte is asked for instead.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    // A real shortage has to end in the same exception as a staged one, since operator new may not
    // return null.
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so it has to go back through free; both
// forms of delete are replaced to keep the pair matched.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Put on the clipboard beforehand, so that a copy that did nothing can be told from a copy of an
// empty text.
const QString nothingCopied = "<nothing copied>";
const QString threeLines = "first line\r\nsecond\r\nthird";

// A multi-line box set up as the window sets up its viewer, shown.
struct Viewer {
    TextBox box {TextBox::Lines::Multi};
    LineView* view = qobject_cast<LineView*>(box.widget());

    explicit Viewer(const QString& text) {
        box.setFont(Font("Lucida Console", 8.25));
        box.setSize(351, 359);
        box.setBackColor(Color::WhiteSmoke);
        box.setReadOnly(true);
        box.setScrollBars(ScrollBars::Both);
        // Without wrapping, a line of text is one row on the screen, which the tests rely on when
        // they count Down presses or expect a horizontal scroll bar.
        box.setWordWrap(false);
        box.setText(text);
        box.widget()->show();
        // Each new Viewer overwrites what the previous test copied, so a leftover can't pass for a
        // result.
        QGuiApplication::clipboard()->setText(nothingCopied);
    }

    // Sets the box up with an empty text, then hands the bytes straight to the view. A QString
    // could not carry invalid UTF-8 or a byte-order mark in its byte form, so tests about those
    // need this way in.
    explicit Viewer(const QByteArray& bytes) : Viewer(QString()) { view->setUtf8(bytes); }

    // One string may hold several strokes parted by commas, up to the four a QKeySequence takes.
    // With times 0 nothing is pressed, which data rows use to leave the caret where it is.
    void press(const QString& keys, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keySequence(view, QKeySequence(keys));
    }

    // With nothing selected the clipboard keeps its former content. So nothingCopied can only be
    // expected while no earlier copy in the same Viewer has succeeded.
    QString copied() {
        QTest::keySequence(view, QKeySequence::Copy);
        return QGuiApplication::clipboard()->text();
    }

    // Where the caret stands once the keys have moved it to the place, in the viewport.
    QPoint pointAt(int line, int column) {
        // Starts from the top, so the caret's earlier place doesn't matter. Down goes before
        // Right, because a column reached first could be cut back on a shorter line on the way.
        // This moves the real caret and drops any selection.
        press("Ctrl+Home");
        press("Down", line);
        press("Right", column);
        return view->cursorRect().center();
    }

    // The whole caret has to be inside; one that is cut off by an edge counts as off the screen.
    bool caretOnScreen() const { return view->viewport()->rect().contains(view->cursorRect()); }
};

QString numberedLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString("line %1").arg(i);
    return lines.join("\r\n");
}

// Numbered lines whose ends take every kind in turn.
QByteArray mixedLines(int count) {
    const QByteArray ends[] = {"\r\n", "\n", "\r", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ends[i % 5] : QByteArray()) + "line " + QByteArray::number(i);
    return text;
}

// One character that takes 4 bytes in UTF-8 and 2 units, a surrogate pair, in UTF-16.
const QByteArray grinning = "\xF0\x9F\x98\x80";
// The view lays out a line longer than this many bytes in pieces, one of which starts here.
constexpr int pieceBytes = 4096;

} // namespace

class LineViewTest : public QObject {
    Q_OBJECT

private slots:
    void lineEndsReadAsLineFeeds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("lines");
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a\nb" << 2;
        QTest::newRow("LF") << "a\nb"
                            << "a\nb" << 2;
        QTest::newRow("CR alone") << "a\rb"
                                  << "a\nb" << 2;
        QTest::newRow("CR before CR LF is two line ends") << "a\r\r\nb"
                                                          << "a\n\nb" << 3;
        QTest::newRow("LF before CR is two line ends") << "a\n\rb"
                                                       << "a\n\nb" << 3;
        QTest::newRow("a last line end leaves an empty last line") << "a\r\n"
                                                                   << "a\n"
                                                                   << 2;
        QTest::newRow("only line ends") << "\r\n\n\r"
                                        << "\n\n\n"
                                        << 4;
        QTest::newRow("Unicode line and paragraph separators")
            << (QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c") << "a\nb\nc" << 3;
        QTest::newRow("empty text") << ""
                                    << "" << 1;
    }

    void lineEndsReadAsLineFeeds() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(int, lines);
        Viewer v(text);
        QCOMPARE(v.box.Text(), plain);
        QCOMPARE(v.view->lineCount(), lines);
        v.press("Ctrl+A");
        // Select-all on an empty text selects nothing, so the copy leaves the marker on the
        // clipboard.
        QCOMPARE(v.copied(), plain.isEmpty() ? nothingCopied : plain);
    }

    void keysMoveAndSelect_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("copied");
        QTest::newRow("Shift+End selects to the line's end") << "Shift+End"
                                                             << "first line";
        // The caret goes from column 0 of the first line to column 0 of the second, so the line
        // end lies inside the selection.
        QTest::newRow("Shift+Down takes the line end along") << "Shift+Down"
                                                             << "first line\n";
        QTest::newRow("Shift+Right selects characters") << "Shift+Right, Shift+Right, Shift+Right"
                                                        << "fir";
        // The caret comes from column 10, but "second" has 6 characters, so it stops at 6 and
        // Shift+Home takes the whole word.
        QTest::newRow("Down keeps the column as far as the line reaches") << "End, Down, Shift+Home"
                                                                          << "second";
        QTest::newRow("Shift+Ctrl+Home selects back to the start") << "Ctrl+End, Shift+Ctrl+Home"
                                                                   << "first line\nsecond\nthird";
        // All three lines fit on the screen, so one page down ends on the last line, still at
        // column 0; "third" is therefore not selected.
        QTest::newRow("Shift+PageDown selects down to the last line") << "Shift+PgDown"
                                                                      << "first line\nsecond\n";
        QTest::newRow("Shift+Left at the start selects nothing") << "Shift+Left" << nothingCopied;
        QTest::newRow("a move without Shift ends the selection") << "Shift+End, Right" << nothingCopied;
    }

    void keysMoveAndSelect() {
        QFETCH(QString, keys);
        QFETCH(QString, copied);
        Viewer v(threeLines);
        v.press(keys);
        QCOMPARE(v.copied(), copied);
    }

    void aMouseDragSelects_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("copied");
        // A point's x is the column, its y the line; (-1, -1) is below the text.
        QTest::newRow("within a line") << QPoint(2, 0) << QPoint(7, 0) << "rst l";
        // Column 6 of "first line" is the l of "line" and column 2 of "third" is after "th". The
        // next row drags the same way backwards and must select the same text.
        QTest::newRow("across lines") << QPoint(6, 0) << QPoint(2, 2) << "line\nsecond\nth";
        QTest::newRow("upwards") << QPoint(2, 2) << QPoint(6, 0) << "line\nsecond\nth";
        QTest::newRow("below the text selects to its end")
            << QPoint(0, 1) << QPoint(-1, -1) << "second\nthird";
    }

    void aMouseDragSelects() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, copied);
        Viewer v(threeLines);
        // Both points are worked out before the button goes down, since pointAt moves the caret
        // with keys and would disturb a drag under way.
        const QPoint start = v.pointAt(from.y(), from.x());
        // Two pixels above the lower edge is well below three lines of text in a box this high.
        const QPoint end =
            to.y() < 0 ? QPoint(5, v.view->viewport()->height() - 2) : v.pointAt(to.y(), to.x());
        QTest::mousePress(v.view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(v.view->viewport(), end);
        QTest::mouseRelease(v.view->viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(v.copied(), copied);
    }

    void theEndOfTheTextCanBeReached_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("times");
        QTest::newRow("Ctrl+End") << "Ctrl+End" << 1;
        QTest::newRow("PageDown") << "PgDown" << 100;
        QTest::newRow("Down") << "Down" << 1000;
        QTest::newRow("the scroll bar dragged to its end") << "" << 0;
    }

    void theEndOfTheTextCanBeReached() {
        QFETCH(QString, keys);
        QFETCH(int, times);
        Viewer v(numberedLines(1000));
        QScrollBar* bar = v.view->verticalScrollBar();
        // times 0 marks the row that moves the bar instead of the caret; the press after it then
        // does nothing.
        if (times == 0)
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        v.press(keys, times);
        // Without this, a bar with no range would pass the next check as 0 == 0.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // The last line is on the screen already, so going to it scrolls no further.
        v.press("Ctrl+End");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(v.caretOnScreen());
        // Shows that the caret is really on the last line, and not just that the bar is at its
        // end.
        v.press("Shift+Home");
        QCOMPARE(v.copied(), QString("line 999"));
    }

    void aLongLineReachesTheHorizontalScrollBar_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("2000 characters") << QString(2000, u'x');
        // Far above pieceBytes, so this line is laid out in pieces, while the 2000 characters
        // before it are laid out whole. The Cyrillic row is in pieces too: 13 bytes, 400 times,
        // are 5200.
        QTest::newRow("100000 characters") << QString(100000, u'y') + "end";
        QTest::newRow("tabs") << QString("\tcolumn").repeated(300);
        QTest::newRow("Cyrillic") << QString("Размер ").repeated(400);
    }

    void aLongLineReachesTheHorizontalScrollBar() {
        QFETCH(QString, line);
        Viewer v("short\r\n" + line + "\r\nshort");
        QScrollBar* bar = v.view->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        v.press("Down, End");
        // Moving the caret to the line's end has to scroll the view along with it.
        QVERIFY(bar->value() > 0);
        QVERIFY(v.caretOnScreen());
        // Over a short line and back, the caret comes back to the long line's end.
        v.press("Up, Down, Shift+Home");
        QCOMPARE(v.copied(), line);
        // Shift+Home took the caret back to column 0, so the view must have scrolled back as well,
        // even though the selection reaches far to the right.
        QCOMPARE(bar->value(), 0);
        // Scrolls the caret, still at the line's start, out of sight; a key must then bring it
        // back into view.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        v.press("End");
        QVERIFY(v.caretOnScreen());
    }

    void clearForgetsTextSelectionAndPlace() {
        Viewer v(numberedLines(1000) + "\r\n" + QString(2000, u'x'));
        // Leaves the caret at the end of the long last line, with both bars scrolled, after a
        // selection of the whole text. Clear has to undo all of that.
        v.press("Ctrl+End, Shift+Ctrl+Home, Ctrl+End");
        v.box.Clear();
        QCOMPARE(v.box.Text(), QString(""));
        QCOMPARE(v.view->lineCount(), 1);
        QCOMPARE(v.view->verticalScrollBar()->maximum(), 0);
        QCOMPARE(v.view->horizontalScrollBar()->maximum(), 0);
        v.press("Ctrl+A");
        QCOMPARE(v.copied(), nothingCopied);
        // A caret or selection left over from the long text would show in what select-all copies
        // from the short one.
        v.box.setText("again");
        v.press("Ctrl+A");
        QCOMPARE(v.copied(), QString("again"));
    }

    void bytesAtTheStorageBoundariesReadWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("plain");
        // Exactly one piece of single-byte characters, so byte offsets and character columns agree
        // in the rows built from it.
        const QByteArray x(pieceBytes, 'x');
        QTest::newRow("a byte-order mark is skipped") << QByteArray("\xEF\xBB\xBF"
                                                                    "a\r\nb")
                                                      << "a\nb";
        // Only a mark at the very start is dropped. Later on the same three bytes are the
        // character U+FEFF and stay in the text.
        QTest::newRow("a byte-order mark after the start is a character")
            << QByteArray("a\xEF\xBB\xBF") << QString("a") + QChar(0xFEFF);
        // The expected text comes from QString::fromUtf8 itself, so the number of replacement
        // characters always follows the Qt in use.
        QTest::newRow("invalid bytes read as Qt reads them")
            << QByteArray("a\xC3(\xE2\x82y\x80\xFF\xED\xA0\x80z")
            << QString::fromUtf8("a\xC3(\xE2\x82y\x80\xFF\xED\xA0\x80z");
        // The line has exactly 4096 bytes, which is not longer than pieceBytes, so it is still
        // laid out in one.
        QTest::newRow("CR LF at the end of a line laid out whole") << x + "\r\nb" << QString(x) + "\nb";
        // The line has 4096 + 4095 = 8191 bytes, so the CR is byte 8191 and the LF byte 8192,
        // counted from 0: the two lie on either side of a multiple of 4096. In the next row the CR
        // itself is byte 8192.
        QTest::newRow("CR LF just before a piece boundary")
            << x + x.first(pieceBytes - 1) + "\r\nb" << QString(x + x.first(pieceBytes - 1)) + "\nb";
        QTest::newRow("CR LF on a piece boundary") << x + x + "\r\nb" << QString(x + x) + "\nb";
        QTest::newRow("CR LF ending the 64th line")
            << QByteArray("a\r\n").repeated(63) + "b\r\nc" << QString("a\n").repeated(63) + "b\nc";
        // The character takes bytes 4094 to 4097, so a cut at 4096 would split it in the middle.
        QTest::newRow("a 4-byte character across a piece boundary")
            << x.first(pieceBytes - 2) + grinning + "end"
            << QString(x.first(pieceBytes - 2)) + QString::fromUtf8(grinning) + "end";
        // The e is byte 4095 and its accent starts at 4096; a cut there would part the letter from
        // its mark.
        QTest::newRow("a combining mark at a piece boundary")
            << x.first(pieceBytes - 1) + "e\xCC\x81"
                                         "end"
            << QString(x.first(pieceBytes - 1)) + QString::fromUtf8("e\xCC\x81"
                                                                    "end");
        // The two bytes of the broken sequence lie on either side of the boundary, and each has to
        // become one U+FFFD, as if there were no boundary.
        QTest::newRow("an invalid sequence across a piece boundary")
            << x.first(pieceBytes - 1) + "\xF0\x9F"
                                         "end"
            << QString(x.first(pieceBytes - 1)) + QChar(0xFFFD) + QChar(0xFFFD) + "end";
    }

    void bytesAtTheStorageBoundariesReadWhole() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, plain);
        Viewer v(bytes);
        QCOMPARE(v.box.Text(), plain);
        v.press("Ctrl+A");
        QCOMPARE(v.copied(), plain);
        // Stepping back over the last line character by character reads every character whole.
        const QString lastLine = plain.sliced(plain.lastIndexOf(u'\n') + 1);
        v.press("Ctrl+End");
        v.press("Shift+Left", std::min<int>(4, lastLine.size()));
        const QString tail = v.copied();
        QVERIFY2(lastLine.endsWith(tail) && !tail.isEmpty(), qPrintable(tail));
        QVERIFY(!tail.front().isLowSurrogate() && !tail.front().isMark());
    }

    // The selection a middle click would paste shares a large text's bytes; closing the view must not
    // leave them alive there.
    void theSelectionToPasteGoesWithTheText() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // This is the second clipboard, filled by selecting and not by Ctrl+C; platforms without
        // it can't run the check.
        if (!clipboard->supportsSelection())
            QSKIP("this platform has no selection to paste; the suite's X11 entry runs this");
        const qsizetype size = 3 << 20;
        Viewer v(QByteArray(size, 'x'));
        v.press("Ctrl+A");
        // The text is all single-byte characters, so its 3 MiB of bytes are as many characters.
        // This makes sure the selection is there before Clear has to remove it.
        QCOMPARE(clipboard->text(QClipboard::Selection).size(), size);
        v.box.Clear();
        QVERIFY(clipboard->text(QClipboard::Selection).isEmpty());
    }

    // A letter with hundreds of marks stacked on it draws only the first few, but it stays one character
    // with all of its marks: the caret steps over it whole, and a copy holds every mark.
    void aLetterWithHundredsOfMarksStaysWhole() {
        const QByteArray stacked = "e" + QByteArray("\xCC\x81").repeated(500);
        Viewer v(stacked + "x\r\n" + stacked);
        v.press("Right");
        v.press("Shift+End");
        QCOMPARE(v.copied(), QString("x"));
        v.press("Home, Shift+Right");
        QCOMPARE(v.copied(), QString::fromUtf8(stacked));
        v.press("Ctrl+End, Shift+Left");
        QCOMPARE(v.copied(), QString::fromUtf8(stacked));
    }

    // A stack of marks longer than a piece, as in Zalgo text, takes no room past the few drawn: what comes
    // after it stands next to its letter, and the text is all there to copy.
    void aStackLongerThanAPieceTakesNoRoom() {
        const QByteArray stacked = "e" + QByteArray("\xCC\x81").repeated(4000);
        Viewer v(stacked + "x" + stacked + "y");
        v.press("End");
        const int average = QFontMetrics(v.view->font()).averageCharWidth();
        // Four letters drawn, and nothing for the marks past the first few on each.
        const int end = v.view->cursorRect().x();
        QVERIFY2(end > 3 * average && end < 4 * average + 8,
                 qPrintable(QString("the line ends %1 pixels in").arg(end)));
        v.press("Ctrl+A");
        QCOMPARE(v.copied(), QString::fromUtf8(stacked + "x" + stacked + "y"));
    }

    // Another program, here xclip, pastes the selection of a large text: it gets the text's own bytes,
    // handed over from those the view holds, and the window makes no copy of them for it.
    void anotherProgramPastesALargeSelection() {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no selection to paste; the suite's X11 entry runs this");
        const QByteArray text = QByteArray("Gr\xC3\xB6\xC3\x9F"
                                           "e 42 \xD0\xA0\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80\n")
                                    .repeated(3'000'000);
        Viewer v(text);
        v.press("Ctrl+A");
        QTemporaryDir folder;
        const QString pasted = folder.filePath("pasted.txt");
        QProcess paste;
        paste.setStandardOutputFile(pasted);
        const qint64 before = residentBytes();
        qint64 peak = before;
        paste.start("xclip", {"-o", "-selection", "primary", "-target", "UTF8_STRING"});
        QVERIFY2(paste.waitForStarted(), "xclip is missing; scripts/install-deps.sh test installs it");
        QVERIFY(QTest::qWaitFor(
            [&] {
                peak = std::max(peak, residentBytes());
                return paste.state() == QProcess::NotRunning;
            },
            120'000));
        QCOMPARE(paste.exitCode(), 0);
#if !defined(__SANITIZE_ADDRESS__)
        QVERIFY2(peak - before < text.size() / 4,
                 qPrintable(QString("%1 MiB more resident while pasted").arg((peak - before) >> 20)));
#endif
        QVERIFY(bytesOf(pasted) == text);
    }

    // A piece may start a few bytes early, to keep a character with the marks and joiners after it; the
    // caret must still step past that start.
    void theCaretStepsPastAPieceThatStartsEarly() {
        // The a is byte 4091, the joiner 4092 to 4094, the b 4095 and its accent 4096 to 4097. The
        // boundary at 4096 falls between b and its accent, so the piece has to start before it.
        Viewer v(QByteArray(pieceBytes - 5, 'x') +
                 "a\xE2\x80\x8D"
                 "b\xCC\x81" +
                 QByteArray(5000, 'y'));
        // 4095 units stand before the first y, so 4116 steps end at least 21 characters into the
        // y's, and further if the joined characters take fewer steps. A caret stuck at the
        // boundary would leave other letters in the rest of the line.
        v.press("Right", pieceBytes + 20);
        v.press("Shift+End");
        const QString rest = v.copied();
        QVERIFY2(rest.size() < 5000 && rest == QString(rest.size(), u'y'), qPrintable(rest.first(8)));
    }

    void aLineOfAManyLineTextReadsRight_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("copied");
        QTest::newRow("first") << "Down" << 0 << "line 0";
        QTest::newRow("last of the first index block") << "Down" << 63 << "line 63";
        QTest::newRow("first of the second index block") << "Down" << 64 << "line 64";
        QTest::newRow("first of a later block, coming back up") << "Up" << 871 << "line 128";
        QTest::newRow("last") << "Up" << 0 << "line 999";
        QTest::newRow("an empty last line") << "Down" << 1000 << "";
    }

    void aLineOfAManyLineTextReadsRight() {
        QFETCH(QString, keys);
        QFETCH(int, times);
        QFETCH(QString, copied);
        Viewer v(mixedLines(1000) + "\n");
        QCOMPARE(v.view->lineCount(), 1001);
        v.press(keys == "Up" ? "Ctrl+End, Up" : "Ctrl+Home");
        v.press(keys, times);
        v.press("Home, Shift+End");
        QCOMPARE(v.copied(), copied.isEmpty() ? nothingCopied : copied);
    }

    void aScreenReaderReadsItems_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // In UTF-16 units with "\n" line ends: the grinning face is 6 and 7, the line end 12.
        const QByteArray words = "Gr\xC3\xB6\xC3\x9F"
                                 "e " +
                                 grinning + " und\r\nzwei W\xC3\xB6rter";
        const QString face = QString::fromUtf8(grinning);
        const int character = QAccessible::CharBoundary;
        const int word = QAccessible::WordBoundary;
        const int line = QAccessible::LineBoundary;
        // Offset 7 is the second half of the pair; the answer has to start at 6 and cover both
        // halves.
        QTest::newRow("a character of two units") << words << "at" << 7 << character << face << 6 << 8;
        QTest::newRow("the character before one of two units")
            << words << "before" << 8 << character << face << 6 << 8;
        // The word stops at 12, in front of the line end, even though that is two bytes in the
        // source text.
        QTest::newRow("a word before CR LF") << words << "at" << 10 << word << "und" << 9 << 12;
        QTest::newRow("the line end is an item of its own") << words << "at" << 12 << character << "\n"
                                                            << 12 << 13;
        QTest::newRow("a word after CR LF") << words << "at" << 13 << word << "zwei" << 13 << 17;
        QTest::newRow("a line takes its line end along") << words << "at" << 0 << line
                                                         << QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                                              "e ") +
                                                                face + " und\n"
                                                         << 0 << 13;
        // The last line has no line end to take along, so it stops at 24, the length of the text.
        QTest::newRow("the line after")
            << words << "after" << 3 << line << QString::fromUtf8("zwei W\xC3\xB6rter") << 13 << 24;
        QTest::newRow("the line before") << words << "before" << 20 << line
                                         << QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                              "e ") +
                                                face + " und\n"
                                         << 0 << 13;
        // Lines 0 to 9 take 7 units each, lines 10 to 99 8, the rest 9.
        const QByteArray lines = numberedLines(130).toUtf8();
        QTest::newRow("the last line of an index block") << lines << "at" << 501 << line << "line 63\n"
                                                         << 494 << 502;
        QTest::newRow("the first line of an index block") << lines << "at" << 502 << line << "line 64\n"
                                                          << 502 << 510;
        QTest::newRow("the last line, at the very end")
            << lines << "at" << 1059 << line << "line 129" << 1051 << 1059;
        QTest::newRow("beyond the end") << lines << "at" << 1060 << line << "" << -1 << -1;
    }

    void aScreenReaderReadsItems() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ask);
        QFETCH(int, offset);
        QFETCH(int, boundary);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        Viewer v(bytes);
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(v.view)->textInterface();
        QVERIFY(reader);
        QCOMPARE(reader->characterCount(), v.box.Text().size());
        const auto kind = QAccessible::TextBoundaryType(boundary);
        int from = 0;
        int to = 0;
        const QString read = ask == "at"       ? reader->textAtOffset(offset, kind, &from, &to)
                             : ask == "before" ? reader->textBeforeOffset(offset, kind, &from, &to)
                                               : reader->textAfterOffset(offset, kind, &from, &to);
        QCOMPARE(read, text);
        QCOMPARE(from, start);
        QCOMPARE(to, end);
        if (start >= 0)
            QCOMPARE(reader->text(start, end), text);
    }

    // A screen reader gets at most 1 MiB of text for one question, so that no answer is more than the
    // accessibility bus carries; what it gets is the text at the offsets it is told.
    void aScreenReaderGetsABoundedPartOfAHugeText_data() {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("offset");
        QTest::newRow("the whole text") << "text" << 0;
        QTest::newRow("a line of 3 MB, in its middle") << "line" << 1'500'000;
        // "short" and its line end take 6 units, so the x's fill 6 to 3000005 and this offset is
        // the first half of the emoji, the line's last character.
        QTest::newRow("a line of 3 MB, at its end") << "line" << 3'000'006;
        QTest::newRow("no boundary") << "none" << 2'000'000;
    }

    void aScreenReaderGetsABoundedPartOfAHugeText() {
        QFETCH(QString, ask);
        QFETCH(int, offset);
        Viewer v("short\r\n" + QByteArray(3'000'000, 'x') + grinning + "\r\nlast");
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(v.view)->textInterface();
        const QString plain = v.box.Text();
        QCOMPARE(reader->characterCount(), plain.size());
        int from = 0;
        int to = reader->characterCount();
        const QString read = ask == "text" ? reader->text(from, to)
                             : ask == "line"
                                 ? reader->textAtOffset(offset, QAccessible::LineBoundary, &from, &to)
                                 : reader->textAtOffset(offset, QAccessible::NoBoundary, &from, &to);
        QVERIFY2(!read.isEmpty() && read.size() <= (1 << 19), qPrintable(QString::number(read.size())));
        // Asked for a stretch, it gets the stretch's start; asked for an item, the offsets of what it gets.
        if (ask == "text")
            to = from + int(read.size());
        QVERIFY(from <= offset && offset <= to);
        QCOMPARE(read, plain.sliced(from, to - from));
    }

    // Whatever offsets or points a screen reader sends, the answer is the text between the offsets it is
    // told, at most 1 MiB of it; an offset or a point before the text means its start, one after it its end.
    // A start of -1 stands for no item and -2 for an empty text.
    // A point beyond a corner of the text means its start or its end wherever the view stands, also with
    // more lines between the view and that end than an int's pixels reach.
    void aPointBeyondTheTextsCornerIsItsEnd_data() {
        QTest::addColumn<bool>("atTheEnd");
        QTest::addColumn<bool>("beforeTheText");
        QTest::newRow("above and left of the text, the view at its end") << true << true;
        QTest::newRow("below and right of the text, the view at its start") << false << false;
    }

    void aPointBeyondTheTextsCornerIsItsEnd() {
        QFETCH(bool, atTheEnd);
        QFETCH(bool, beforeTheText);
        Viewer v(QByteArray(3'000'000, '\n'));
        if (atTheEnd)
            v.press("Ctrl+End");
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(v.view)->textInterface();
        const int corner = beforeTheText ? INT_MIN : INT_MAX;
        QCOMPARE(reader->offsetAtPoint(QPoint(corner, corner)), beforeTheText ? 0 : reader->characterCount());
    }

    void aScreenReaderGetsBoundedAnswersToAnyArguments_data() {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("start");
        constexpr int least = INT_MIN;
        constexpr int most = INT_MAX;
        QTest::newRow("text from -1 to the int's end") << "text" << -1 << most << 0;
        QTest::newRow("text from the int's start to its end") << "text" << least << most << 0;
        QTest::newRow("text backwards") << "text" << most << least << -2;
        QTest::newRow("text from -1 to -1") << "text" << -1 << -1 << -2;
        QTest::newRow("text from past the end") << "text" << most - 1 << most << -2;
        QTest::newRow("the line at the int's end") << "line" << most << 0 << -1;
        QTest::newRow("the line at the int's start") << "line" << least << 0 << -1;
        QTest::newRow("the word at the int's end") << "word" << most << 0 << -1;
        QTest::newRow("the word after the int's start") << "word after" << least << 0 << -1;
        QTest::newRow("the character before the int's start") << "character before" << least << 0 << -1;
        QTest::newRow("no boundary at the int's end") << "none" << most << 0 << 3'000'013 - (1 << 19);
        QTest::newRow("the point at the int's start") << "point" << least << least << 0;
        QTest::newRow("the point above and left") << "point" << -5 << -5 << 0;
        QTest::newRow("the point at the int's end") << "point" << most << most << 3'000'013;
        QTest::newRow("the box of the character at the int's end") << "box" << most << 0 << -1;
        QTest::newRow("the caret put at the int's start") << "caret" << least << 0 << 0;
        QTest::newRow("the selection from the int's start to its end") << "select" << least << most << 0;
    }

    void aScreenReaderGetsBoundedAnswersToAnyArguments() {
        QFETCH(QString, ask);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, start);
        Viewer v("short\r\n" + QByteArray(3'000'000, 'x') + grinning + "\r\nlast");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(v.view);
        QAccessibleTextInterface* reader = accessible->textInterface();
        const QString plain = v.box.Text();
        QCOMPARE(reader->characterCount(), plain.size());
        int from = first;
        int to = second;
        QString read;
        if (ask == "text") {
            read = reader->text(first, second);
            from = start;
        } else if (ask == "line") {
            read = reader->textAtOffset(first, QAccessible::LineBoundary, &from, &to);
        } else if (ask == "word") {
            read = reader->textAtOffset(first, QAccessible::WordBoundary, &from, &to);
        } else if (ask == "word after") {
            read = reader->textAfterOffset(first, QAccessible::WordBoundary, &from, &to);
        } else if (ask == "character before") {
            read = reader->textBeforeOffset(first, QAccessible::CharBoundary, &from, &to);
        } else if (ask == "none") {
            read = reader->textAtOffset(first, QAccessible::NoBoundary, &from, &to);
        } else if (ask == "point") {
            QCOMPARE(reader->offsetAtPoint(QPoint(first, second)), start);
            return;
        } else if (ask == "box") {
            QVERIFY(!reader->characterRect(first).isEmpty());
            return;
        } else if (ask == "caret") {
            reader->setCursorPosition(first);
            QCOMPARE(reader->cursorPosition(), start);
            return;
        } else {
            reader->setSelection(0, first, second);
            reader->selection(0, &from, &to);
            QCOMPARE(from, start);
            QCOMPARE(to, plain.size());
            read = reader->text(from, to);
        }
        QVERIFY2(read.size() <= (1 << 19), qPrintable(QString::number(read.size())));
        // An item asked for beyond the text is none, with offsets of -1.
        if (start < 0) {
            QVERIFY(read.isEmpty());
            if (start == -1)
                QCOMPARE(std::pair(from, to), std::pair(-1, -1));
            return;
        }
        QCOMPARE(from, start);
        if (ask == "text" || ask == "select")
            to = from + int(read.size());
        QVERIFY2(from >= 0 && to >= from && to <= plain.size(),
                 qPrintable(QString("%1 %2").arg(from).arg(to)));
        QCOMPARE(read, plain.sliced(from, to - from));
    }

    // Stepping through a line character by character moves the caret in the line's reading order, as far
    // on the screen as the line laid out whole moves it, however long the line is.
    void aLineReadsInItsOwnDirection_data() {
        QTest::addColumn<QString>("line");
        const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C"
                                                 "\xD7\x9D \xD7\x95\xD7\x9E\xD7\x94 \xD7\x94\xD7\x99\xD7\x95"
                                                 "\xD7\x9D \xD7\x9E\xD7\x99\xD7\x93\xD7\x94 ");
        const QString arabic = QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7"
                                                 "\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 \xD9\x83\xD9\x8A"
                                                 "\xD9\x81 \xD8\xAD\xD8\xA7\xD9\x84\xD9\x83 ");
        // Repeats the words until they pass the byte count: "size EU 42 " has 11 bytes, and 4700 /
        // 11 + 1 = 428 repeats give 4708. Rows of 4700 are thus above pieceBytes and the row of
        // 2700 below it.
        const auto ofBytes = [](const QString& words, int bytes) {
            return words.repeated(bytes / int(words.toUtf8().size()) + 1);
        };
        QTest::newRow("a Hebrew line of 4700 bytes, laid out in pieces") << ofBytes(hebrew, 4700);
        QTest::newRow("an Arabic line of 4700 bytes, laid out in pieces") << ofBytes(arabic, 4700);
        QTest::newRow("a Hebrew line of 2700 bytes, laid out whole") << ofBytes(hebrew, 2700);
        QTest::newRow("Latin inside a Hebrew line of 4700 bytes") << ofBytes(hebrew + "size EU 42 ", 4700);
        // The first letter decides the direction of the line, here left to right, and a piece that
        // happens to start with Hebrew must still follow the line.
        QTest::newRow("Hebrew inside a Latin line of 4700 bytes") << ofBytes("size EU 42 " + hebrew, 4700);
        QTest::newRow("a Latin line of 4700 bytes") << ofBytes("size EU 42 ", 4700);
    }

    void aLineReadsInItsOwnDirection() {
        QFETCH(QString, line);
        Viewer v(line);
        // The reference: the same text in the same font, laid out as one line by Qt, against which
        // each step of the view is measured.
        QTextLayout whole(line, v.view->font());
        whole.beginLayout();
        const QTextLine laidOut = whole.createLine();
        whole.endLayout();
        QScrollBar* bar = v.view->horizontalScrollBar();
        v.press("Home");
        for (int unit = 0; unit < line.size();) {
            // Steps over whole characters with their marks, as one press of Right does, so that
            // both stay at the same place.
            const int next = whole.nextCursorPosition(unit);
            // Negative where the text runs from right to left, so the sign carries the direction.
            const qreal expected = laidOut.cursorToX(next) - laidOut.cursorToX(unit);
            const int x = v.view->cursorRect().x();
            const int scrolled = bar->value();
            v.press("Right");
            const QString where = QString("from unit %1 of %2").arg(unit).arg(line.size());
            // Caret positions can be compared only while the view stands still, within 2 pixels
            // for rounding. If the step scrolled, only the direction of the scroll is checked.
            if (bar->value() == scrolled)
                QVERIFY2(qAbs(v.view->cursorRect().x() - x - expected) <= 2, qPrintable(where));
            else
                QVERIFY2((bar->value() > scrolled) == (expected > 0), qPrintable(where));
            unit = next;
        }
    }

    void theEndOfAHugeLineCanBeReached_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("a 20 MB line") << 0;
        // At 200 pixels a character the line is wider than an int can count.
        QTest::newRow("a 20 MB line wider than 2^31 pixels") << 200;
    }

    void theEndOfAHugeLineCanBeReached() {
        QFETCH(int, pixelSize);
        Viewer v("short\r\n" + QByteArray(20'000'000, 'x') + "END");
        // Size 0 keeps the viewer's own font.
        if (pixelSize > 0) {
            QFont font = v.view->font();
            font.setPixelSize(pixelSize);
            v.view->setFont(font);
            // Confirms that the font found really makes the line wider than 2^31, about 2.147e9,
            // pixels; with a narrower one the row would test nothing new.
            QVERIFY(QFontMetricsF(font).averageCharWidth() * 20'000'000 > 2.2e9);
        }
        QScrollBar* bar = v.view->horizontalScrollBar();
        v.press("Ctrl+End");
        QVERIFY(bar->value() >= bar->maximum() - 1);
        QVERIFY(v.caretOnScreen());
        // The line's last characters are drawn just left of the caret.
        const QRect caret = v.view->cursorRect();
        const QImage shot = v.view->viewport()->grab().toImage();
        const int width = int(QFontMetricsF(v.view->font()).horizontalAdvance("END"));
        bool drawn = false;
        // Stays inside the picture on the left and stops short of the caret on the right, as the
        // caret's own dark pixels would otherwise pass for text.
        for (int x = std::max(0, caret.left() - width); x < caret.left() - 1; ++x) {
            for (int y = caret.top(); y < caret.bottom(); ++y)
                drawn = drawn || shot.pixelColor(x, y).lightness() < 128;
        }
        QVERIFY(drawn);
        v.press("Shift+Left, Shift+Left, Shift+Left");
        QCOMPARE(v.copied(), QString("END"));
        v.press("Home");
        QCOMPARE(bar->value(), 0);
        QVERIFY(v.caretOnScreen());
        v.press("End, Ctrl+Home, Down, End");
        QVERIFY(v.caretOnScreen());
        // Dragged to its end, the bar shows the line's last characters: a click on the screen's left
        // edge puts the caret among them.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        // The caret is on the long line, so its height aims the click at that line.
        const QPoint left(1, v.view->cursorRect().center().y());
        QTest::mouseClick(v.view->viewport(), Qt::LeftButton, {}, left);
        v.press("Shift+End");
        const QString shown = v.copied();
        // From the left edge to the line's end there may be only about a screenful, so fewer than
        // 1000 of the 20 million characters.
        QVERIFY2(shown.endsWith("END") && shown.size() < 1000, qPrintable(QString::number(shown.size())));
        v.press("Ctrl+A");
        // The five letters of "short", one line end, the x's and "END".
        QCOMPARE(v.copied().size(), 5 + 1 + 20'000'000 + 3);
    }

    void runningOutOfMemoryWhileIndexingLeavesTheViewEmpty() {
        Viewer v(threeLines);
        const QByteArray many = QByteArray("x\n").repeated(64 * 10000);
        failingFrom = 64 * 1024;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, v.view->setUtf8(many));
        failingFrom = 0;
        QCOMPARE(v.view->lineCount(), 1);
        QCOMPARE(v.box.Text(), QString());
        QCOMPARE(v.view->verticalScrollBar()->maximum(), 0);
        v.press("Ctrl+End, Ctrl+A");
        QCOMPARE(v.copied(), nothingCopied);
        v.view->setUtf8(many);
        QCOMPARE(v.view->lineCount(), 64 * 10000 + 1);
    }

    void tabsStopEveryEightAverageCharacters_data() {
        QTest::addColumn<QString>("font");
        QTest::newRow("the open command's font") << "Lucida Console";
        QTest::newRow("the information command's font") << "Microsoft Sans Serif";
    }

    void tabsStopEveryEightAverageCharacters() {
        QFETCH(QString, font);
        Viewer v(QString("\tx\r\nab\tx\r\n\t\tx"));
        // Changes the font after the text is set, so the tab stops have to follow the new font.
        v.box.setFont(Font(font, 8.25));
        const qreal stop = QFontMetricsF(v.view->font()).averageCharWidth() * 8;
        const int start = v.pointAt(0, 0).x();
        // The caret stands on whole pixels.
        QVERIFY(qAbs(v.pointAt(0, 1).x() - start - stop) <= 1);
        // "ab" is narrower than eight average characters, so its tab ends at the same stop as the
        // tab that starts the first line. Two tabs in a row, below, reach the second stop.
        QVERIFY(qAbs(v.pointAt(1, 3).x() - start - stop) <= 1);
        QVERIFY(qAbs(v.pointAt(2, 2).x() - start - 2 * stop) <= 1);
    }

    void theBackColourHolds_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void theBackColourHolds() {
        QFETCH(bool, enabled);
        Viewer v(QString("text"));
        v.box.setEnabled(enabled);
        const QImage shot = v.view->viewport()->grab().toImage();
        // A spot near the lower right corner, away from the word at the upper left, shows the
        // background alone. Qt's palette keeps separate colours for disabled widgets, so the
        // disabled row needs its own check.
        QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), Color::WhiteSmoke);
        QCOMPARE(v.box.BackColor(), Color::WhiteSmoke);
    }
};

// Supplies a main with a QApplication for the widgets; the moc code has to follow the class, which
// is declared in this .cpp.
QTEST_MAIN(LineViewTest)
#include "tst_line_view.moc"
