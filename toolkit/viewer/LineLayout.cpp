#include "toolkit/viewer/LineLayout.h"

#include "toolkit/viewer/Utf8.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace toolkit {
namespace {

constexpr qsizetype wholeLineBytes = 1024;
constexpr qsizetype pieceBytes = 512;
// How far back from its multiple of the piece length a piece's start looks for a word to start at.
constexpr qsizetype wordSearchBytes = 256;
// How far into a long line its first letter is looked for; a line without one there reads left to right.
constexpr qsizetype directionSearchBytes = 4096;
// The laid-out pieces kept for scrolling back, reckoned in units of 64 characters and one for each piece:
// a page of pieces that draw nothing, as in a line of stacked marks, stays whole for the frame that
// needs it.
constexpr int piecesKept = 4096;
// Where pieces start, kept for the pieces around those on screen.
constexpr qsizetype startsKept = 8192;
// The vertical bar's range for texts of more lines than an int holds.
constexpr qsizetype rowRange = qsizetype(1) << 30;

// Whether a character belongs to the one before it on the screen: a combining mark, a joiner, a variation
// selector or an emoji modifier.
bool joinsPrevious(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        // The joiner, the emoji modifiers and the tag characters are not in the mark categories,
        // so they are tested by value.
        return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
               (c >= 0xE0020 && c <= 0xE007F);
    }
}

// Shaping a letter with thousands of marks stacked on it takes the text engine most of a second per line;
// no script stacks more than a few, so the ones past this many are not drawn. They stay in the text.
constexpr int marksDrawn = 16;

// Leaves out of a piece's text the marks past marksDrawn in a row, and their units.
void dropStackedMarks(QString& text, std::vector<int>& units) {
    if (units.empty())
        return;
    qsizetype kept = 0;
    int inARow = 0;
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        // A piece that starts with marks goes on with those of the piece before it, which drew its share.
        inARow = joinsPrevious(c) ? (at == 0 ? marksDrawn : inARow) + 1 : 0;
        if (inARow <= marksDrawn) {
            for (qsizetype unit = at; unit < at + length; ++unit) {
                text[kept] = text[unit];
                units[size_t(kept)] = units[size_t(unit)];
                ++kept;
            }
        }
        at += length;
    }
    if (kept == text.size())
        return;
    units[size_t(kept)] = units.back();
    units.resize(size_t(kept) + 1);
    text.truncate(kept);
}

// Whether every character of the bytes joins the one before it, so that a piece of them, which goes on
// from a piece that drew its share of marks, draws nothing.
bool onlyJoining(const char* bytes, qsizetype size) {
    const auto* at = reinterpret_cast<const uchar*>(bytes);
    const uchar* end = at + size;
    // Marks stacked that high are mostly one mark again and again, which is looked up once.
    char32_t joining = 0xFFFFFFFF;
    while (at < end) {
        if (*at < 0x80)
            return false;
        const Utf8Char read = utf8At(at, end);
        if (read.c != joining && !joinsPrevious(read.c))
            return false;
        joining = read.c;
        at += read.length;
    }
    return size > 0;
}

bool isRightToLeftLetter(char32_t c) {
    const QChar::Direction direction = QChar::direction(c);
    return direction == QChar::DirR || direction == QChar::DirAL;
}

} // namespace

// Empty units mean that bytes and UTF-16 units match one to one. Otherwise units holds each unit's
// byte offset in rising order, and the first one at or after the column is taken: with offsets 0,
// 2, 3, a column 2 bytes into the piece is unit 1.
int LineLayout::Piece::unitAt(qsizetype column) const {
    const int offset = int(column - start);
    if (units.empty())
        return offset;
    return int(std::lower_bound(units.begin(), units.end(), offset) - units.begin());
}

// The inverse of unitAt. A unit outside the piece is clamped to its nearest end, so the result is
// a column of this piece.
qsizetype LineLayout::Piece::columnAt(int unit) const {
    if (units.empty())
        return start + std::clamp<qsizetype>(unit, 0, end - start);
    return start + units[size_t(std::clamp(unit, 0, int(units.size()) - 1))];
}

LineLayout::LineLayout(const LineIndex& index) : index_(index) { pieces_.setMaxCost(piecesKept); }

void LineLayout::clear() {
    pieces_.clear();
    starts_.clear();
    directionLine_ = -1;
}

