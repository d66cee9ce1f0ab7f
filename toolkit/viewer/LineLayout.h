#pragma once

#include "toolkit/viewer/LineIndex.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace toolkit {

// Where the lines of a LineIndex stand on the screen, horizontally in pieces and vertically in rows.
//
// - A line of up to 1024 bytes is one piece, laid out whole by QTextLayout and measured exactly. Laying
//   out a page of longer lines whole, in scripts that join and reorder, takes longer than a frame.
// - A longer line is cut into pieces of about 512 bytes, in the order of its bytes, that cover it without
//   a gap. A piece starts at its multiple of 512 bytes or less than 512 bytes before it, never inside a
//   character nor between a character and its marks, and where it can at a word of the line's own
//   direction, so that each piece reads in the bidirectional order the whole line would have.
// - A long line's direction is that of its first letter; every piece of it is laid out in it.
// - Each piece has a slot, its reckoned place in the content: as wide as its bytes times the average
//   character width, the last one at least the text area's width, so that the scroll position that shows
//   the line's end lies in it. Slots tile the line from 0 to its width, left to right in the line's order
//   for a left-to-right line and right to left for a right-to-left one, so that a slot's visual index and
//   its piece's index are mirrored there.
// - On the screen, the piece whose slot holds the scroll position is drawn stretched or squeezed over its
//   slot as the position moves through it, and the pieces beside it follow at their natural widths, so
//   that every character of a line of any length comes into view and neighbours never overlap.
// - Vertically a line is a row; a text of more lines than an int scroll bar can count scales its rows
//   onto the bar, as the horizontal bar scales a line wider than an int.
class LineLayout {
public:
    // One piece of a line, decoded and laid out. Columns are byte offsets within the line; the layout
    // counts UTF-16 units.
    struct Piece {
        qsizetype start = 0;
        qsizetype end = 0;
        QTextLayout layout;
        // Where each UTF-16 unit of the layout's text starts, counted in bytes from start, and the end;
        // empty where each byte is one unit.
        std::vector<int> units;
        qreal width = 0;

        int unitAt(qsizetype column) const;
        qsizetype columnAt(int unit) const;
        qreal xOf(qsizetype column) const { return layout.lineAt(0).cursorToX(unitAt(column)); }
    };

    // At most this many pieces of one line are laid out for one row, however narrow they are.
    static constexpr qsizetype piecesPerRow = 64;

    explicit LineLayout(const LineIndex& index);

    // Forgets every piece: the index's text or the font changed.
    void clear();
    // Forgets the pieces of one line, which grew as more of the text arrived.
    void forget(qsizetype line);
    void setFont(const QFont& font);
    const QFont& font() const { return font_; }
    qreal averageCharWidth() const { return averageCharWidth_; }
    // The width of the text area, which the last slot of a long line spans at least.
    void setRoom(qreal room) { room_ = room; }

    qsizetype pieceCount(qsizetype line) const;
    qsizetype pieceAt(qsizetype line, qsizetype column) const;
    const Piece& piece(qsizetype line, qsizetype index) const;
    bool rightToLeft(qsizetype line) const;
    // The piece in a slot, counted from the left, and the slot of a piece: the same one way or the other.
    qsizetype pieceInSlot(qsizetype line, qsizetype slot) const;
    qreal slotX(qsizetype line, qsizetype slot) const;
    // Unmeasured, the last piece of a left-to-right line is reckoned without laying it out if it is not yet.
    qreal slotWidth(qsizetype line, qsizetype slot, bool measured = true) const;
    qreal lineWidth(qsizetype line, bool measured = true) const;
    qsizetype slotAt(qsizetype line, qreal x) const;
    // The slot under the left edge of the text area at a scroll position, and where its piece starts on
    // the screen.
    std::pair<qsizetype, qreal> anchor(qsizetype line, qreal scrollX) const;

    // Where a place lies on the screen, from the left edge of the text area, and in the content.
    qreal screenX(TextPosition position, qreal scrollX) const;
    qreal contentX(TextPosition position) const;
    // The column nearest to a place on the screen, or in the content.
    qsizetype columnAt(qsizetype line, qreal x, qreal scrollX) const;
    qsizetype columnAtContentX(qsizetype line, qreal x) const;
    // The scroll position that brings a place, now at screen x, into a text area of room pixels.
    qreal scrollToShow(TextPosition position, qreal x, qreal room) const;

    // The next or previous cursor place in a line by QTextLayout's mode, past piece boundaries.
    qsizetype step(TextPosition from, bool forward, QTextLayout::CursorMode mode) const;
    // The word, grapheme or sentence around a place, by QTextBoundaryFinder's kind, within its piece.
    std::pair<TextPosition, TextPosition> itemAt(TextPosition position, int kind) const;

    // The vertical scroll bar for a text whose top line goes from 0 to lastTop.
    static int barMaximum(qsizetype lastTop);
    static int barValue(qsizetype top, qsizetype lastTop);
    static qsizetype topAt(int value, qsizetype lastTop);

private:
    qsizetype pieceStart(qsizetype line, qsizetype index) const;
    qsizetype findPieceStart(qsizetype line, qsizetype index) const;
    qsizetype pieceEnd(qsizetype line, qsizetype index) const;
    // A piece's place and width in the content in the line's own order, before mirroring.
    qreal logicalX(qsizetype line, qsizetype index) const;
    qreal logicalWidth(qsizetype line, qsizetype index, bool measured) const;

    const LineIndex& index_;
    QFont font_;
    qreal averageCharWidth_ = 1;
    qreal tabStop_ = 80;
    qreal room_ = 1;
    mutable QCache<std::pair<qsizetype, qsizetype>, Piece> pieces_;
    mutable QHash<std::pair<qsizetype, qsizetype>, qsizetype> starts_;
    // The direction of the long line asked about last.
    mutable qsizetype directionLine_ = -1;
    mutable bool rightToLeft_ = false;
};

} // namespace toolkit
