#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QCache>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <climits>
#include <compare>
#include <utility>
#include <vector>

class QMimeData;

namespace toolkit {

// A read-only view of plain text that keeps the text's UTF-8 bytes as they were read, with an index of
// every 64th line start, and decodes and lays out only what is on screen, so that the memory a text takes
// follows its size and a text of any length shows as soon as it is read. Lines never wrap. CR LF, LF, CR
// and the Unicode line and paragraph separators each end a line.
class LineView : public QAbstractScrollArea {
public:
    explicit LineView(QWidget* parent = nullptr);
    ~LineView() override;

    // Shows UTF-8 bytes: a leading byte-order mark is skipped, bytes that are not UTF-8 show as U+FFFD.
    // If indexing runs out of memory the view is left empty and the exception goes on to the caller; an
    // empty array gives all the memory back.
    void setUtf8(QByteArray bytes);
    void setPlainText(const QString& text);
    // The text with every line end read as "\n".
    QString toPlainText() const;
    qsizetype lineCount() const { return lines_.count; }

    QString selectedText() const;
    void selectAll();
    // Puts the selection on the clipboard; without a selection the clipboard keeps what it holds.
    void copy() const;
    // The caret's place in the viewport.
    QRect cursorRect() const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class LineViewAccessible;

    // The same margin around the text as QPlainTextEdit's document margin.
    static constexpr int margin = 4;
    static int clampToInt(qsizetype value) { return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX)); }

    // A place between two characters: the line and the byte offset within it.
    struct Position {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position&) const = default;
    };
    // Where a line's characters start and end, and where the next line starts, as offsets into the bytes.
    struct Span {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype next = 0;
    };
    struct LongLine {
        qsizetype line = 0;
        Span span;
    };
    // The line index: built whole before it replaces the one shown, so a failure leaves no half of it.
    struct Lines {
        qsizetype textStart = 0;
        qsizetype count = 1;
        // Where lines 64, 128, 192 and so on start; line 0 starts at textStart.
        std::vector<qsizetype> blockStarts;
        // Lines so long that scanning for their end each time would cost; in line order.
        std::vector<LongLine> longLines;
        qsizetype longest = 0;
        qsizetype longestLength = 0;
    };
    struct Segment;
    enum class Motion {
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        NextLine,
        PreviousLine,
        NextPage,
        PreviousPage,
        StartOfLine,
        EndOfLine,
        StartOfText,
        EndOfText,
    };

    static Lines indexed(const QByteArray& bytes);
    Span span(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const;

    qsizetype segmentCount(qsizetype line) const;
    qsizetype segmentStart(qsizetype line, qsizetype segment) const;
    qsizetype segmentEnd(qsizetype line, qsizetype segment) const;
    qsizetype segmentAt(qsizetype line, qsizetype column) const;
    const Segment& layout(qsizetype line, qsizetype segment) const;
    // The horizontal place of a segment's slot in the content, and the slot's width: the width it is
    // reckoned to take. A line of one segment is measured exactly; a longer line is reckoned by its bytes,
    // and each segment is drawn over its slot, stretched or squeezed as the scroll position moves through
    // it, so that every character of it comes into view.
    qreal slotX(qsizetype line, qsizetype segment) const;
    // Unmeasured, the last slot of a long line is reckoned without laying out its piece if it is not yet.
    qreal slotWidth(qsizetype line, qsizetype segment, bool measured = true) const;
    qreal lineWidth(qsizetype line, bool measured = true) const;
    // The segment whose slot holds a place in the content.
    qsizetype slotAt(qsizetype line, qreal x) const;
    // The segment under the left edge of the text area and where it starts on the screen.
    std::pair<qsizetype, qreal> anchor(qsizetype line) const;
    // Where a place lies on the screen, from the left edge of the text area, and in the content.
    qreal screenX(Position position) const;
    qreal contentX(Position position) const;
    Position positionAt(QPoint point) const;
    // The column nearest to a place on the screen, from the left edge of the text area, or in the content.
    qsizetype columnAt(qsizetype line, qreal x) const;
    qsizetype columnAtContentX(qsizetype line, qreal x) const;
    Position moved(Position from, Motion motion) const;
    Position endOf(qsizetype line) const { return Position{line, lineLength(line)}; }

    qreal scrollX() const;
    void setScrollX(qreal x);
    int rowsOnScreen() const;
    void fontChanged();
    void noteWidth(qreal width) const;
    void updateScrollBars();
    void moveCaret(Position to, bool select);
    void ensureCaretVisible();
    void showCaret();
    bool hasSelection() const { return anchor_ != caret_; }
    std::pair<Position, Position> selection() const;
    QString textBetween(Position from, Position to) const;
    void putOnClipboard(bool asSelection) const;
    // The word, grapheme or sentence around a place, by QTextBoundaryFinder's kind.
    std::pair<Position, Position> itemAt(Position position, int kind) const;
    void selectWordAt(Position position);
    void offerSelection() const;
    void announceCaret() const;
    // Offsets into the text with "\n" line ends and UTF-16 units, as assistive technology counts them.
    qsizetype unitsIn(qsizetype line, qsizetype from, qsizetype to) const;
    qsizetype columnAfterUnits(qsizetype line, qsizetype units) const;
    qsizetype plainStart(qsizetype line) const;
    qsizetype plainOffset(Position position) const {
        return plainStart(position.line) + unitsIn(position.line, 0, position.column);
    }
    qsizetype plainLength() const;
    Position plainPosition(qsizetype offset) const;

    QByteArray bytes_;
    Lines lines_;
    // The line looked up last, since lines are mostly asked for one after another.
    mutable qsizetype lastLine_ = -1;
    mutable Span lastSpan_;
    // The "\n" form offset of each block's first line, built as far as a screen reader has asked.
    mutable std::vector<qsizetype> plainBlockStarts_;
    mutable qsizetype plainLength_ = -1;

    Position anchor_;
    Position caret_;
    // Where in the content the caret goes back to when it moves up or down.
    qreal preferredX_ = 0;
    bool caretShown_ = false;
    bool selecting_ = false;
    QPoint lastMouse_;
    QBasicTimer caretTimer_;
    QBasicTimer autoScrollTimer_;

    int rowHeight_ = 1;
    qreal averageCharWidth_ = 1;
    qreal tabStop_ = 80;
    // Content pixels per step of the horizontal scroll bar, above 1 for lines wider than its int range.
    qreal scrollScale_ = 1;
    mutable qreal widest_ = 0;
    mutable bool widthGrew_ = false;
    mutable QCache<std::pair<qsizetype, qsizetype>, Segment> layouts_;
    // The selection to paste that shares the text's bytes, while the clipboard still holds it.
    mutable QPointer<QMimeData> sharedSelection_;
};

} // namespace toolkit