void LineLayout::forget(qsizetype line) {
    // The cache holds at most some thousand pieces, so looking through its keys costs little.
    const QList<std::pair<qsizetype, qsizetype>> keys = pieces_.keys();
    for (const auto& key : keys) {
        if (key.first == line)
            pieces_.remove(key);
    }
    starts_.removeIf([line](const auto& each) {
        return each.key().first == line;
    });
    if (line == directionLine_)
        directionLine_ = -1;
}

void LineLayout::setFont(const QFont& font) {
    font_ = font;
    const QFontMetricsF metrics(font);
    // slotAt divides by this width, so it must not be zero, even for a font that reports none.
    averageCharWidth_ = std::max<qreal>(1, metrics.averageCharWidth());
    // Tabs stop every eight average characters, as in the platform's own text box.
    tabStop_ = metrics.averageCharWidth() * 8;
    // The cached pieces were shaped and measured with the old font.
    clear();
}

// An empty line still has one piece. A line of 4096 bytes has one and a line of 4097 has nine,
// since the 512-byte pieces then apply to the whole line.
qsizetype LineLayout::pieceCount(qsizetype line) const {
    const qsizetype length = index_.lineLength(line);
    return length <= wholeLineBytes ? 1 : (length + pieceBytes - 1) / pieceBytes;
}

// Takes the direction of the first strong letter and remembers it for one line. A single piece
// answers false whatever its text, because there is no order of pieces to turn round.
bool LineLayout::rightToLeft(qsizetype line) const {
    if (pieceCount(line) == 1)
        return false;
    if (line != directionLine_) {
        const auto* text = reinterpret_cast<const uchar*>(index_.lineData(line));
        const uchar* end = text + std::min(index_.lineLength(line), directionSearchBytes);
        rightToLeft_ = false;
        for (const uchar* at = text; at < end;) {
            const Utf8Char read = utf8At(at, end);
            const QChar::Direction direction = QChar::direction(read.c);
            if (direction == QChar::DirL || isRightToLeftLetter(read.c)) {
                rightToLeft_ = direction != QChar::DirL;
                break;
            }
            at += read.length;
        }
        directionLine_ = line;
    }
    return rightToLeft_;
}

qsizetype LineLayout::pieceStart(qsizetype line, qsizetype index) const {
    if (index == 0)
        return 0;
    // Each start is looked for twice, as one piece's start and as the end of the one before it.
    const std::pair key(line, index);
    if (const auto kept = starts_.constFind(key); kept != starts_.cend())
        return *kept;
    if (starts_.size() >= startsKept)
        starts_.clear();
    return starts_[key] = findPieceStart(line, index);
}

