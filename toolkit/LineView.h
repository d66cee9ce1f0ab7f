#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QBasicTimer>
#include <QCache>
#include <QHash>
#include <QPoint>
#include <QString>

#include <compare>
#include <utility>
#include <vector>

class QTextLayout;

namespace toolkit {

// A read-only view of plain text that keeps an index of where each line starts and lays out only the
// lines on screen, so that a text of any length shows as soon as it is read. Lines never wrap. CR LF, LF,
// CR and the Unicode line and paragraph separators each end a line.
class LineView : public QAbstractScrollArea {
public:
    explicit LineView(QWidget* parent = nullptr);
    ~LineView() override;

    void setPlainText(const QString& text);
    // The text as a file's UTF-8 bytes; an empty array empties the view and frees its memory. When it
    // throws, the view is left empty.
    void setUtf8(QByteArray bytes);
    // The text with every line end read as "\n".
    QString toPlainText() const;
    qsizetype lineCount() const { return qsizetype(starts_.size()); }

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

    // A place between two characters: the line and the UTF-16 offset within it.
    struct Position {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position&) const = default;
    };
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

    QStringView lineText(qsizetype line) const;
    qsizetype lineEnd(qsizetype line) const;
    qsizetype segmentCount(qsizetype line) const;
    qsizetype segmentStart(qsizetype line, qsizetype segment) const;
    qsizetype segmentEnd(qsizetype line, qsizetype segment) const;
    qsizetype segmentAt(qsizetype line, qsizetype column) const;
    QTextLayout& layout(qsizetype line, qsizetype segment) const;
    qreal segmentX(qsizetype line, qsizetype segment) const;
    qreal xAt(Position position) const;
    Position positionAt(QPoint point) const;
    qsizetype columnAt(qsizetype line, qreal x) const;
    Position moved(Position from, Motion motion) const;

    int rowsOnScreen() const;
    void fontChanged();
    void estimateWidth();
    void noteWidth(qreal width) const;
    void updateScrollBars();
    void moveCaret(Position to, bool select);
    void ensureCaretVisible();
    void showCaret();
    bool hasSelection() const { return anchor_ != caret_; }
    std::pair<Position, Position> selection() const;
    QString textBetween(Position from, Position to) const;
    void selectWordAt(Position position);
    void offerSelection() const;
    void announceCaret() const;
    // Offsets into the text with "\n" line ends, as assistive technology counts them.
    qsizetype plainStart(qsizetype line) const;
    qsizetype plainOffset(Position position) const { return plainStart(position.line) + position.column; }
    Position plainPosition(qsizetype offset) const;

    QString text_;
    std::vector<qsizetype> starts_{0};
    bool lineFeedsOnly_ = true;
    qsizetype longestLine_ = 0;
    qsizetype longestLength_ = 0;
    // Where each line starts in the "\n" form of a text with other line ends; built on first use.
    mutable std::vector<qsizetype> plainStarts_;

    Position anchor_;
    Position caret_;
    qreal preferredX_ = 0;
    bool caretShown_ = false;
    bool selecting_ = false;
    QPoint lastMouse_;
    QBasicTimer caretTimer_;
    QBasicTimer autoScrollTimer_;

    int rowHeight_ = 1;
    qreal averageCharWidth_ = 1;
    qreal estimatedWidth_ = 0;
    mutable qreal widest_ = 0;
    mutable bool widthGrew_ = false;
    mutable QCache<std::pair<qsizetype, qsizetype>, QTextLayout> layouts_;
    // Where each segment of a line longer than one segment ends, measured as far as it was needed.
    mutable QHash<qsizetype, std::vector<qreal>> segmentEnds_;
};

} // namespace toolkit
