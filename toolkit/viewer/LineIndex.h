#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <climits>
#include <compare>
#include <vector>

namespace toolkit {

// Qt's scroll bars, rectangles and accessibility interface count in int.
inline int clampToInt(qsizetype value) { return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX)); }

// A place between two characters: the line and the byte offset within it.
struct TextPosition {
    qsizetype line = 0;
    qsizetype column = 0;
    auto operator<=>(const TextPosition&) const = default;
};

// A text's UTF-8 bytes as they were read, with an index of every 64th line start, so that the memory a
// text takes follows its size. CR LF, LF, CR and the Unicode line and paragraph separators each end a
// line. Besides bytes, places are counted as assistive technology counts them: in UTF-16 units with "\n"
// line ends ("plain" offsets). Those counts are made only when asked for, and kept per block of lines and
// per 64 KiB of a long line, so that no question counts more than a block's short lines again.
class LineIndex {
public:
    // Where a line's characters start and end, and where the next line starts, as offsets into the bytes.
    struct Span {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype next = 0;
    };

    // A line at least this long keeps its end in the index, so that looking up its neighbours never scans
    // it.
    struct LongSpan {
        qsizetype line = 0;
        Span span;
        // Counted by a counting scanner: the UTF-16 units before each 64 KiB of the line, and the total.
        std::vector<qsizetype> chunkUnits;
    };

    // What indexing found in a text's first bytes since it was last asked, up to the place it got to.
    struct Found {
        qsizetype textStart = 0;
        // The bytes indexed; the last line runs up to here, unless the text is complete.
        qsizetype scanned = 0;
        qsizetype lines = 1;
        qsizetype lastStart = 0;
        std::vector<qsizetype> blockStarts;
        std::vector<LongSpan> longLines;
        qsizetype longest = 0;
        bool complete = false;
        // Counted by a counting scanner: the plain start of each block begun since, and once complete,
        // the text's plain length.
        bool counted = false;
        std::vector<qsizetype> plainBlockStarts;
        qsizetype plainLength = -1;
    };

    // Indexes a text as its bytes arrive, so that the view can show the lines before the last byte is in.
    class Scanner {
    public:
        // A counting scanner also counts what a screen reader asks for, so that no question after the
        // text is in has to count all of it.
        explicit Scanner(bool counted = false) : counted_(counted) {}
        // What the first available bytes of text hold past what was found before. Short of complete, it
        // stops a few bytes before available, where no line end or character can be cut in two.
        Found scan(const char* text, qsizetype available, bool complete);

    private:
        bool counted_ = false;
        // The UTF-16 units from the text's start up to countedTo, and the CR LF line ends before it.
        qsizetype units_ = 0;
        qsizetype countedTo_ = 0;
        qsizetype pairs_ = 0;
        bool started_ = false;
        qsizetype textStart_ = 0;
        qsizetype at_ = 0;
        qsizetype start_ = 0;
        qsizetype line_ = 0;
        qsizetype longest_ = 0;
        qsizetype longestLength_ = 0;
    };

    LineIndex() = default;
    // A leading byte-order mark is skipped. Running out of memory throws before anything is kept.
    explicit LineIndex(QByteArray bytes, bool counted = false);
    // A text that arrives: room has space for all of its bytes, and add takes in what a Scanner found in
    // them so far. Lines that were whole before stay as they were; the last one grows.
    static LineIndex arriving(QByteArray room);
    void add(Found found);
    // The bytes indexed so far: all of them once complete.
    qsizetype size() const { return size_; }
    bool complete() const { return complete_; }

    const QByteArray& bytes() const { return bytes_; }
    qsizetype lineCount() const { return count_; }
    Span span(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const;
    const char* lineData(qsizetype line) const { return bytes_.constData() + span(line).start; }
    qsizetype longestLine() const { return longest_; }
    TextPosition endOf(qsizetype line) const { return TextPosition {line, lineLength(line)}; }
    TextPosition end() const { return endOf(count_ - 1); }
    qsizetype byteOffset(TextPosition position) const { return span(position.line).start + position.column; }
    // The text between two places with every line end read as "\n".
    QString text(TextPosition from, TextPosition to) const;
    static QString plainText(const QByteArray& bytes, qsizetype start, qsizetype end);

    qsizetype plainOffset(TextPosition position) const {
        return plainStart(position.line) + unitsBefore(position.line, position.column);
    }
    qsizetype plainStart(qsizetype line) const;
    qsizetype plainLineLength(qsizetype line) const { return unitsBefore(line, lineLength(line)); }
    qsizetype plainLength() const;
    // The place at a plain offset, clamped to the text; never inside a character.
    TextPosition plainPosition(qsizetype offset) const;

private:
    struct LongLine {
        qsizetype line = 0;
        Span span;
        // The units before each 64 KiB of the line, counted as far as asked; the total once complete.
        mutable std::vector<qsizetype> chunkUnits;
    };

    const LongLine* longLine(qsizetype line) const;
    qsizetype blockStart(qsizetype block) const;
    qsizetype chunkStart(const LongLine& line, qsizetype chunk) const;
    // Counts the long line's chunks up to and with the one that holds column, or all of them.
    void countChunks(const LongLine& line, qsizetype upTo) const;
    qsizetype unitsBefore(qsizetype line, qsizetype column) const;
    // The plain starts of the lines of a block and of the line after it.
    const std::vector<qsizetype>& plainLineStarts(qsizetype block) const;

    QByteArray bytes_;
    qsizetype size_ = 0;
    bool complete_ = true;
    qsizetype textStart_ = 0;
    qsizetype count_ = 1;
    // Where lines 64, 128, 192 and so on start; line 0 starts at textStart_.
    std::vector<qsizetype> blockStarts_;
    // Lines so long that scanning for their end each time would cost; in line order.
    std::vector<LongLine> longLines_;
    qsizetype longest_ = 0;

    // The line looked up last, since lines are mostly asked for one after another.
    mutable qsizetype lastLine_ = -1;
    mutable Span lastSpan_;
    // The plain start of each block, built as far as asked, and those of the lines of the block asked last.
    mutable std::vector<qsizetype> plainBlockStarts_;
    mutable qsizetype plainLength_ = -1;
    mutable qsizetype plainBlock_ = -1;
    mutable std::vector<qsizetype> plainLineStarts_;
};

} // namespace toolkit