qsizetype LineLayout::findPieceStart(qsizetype line, qsizetype index) const {
    const char* data = index_.lineData(line);
    const qsizetype length = index_.lineLength(line);
    const auto* text = reinterpret_cast<const uchar*>(data);
    const uchar* end = text + length;
    qsizetype start = utf8CharStart(data, index * pieceBytes, length);
    // A piece that starts at a letter of the line's direction after a blank reads as the whole line reads:
    // the bidirectional algorithm resolves nothing across such a place, and no letters join across it.
    const bool backwards = rightToLeft(line);
    // The character looked up last, since marks stacked high are mostly one mark again and again.
    char32_t last = 0xFFFFFFFF;
    bool lastIsOwn = false;
    const auto ownLetter = [backwards, &last, &lastIsOwn](char32_t c) {
        if (c < 0x80)
            return !backwards && (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (c != last) {
            last = c;
            lastIsOwn = backwards ? isRightToLeftLetter(c) : QChar::direction(c) == QChar::DirL;
        }
        return lastIsOwn;
    };
    // The last such letter before the start, or else the last letter of the line's direction, looked for
    // forwards, which decodes each character once.
    const qsizetype lowest = std::max<qsizetype>(1, start - wordSearchBytes);
    qsizetype afterBlank = -1;
    qsizetype anyLetter = -1;
    char32_t before = 0;
    for (qsizetype at = utf8CharStart(data, std::max<qsizetype>(0, lowest - 4), length);
         at <= start && at < length;) {
        const Utf8Char read = utf8At(text + at, end);
        if (at >= lowest && ownLetter(read.c)) {
            anyLetter = at;
            if (QChar::isSpace(before))
                afterBlank = at;
        }
        before = read.c;
        at += read.length;
    }
    const qsizetype letter = afterBlank >= 0 ? afterBlank : anyLetter;
    if (letter > 0)
        start = letter;
    // Nor between a character and the marks that go with it, within reason.
    for (int steps = 0; steps < 16 && start > 0; ++steps) {
        const qsizetype before = utf8Before(text, start);
        if (!joinsPrevious(utf8At(text + start, end).c) && utf8At(text + before, end).c != 0x200D)
            break;
        start = before;
    }
    return start;
}

qsizetype LineLayout::pieceEnd(qsizetype line, qsizetype index) const {
    return index + 1 < pieceCount(line) ? pieceStart(line, index + 1) : index_.lineLength(line);
}

qsizetype LineLayout::pieceAt(qsizetype line, qsizetype column) const {
    const qsizetype count = pieceCount(line);
    // The end of a 5120-byte line would give index 10, but its last piece is 9. One step forward
    // is enough below: piece 2 may start at byte 990 and so hold column 1000, but piece 3 starts
    // after byte 1024.
    qsizetype index = std::min(column / pieceBytes, count - 1);
    // A piece starts at its multiple of the piece length or a little before it, never after.
    if (index + 1 < count && column >= pieceStart(line, index + 1))
        ++index;
    return index;
}

const LineLayout::Piece& LineLayout::piece(qsizetype line, qsizetype index) const {
    const std::pair key(line, index);
    if (Piece* cached = pieces_.object(key))
        return *cached;
    auto made = std::make_unique<Piece>();
    made->start = pieceStart(line, index);
    made->end = pieceEnd(line, index);
    QString text;
    const char* bytes = index_.lineData(line) + made->start;
    // A piece of nothing but marks stacked on the pieces before it draws nothing, and is not decoded.
    if (made->start > 0 && onlyJoining(bytes, made->end - made->start)) {
        made->units = {int(made->end - made->start)};
    } else {
        appendUtf8(text, bytes, made->end - made->start, &made->units);
        dropStackedMarks(text, made->units);
    }
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    // A piece of a long line is laid out in the line's direction, not in that of its own first letter.
    if (pieceCount(line) > 1)
        option.setTextDirection(rightToLeft(line) ? Qt::RightToLeft : Qt::LeftToRight);
    made->layout.setText(text);
    made->layout.setFont(font_);
    made->layout.setTextOption(option);
    made->layout.setCacheEnabled(true);
    made->layout.beginLayout();
    made->layout.createLine();
    made->layout.endLayout();
    made->width = made->layout.lineAt(0).naturalTextWidth();
    Piece& kept = *made;
    pieces_.insert(key, made.release(), 1 + int(text.size() / 64));
    return kept;
}

// The mapping is its own inverse, so callers also use it to get from a piece to its slot. With ten
// pieces read right to left, slot 0 holds piece 9 and piece 9 is in slot 0.
qsizetype LineLayout::pieceInSlot(qsizetype line, qsizetype slot) const {
    return rightToLeft(line) ? pieceCount(line) - 1 - slot : slot;
}

// The reckoned distance from the edge where the line begins, one average character for each byte.
// It needs no layout, so a place far into a huge line costs no more than one near its start.
qreal LineLayout::logicalX(qsizetype line, qsizetype index) const {
    return index == 0 ? 0 : qreal(pieceStart(line, index)) * averageCharWidth_;
}

// Inner pieces take the distance between their starts, so they meet without gaps. The last piece
// is at least as wide as reckoned, as measured and as room_; unless measured is set, its measured
// width counts only if it is cached already.
qreal LineLayout::logicalWidth(qsizetype line, qsizetype index, bool measured) const {
    const qsizetype count = pieceCount(line);
    if (count == 1)
        return piece(line, 0).width;
    if (index + 1 < count)
        return logicalX(line, index + 1) - logicalX(line, index);
    const qreal reckoned = qreal(index_.lineLength(line) - pieceStart(line, index)) * averageCharWidth_;
    const Piece* last = measured ? &piece(line, index) : pieces_.object(std::pair(line, index));
    return std::max({reckoned, last ? last->width : 0, room_});
}

// A line read right to left is placed from its right edge, so its last piece is always measured;
// otherwise all its slots would shift when that piece entered or left the cache.
qreal LineLayout::lineWidth(qsizetype line, bool measured) const {
    const qsizetype last = pieceCount(line) - 1;
    return logicalX(line, last) + logicalWidth(line, last, measured || rightToLeft(line));
}

qreal LineLayout::slotX(qsizetype line, qsizetype slot) const {
    const qsizetype index = pieceInSlot(line, slot);
    if (!rightToLeft(line))
        return logicalX(line, index);
    return lineWidth(line) - logicalX(line, index) - logicalWidth(line, index, true);
}

qreal LineLayout::slotWidth(qsizetype line, qsizetype slot, bool measured) const {
    return logicalWidth(line, pieceInSlot(line, slot), measured || rightToLeft(line));
}

// Guesses the slot by division, then walks to the last one that starts at or before x. At 8 pixels
// a character a piece is reckoned at 4096, so x 10000 guesses slot 2; if piece 3 starts at byte
// 1240, which is 9920, the walk moves on to slot 3.
qsizetype LineLayout::slotAt(qsizetype line, qreal x) const {
    const qsizetype count = pieceCount(line);
    if (count == 1)
        return 0;
    const qreal perPiece = qreal(pieceBytes) * averageCharWidth_;
    const qreal reckoned =
        rightToLeft(line) ? qreal(count - 1) - (lineWidth(line) - x) / perPiece : x / perPiece;
    qsizetype slot = std::clamp<qsizetype>(qsizetype(reckoned), 0, count - 1);
    while (slot > 0 && slotX(line, slot) > x)
        --slot;
    while (slot + 1 < count && slotX(line, slot + 1) <= x)
        ++slot;
    return slot;
}

// Gives the slot under the left edge and the screen x where its measured piece begins. The
// scrolled share of the reckoned width is applied to the measured one: 100 into a reckoned 400,
// with 200 measured, gives -50. At the end of the reckoned width the piece has just left the
// screen, so the next slot takes over without a jump.
std::pair<qsizetype, qreal> LineLayout::anchor(qsizetype line, qreal scrollX) const {
    const qsizetype slot = slotAt(line, scrollX);
    const qreal into = scrollX - slotX(line, slot);
    const qreal reckoned = slotWidth(line, slot);
    const qreal width = piece(line, pieceInSlot(line, slot)).width;
    // Past the last piece's reckoned width, scrolling goes on pixel for pixel.
    if (into > reckoned)
        return {slot, -width - (into - reckoned)};
    return {slot, reckoned > 0 ? -into * width / reckoned : -into};
}

qreal LineLayout::screenX(TextPosition position, qreal scrollX) const {
    const auto [first, origin] = anchor(position.line, scrollX);
    const qsizetype index = pieceAt(position.line, position.column);
    const qsizetype slot = pieceInSlot(position.line, index);
    // Beyond the pieces a row can show, the place is only reckoned, which spares laying out all
    // the pieces between.
    if (slot < first || slot - first >= piecesPerRow)
        return contentX(position) - scrollX;
    qreal x = origin;
    for (qsizetype each = first; each < slot; ++each)
        x += piece(position.line, pieceInSlot(position.line, each)).width;
    return x + piece(position.line, index).xOf(position.column);
}

// Scales the measured place within the piece to its reckoned width, the reverse of what anchor
// does.
qreal LineLayout::contentX(TextPosition position) const {
    const qsizetype index = pieceAt(position.line, position.column);
    const qsizetype slot = pieceInSlot(position.line, index);
    const Piece& found = piece(position.line, index);
    const qreal reckoned = slotWidth(position.line, slot);
    return slotX(position.line, slot) +
           (found.width > 0 ? found.xOf(position.column) * reckoned / found.width : 0);
}

qsizetype LineLayout::columnAt(qsizetype line, qreal x, qreal scrollX) const {
    auto [slot, origin] = anchor(line, scrollX);
    // Left of the pieces on screen the place is reckoned through the content.
    if (x < origin)
        return columnAtContentX(line, scrollX + x);
    const qsizetype count = pieceCount(line);
    // Measured widths are added up from the anchor until a piece holds x. The line's last piece
    // takes every x to its right.
    for (qsizetype steps = 0; slot + 1 < count && steps < piecesPerRow; ++steps) {
        const qreal width = piece(line, pieceInSlot(line, slot)).width;
        if (x < origin + width)
            break;
        origin += width;
        ++slot;
    }
    const Piece& found = piece(line, pieceInSlot(line, slot));
    return found.columnAt(found.layout.lineAt(0).xToCursor(x - origin, QTextLine::CursorBetweenCharacters));
}

qsizetype LineLayout::columnAtContentX(qsizetype line, qreal x) const {
    x = std::max<qreal>(0, x);
    const qsizetype slot = slotAt(line, x);
    const qreal into = x - slotX(line, slot);
    const qreal reckoned = slotWidth(line, slot);
    const Piece& found = piece(line, pieceInSlot(line, slot));
    // The same two cases as in anchor: in proportion within the reckoned width, pixel for pixel
    // after it.
    const qreal scaled =
        reckoned > 0 && into <= reckoned ? into * found.width / reckoned : found.width + into - reckoned;
    return found.columnAt(found.layout.lineAt(0).xToCursor(scaled, QTextLine::CursorBetweenCharacters));
}

qreal LineLayout::scrollToShow(TextPosition position, qreal x, qreal room) const {
    // The place's piece becomes the one under the left edge, scrolled into so far that the place shows.
    const qsizetype index = pieceAt(position.line, position.column);
    const qsizetype slot = pieceInSlot(position.line, index);
    const Piece& found = piece(position.line, index);
    const qreal into = found.xOf(position.column);
    const qreal scale = found.width > 0 ? slotWidth(position.line, slot) / found.width : 1;
    // A negative x puts the place at the left edge, any other at the right edge of room. With the
    // place 300 into its piece, a room of 100 and a scale of 2, the scroll goes 400 past the
    // slot's start; anchor turns that into -200, and the place shows at 100.
    return slotX(position.line, slot) + (x < 0 ? into : std::max<qreal>(0, into - room)) * scale;
}

// A layout cannot step to before its own start, so a step back from a piece's first place is taken
// in the piece before. At the start of the line a step back stays at column 0.
qsizetype LineLayout::step(TextPosition from, bool forward, QTextLayout::CursorMode mode) const {
    qsizetype index = pieceAt(from.line, from.column);
    if (forward && from.column == pieceEnd(from.line, index))
        ++index;
    else if (!forward && index > 0 && from.column == pieceStart(from.line, index))
        --index;
    const Piece& found = piece(from.line, index);
    const int unit = found.unitAt(from.column);
    return found.columnAt(forward ? found.layout.nextCursorPosition(unit, mode)
                                  : found.layout.previousCursorPosition(unit, mode));
}

std::pair<TextPosition, TextPosition> LineLayout::itemAt(TextPosition position, int kind) const {
    // The item is looked for in the piece of the line around the place, never in the whole of a huge line.
    const Piece& found = piece(position.line, pieceAt(position.line, position.column));
    const QString text = found.layout.text();
    QTextBoundaryFinder items(QTextBoundaryFinder::BoundaryType(kind), text);
    const int unit = found.unitAt(position.column);
    items.setPosition(unit);
    const qsizetype from = items.isAtBoundary() ? items.position() : items.toPreviousBoundary();
    items.setPosition(unit);
    const qsizetype to = items.toNextBoundary();
    return {TextPosition {position.line, found.columnAt(int(std::max<qsizetype>(0, from)))},
            TextPosition {position.line, found.columnAt(int(to < 0 ? text.size() : to))}};
}

int LineLayout::barMaximum(qsizetype lastTop) {
    return lastTop <= INT_MAX ? int(std::max<qsizetype>(0, lastTop)) : int(rowRange);
}

// Scales only when the rows exceed an int. With a lastTop of 2^32, row 2^31 becomes 2^29 of the
// bar's 2^30.
int LineLayout::barValue(qsizetype top, qsizetype lastTop) {
    if (lastTop <= INT_MAX)
        return int(std::clamp<qsizetype>(top, 0, std::max<qsizetype>(0, lastTop)));
    return int(
        std::llround(qreal(std::clamp<qsizetype>(top, 0, lastTop)) / qreal(lastTop) * qreal(rowRange)));
}

// The inverse of barValue, but on a scaled bar only to the nearest step: with a lastTop of 2^32
// each step stands for four rows.
qsizetype LineLayout::topAt(int value, qsizetype lastTop) {
    if (lastTop <= INT_MAX)
        return std::clamp<qsizetype>(value, 0, std::max<qsizetype>(0, lastTop));
    // The bar's end gives the last top exactly, without rounding in floating point.
    if (value >= rowRange)
        return lastTop;
    return std::clamp<qsizetype>(std::llround(qreal(value) / qreal(rowRange) * qreal(lastTop)), 0, lastTop);
}

} // namespace toolkit
