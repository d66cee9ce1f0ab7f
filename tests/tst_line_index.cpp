#include "toolkit/viewer/LineIndex.h"
#include "toolkit/viewer/LineLayout.h"

#include <QTest>

#include <climits>

using namespace toolkit;

namespace {

const QByteArray grinning = "\xF0\x9F\x98\x80";
const QByteArray acute = "\xCC\x81";
// The index keeps a long line's UTF-16 units for each piece of this many bytes.
constexpr qsizetype chunk = 1 << 16;

// The text as a screen reader counts it: UTF-16, every line end one "\n".
QStringList plainLines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    text.replace("\r\n", "\n")
        .replace(u'\r', u'\n')
        .replace(QChar(0x2028), u'\n')
        .replace(QChar(0x2029), u'\n');
    return text.split(u'\n');
}

// Places in a line worth asking about: its ends and the bytes around each 64 KiB of it, where they start
// a character.
QList<qsizetype> columnsOf(const LineIndex& index, qsizetype line) {
    const qsizetype length = index.lineLength(line);
    QList<qsizetype> columns {0, length};
    for (qsizetype at = chunk; at <= length + 4; at += chunk) {
        for (qsizetype near = at - 4; near <= at + 4; ++near) {
            if (near > 0 && near < length && (uchar(index.lineData(line)[near]) & 0xC0) != 0x80)
                columns << near;
        }
    }
    return columns;
}

} // namespace

// The viewer's line index, and its layout's vertical bar, without a widget.
class LineIndexTest : public QObject {
    Q_OBJECT

private slots:
    // Counted when asked, counted whole by the scanner, or counted by the scanner as the text arrives in
    // parts, as the reading thread counts it with a screen reader connected: the same counts.
    void placesCountAsAScreenReaderCountsThem_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("counted");
        const QByteArray x(chunk, 'x');
        const QList<std::pair<const char*, QByteArray>> texts = {
            {"empty", QByteArray()},
            {"a byte-order mark is no character", QByteArray("\xEF\xBB\xBF"
                                                             "a\r\nb")},
            {"every kind of line end", QByteArray("a\r\nb\nc\rd\xE2\x80\xA8"
                                                  "e\xE2\x80\xA9"
                                                  "f\r\r\n\n")},
            {"CR LF ending the 64th line", QByteArray("a\r\n").repeated(63) + "b\r\nc"},
            {"CR ending the 64th line, LF starting the 65th", QByteArray("a\n").repeated(63) + "b\r\nc\n"},
            {"surrogate pairs in many blocks", (grinning + "\r\n").repeated(300)},
            {"a surrogate pair across a 64 KiB boundary of a long line",
             "short\r\n" + x.first(chunk - 2) + grinning + x + "\r\nend"},
            {"a combining mark at a 64 KiB boundary", x.first(chunk - 1) + "e" + acute + x},
            {"invalid bytes across a 64 KiB boundary",
             x.first(chunk - 1) + "\xF0\x9F" + x + "\xC3(\xE2\x82y\x80\xFF"},
            {"CR LF across a 64 KiB boundary", x.first(chunk - 1) + "\r\n" + x},
            {"long lines in one block and short ones after",
             (QByteArray("\xD0\x96").repeated(40000) + "\r\n").repeated(5) +
                 QByteArray("ab\n").repeated(200)},
        };
        const char* const ways[] = {"counted when asked", "counted whole", "counted as it arrives"};
        for (const auto& [name, bytes] : texts) {
            for (int way = 0; way < 3; ++way)
                QTest::addRow("%s, %s", name, ways[way]) << bytes << way;
        }
    }

    void placesCountAsAScreenReaderCountsThem() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, counted);
        LineIndex index(bytes, counted == 1);
        if (counted == 2) {
            // In parts of an odd size, which cut line ends, characters and chunks anywhere.
            index = LineIndex::arriving(bytes);
            LineIndex::Scanner scanner(true);
            for (qsizetype available = 0; available < bytes.size(); available += 7'919)
                index.add(scanner.scan(bytes.constData(), available, false));
            index.add(scanner.scan(bytes.constData(), bytes.size(), true));
        }
        const QStringList lines = plainLines(bytes);
        QCOMPARE(index.lineCount(), lines.size());
        // Asked in an order that mixes blocks, so that nothing kept from one question answers the next.
        for (qsizetype line = index.lineCount() - 1; line >= 0; --line) {
            const qsizetype expectedStart = lines.mid(0, line).join(u'\n').size() + (line > 0 ? 1 : 0);
            QCOMPARE(index.plainStart(line), expectedStart);
            QCOMPARE(index.plainLineLength(line), lines[line].size());
            for (const qsizetype column : columnsOf(index, line)) {
                const TextPosition place {line, column};
                const qsizetype units = QString::fromUtf8(index.lineData(line), column).size();
                QCOMPARE(index.plainOffset(place), expectedStart + units);
                QCOMPARE(index.plainPosition(expectedStart + units), place);
            }
        }
        QCOMPARE(index.plainLength(), lines.join(u'\n').size());
        QCOMPARE(index.text(TextPosition(), index.end()), lines.join(u'\n'));
        QCOMPARE(index.plainPosition(index.plainLength() + 5), index.end());
    }

    // The vertical bar of a text of any number of lines: its range fits an int, its ends are the first
    // and the last top line, and every top line maps to a bar position near it and back.
    void theLastLineOfAnyTextHasAPlaceOnTheBar_data() {
        QTest::addColumn<qsizetype>("lastTop");
        QTest::newRow("none") << qsizetype(0);
        QTest::newRow("a screen more than a screen") << qsizetype(40);
        QTest::newRow("as many as an int holds") << qsizetype(INT_MAX);
        QTest::newRow("one more than an int holds") << qsizetype(INT_MAX) + 1;
        QTest::newRow("2.2 billion line ends") << qsizetype(2'200'000'000);
        QTest::newRow("a trillion") << qsizetype(1'000'000'000'000);
    }

    void theLastLineOfAnyTextHasAPlaceOnTheBar() {
        QFETCH(qsizetype, lastTop);
        const int maximum = LineLayout::barMaximum(lastTop);
        QVERIFY(maximum >= 0);
        QCOMPARE(LineLayout::barValue(lastTop, lastTop), maximum);
        QCOMPARE(LineLayout::topAt(maximum, lastTop), lastTop);
        QCOMPARE(LineLayout::topAt(0, lastTop), 0);
        const qsizetype linesPerStep = maximum > 0 ? (lastTop + maximum - 1) / maximum : 1;
        qsizetype before = -1;
        for (int value : {0, 1, 2, maximum / 3, maximum / 2, maximum - 1, maximum}) {
            value = std::clamp(value, 0, maximum);
            const qsizetype top = LineLayout::topAt(value, lastTop);
            QVERIFY(top >= before);
            before = top;
            QVERIFY(qAbs(LineLayout::topAt(LineLayout::barValue(top, lastTop), lastTop) - top) <=
                    linesPerStep);
        }
    }
};

QTEST_MAIN(LineIndexTest)
#include "tst_line_index.moc"
