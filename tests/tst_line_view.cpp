#include "toolkit/Drawing.h"
#include "toolkit/LineView.h"
#include "toolkit/TextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace toolkit;

namespace {

const QString nothingCopied = "<nothing copied>";
const QString threeLines = "first line\r\nsecond\r\nthird";

// A multi-line box set up as the window sets up its viewer, shown.
struct Viewer {
    TextBox box{TextBox::Lines::Multi};
    LineView* view = dynamic_cast<LineView*>(box.widget());

    explicit Viewer(const QString& text) {
        box.setFont(Font("Lucida Console", 8.25));
        box.setSize(351, 359);
        box.setBackColor(Color::WhiteSmoke);
        box.setReadOnly(true);
        box.setScrollBars(ScrollBars::Both);
        box.setWordWrap(false);
        box.setText(text);
        box.widget()->show();
        QGuiApplication::clipboard()->setText(nothingCopied);
    }

    void press(const QString& keys, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keySequence(view, QKeySequence(keys));
    }

    QString copied() {
        QTest::keySequence(view, QKeySequence::Copy);
        return QGuiApplication::clipboard()->text();
    }

    // Where the caret stands once the keys have moved it to the place, in the viewport.
    QPoint pointAt(int line, int column) {
        press("Ctrl+Home");
        press("Down", line);
        press("Right", column);
        return view->cursorRect().center();
    }

    bool caretOnScreen() const { return view->viewport()->rect().contains(view->cursorRect()); }
};

QString numberedLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString("line %1").arg(i);
    return lines.join("\r\n");
}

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
            << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c"
            << "a\nb\nc" << 3;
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
        QCOMPARE(v.copied(), plain.isEmpty() ? nothingCopied : plain);
    }

    void keysMoveAndSelect_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("copied");
        QTest::newRow("Shift+End selects to the line's end") << "Shift+End"
                                                             << "first line";
        QTest::newRow("Shift+Down takes the line end along") << "Shift+Down"
                                                             << "first line\n";
        QTest::newRow("Shift+Right selects characters") << "Shift+Right, Shift+Right, Shift+Right"
                                                        << "fir";
        QTest::newRow("Down keeps the column as far as the line reaches") << "End, Down, Shift+Home"
                                                                          << "second";
        QTest::newRow("Shift+Ctrl+Home selects back to the start") << "Ctrl+End, Shift+Ctrl+Home"
                                                                   << "first line\nsecond\nthird";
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
        const QPoint start = v.pointAt(from.y(), from.x());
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
        if (times == 0)
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        v.press(keys, times);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // The last line is on the screen already, so going to it scrolls no further.
        v.press("Ctrl+End");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(v.caretOnScreen());
        v.press("Shift+Home");
        QCOMPARE(v.copied(), QString("line 999"));
    }

    void aLongLineReachesTheHorizontalScrollBar_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("2000 characters") << QString(2000, u'x');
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
        QVERIFY(bar->value() > 0);
        QVERIFY(v.caretOnScreen());
        v.press("Shift+Home");
        QCOMPARE(v.copied(), line);
        QCOMPARE(bar->value(), 0);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        v.press("End");
        QVERIFY(v.caretOnScreen());
    }

    void clearForgetsTextSelectionAndPlace() {
        Viewer v(numberedLines(1000) + "\r\n" + QString(2000, u'x'));
        v.press("Ctrl+End, Shift+Ctrl+Home, Ctrl+End");
        v.box.Clear();
        QCOMPARE(v.box.Text(), QString(""));
        QCOMPARE(v.view->lineCount(), 1);
        QCOMPARE(v.view->verticalScrollBar()->maximum(), 0);
        QCOMPARE(v.view->horizontalScrollBar()->maximum(), 0);
        v.press("Ctrl+A");
        QCOMPARE(v.copied(), nothingCopied);
        v.box.setText("again");
        v.press("Ctrl+A");
        QCOMPARE(v.copied(), QString("again"));
    }

    void theBackColourHolds_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void theBackColourHolds() {
        QFETCH(bool, enabled);
        Viewer v("text");
        v.box.setEnabled(enabled);
        const QImage shot = v.view->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), Color::WhiteSmoke);
        QCOMPARE(v.box.BackColor(), Color::WhiteSmoke);
    }
};

QTEST_MAIN(LineViewTest)
#include "tst_line_view.moc"
