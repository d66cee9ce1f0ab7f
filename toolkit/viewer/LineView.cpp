#include "toolkit/viewer/LineView.h"

#include "toolkit/viewer/LineEnds.h"
#include "toolkit/viewer/LineViewAccessible.h"
#include "toolkit/viewer/Utf8.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>

namespace toolkit {
namespace {

// Every 64th line start is kept; the others are found by scanning from the nearest kept one.
constexpr qsizetype blockLines = 64;
// A line of up to this many bytes is laid out whole and placed exactly; a longer one is decoded and laid
// out in pieces of about segmentBytes, so that a huge line costs only what shows.
constexpr qsizetype wholeLineBytes = 4096;
constexpr qsizetype segmentBytes = 512;
// Lines at least this long keep their end in the index, so that looking up their neighbours never scans
// them.
constexpr qsizetype longLineBytes = 16384;
// The laid-out pieces kept for scrolling back, reckoned in units of 256 characters.
constexpr int layoutsKept = 1024;
// At most this many pieces of one line are laid out for one row, however narrow they are.
constexpr qsizetype segmentsPerRow = 64;
// Up to this many bytes a copy is made at once; a larger one is made only when a program asks for it.
constexpr qsizetype copiedAtOnce = 1 << 20;
// The horizontal scroll bar's range stays well inside an int; wider content is scaled to fit it.
constexpr qreal scrollRange = 1 << 30;
constexpr int autoScrollInterval = 50;

// Whether a character belongs to the one before it on the screen: a combining mark, a joiner, a variation
// selector or an emoji modifier.
bool joinsPrevious(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
               (c >= 0xE0020 && c <= 0xE007F);
    }
}

// The text of a part of UTF-8 bytes with every line end read as "\n".
QString plainText(const QByteArray& bytes, qsizetype start, qsizetype end) {
    QString text;
    text.reserve(end - start);
    const char* data = bytes.constData();
    for (qsizetype at = start; at < end;) {
        const qsizetype lineEnd = findLineEnd(data, at, end);
        appendUtf8(text, data + at, lineEnd - at, nullptr);
        if (lineEnd == end)
            break;
        text += u'\n';
        at = lineEnd + lineEndLength(data, lineEnd, bytes.size());
    }
    return text;
}

// The clipboard's copy of a large selection: its text is built only when a program asks for it, from
// bytes shared with the view, so that copying never holds up the window.
class SelectedText : public QMimeData {
public:
    SelectedText(QByteArray bytes, qsizetype start, qsizetype end)
        : bytes_(std::move(bytes))
        , start_(start)
        , end_(end) {}

    QStringList formats() const override {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    // Built anew for each paste rather than kept: the text of a huge selection takes twice its bytes.
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (!hasFormat(mimeType))
            return QVariant();
        return plainText(bytes_, start_, end_);
    }

private:
    QByteArray bytes_;
    qsizetype start_;
    qsizetype end_;
};

} // namespace

// One piece of a line, decoded and laid out. Columns are byte offsets within the line; the layout counts
// UTF-16 units.
struct LineView::Segment {
    qsizetype start = 0;
    qsizetype end = 0;
    QTextLayout layout;
    // Where each UTF-16 unit of the layout's text starts, counted in bytes from start, and the end; empty
    // where each byte is one unit.
    std::vector<int> units;
    qreal width = 0;

    int unitAt(qsizetype column) const {
        const int offset = int(column - start);
        if (units.empty())
            return offset;
        return int(std::lower_bound(units.begin(), units.end(), offset) - units.begin());
    }
    qsizetype columnAt(int unit) const {
        if (units.empty())
            return start + std::clamp<qsizetype>(unit, 0, end - start);
        return start + units[size_t(std::clamp(unit, 0, int(units.size()) - 1))];
    }
    qreal xOf(qsizetype column) const { return layout.lineAt(0).cursorToX(unitAt(column)); }
};

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleLineView);
        return true;
    }();
    (void)accessible;
    layouts_.setMaxCost(layoutsKept);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    fontChanged();
}

LineView::~LineView() = default;

void LineView::setUtf8(QByteArray bytes) {
    // The selection a middle click pastes is the view's own and goes with its text, bytes and all; what
    // the user copied stays on the clipboard. Asking the clipboard would cost a round trip to the X
    // server, at start-up too.
    if (sharedSelection_)
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
    // Emptied first, so that running out of memory while indexing leaves an empty view and no half index.
    layouts_.clear();
    bytes_ = QByteArray();
    lines_ = Lines();
    lastLine_ = -1;
    std::vector<qsizetype>().swap(plainBlockStarts_);
    plainLength_ = -1;
    anchor_ = caret_ = Position();
    preferredX_ = 0;
    widest_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    try {
        lines_ = indexed(bytes);
    } catch (...) {
        updateScrollBars();
        viewport()->update();
        throw;
    }
    bytes_ = std::move(bytes);
    updateScrollBars();
    viewport()->update();
    // Only the caret's return to the start is announced: an update event would carry the whole text.
    announceCaret();
}

void LineView::setPlainText(const QString& text) { setUtf8(text.toUtf8()); }

QString LineView::toPlainText() const { return textBetween(Position(), endOf(lineCount() - 1)); }

QString LineView::selectedText() const {
    const auto [from, to] = selection();
    return textBetween(from, to);
}

void LineView::selectAll() {
    anchor_ = Position();
    caret_ = endOf(lineCount() - 1);
    viewport()->update();
    announceCaret();
}

void LineView::copy() const {
    if (hasSelection())
        putOnClipboard(false);
}

QRect LineView::cursorRect() const {
    const qsizetype row = caret_.line - verticalScrollBar()->value();
    const int y = clampToInt(margin + row * rowHeight_);
    const qreal x = std::clamp<qreal>(std::floor(screenX(caret_)), -1e6, 1e6);
    return QRect(margin + int(x), y, 1, rowHeight_);
}

bool LineView::event(QEvent* event) {
    // Copying and selecting all belong to the view while it has the focus, whatever shortcuts the window has.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LineView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        fontChanged();
    QAbstractScrollArea::changeEvent(event);
}

void LineView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const QRect area = event->rect();
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype from = first + std::max(0, area.top() - margin) / rowHeight_;
    const qsizetype to = std::min(lineCount() - 1, first + std::max(0, area.bottom() - margin) / rowHeight_);
    const qreal left = area.left() - margin;
    const qreal right = area.right() - margin;

    QTextLayout::FormatRange highlight;
    highlight.format.setBackground(colours.brush(QPalette::Highlight));
    highlight.format.setForeground(colours.brush(QPalette::HighlightedText));
    const auto [selectedFrom, selectedTo] = selection();

    for (qsizetype line = from; line <= to; ++line) {
        const int y = margin + int(line - first) * rowHeight_;
        const qsizetype count = segmentCount(line);
        const qsizetype selectionStart = line == selectedFrom.line ? selectedFrom.column : 0;
        const qsizetype selectionEnd = line == selectedTo.line ? selectedTo.column : lineLength(line);
        const bool lineSelected = line >= selectedFrom.line && line <= selectedTo.line;
        auto [segment, x] = anchor(line);
        // The pieces on screen are drawn one after the other from the one under the left edge.
        for (qsizetype drawn = 0; segment < count && x <= right && drawn < segmentsPerRow;
             ++segment, ++drawn) {
            const Segment& piece = layout(line, segment);
            QList<QTextLayout::FormatRange> selections;
            if (lineSelected && selectionStart < piece.end && selectionEnd > piece.start) {
                highlight.start = piece.unitAt(std::max(selectionStart, piece.start));
                highlight.length = piece.unitAt(std::min(selectionEnd, piece.end)) - highlight.start;
                selections.append(highlight);
            }
            if (x + piece.width >= left)
                piece.layout.draw(&painter, QPointF(margin + x, y), selections);
            x += piece.width;
        }
        // A selected line end shows as a blank's width of highlight after the line's last character.
        if (segment == count && lineSelected && line < selectedTo.line && x <= right)
            painter.fillRect(QRectF(margin + x, y, QFontMetricsF(font()).horizontalAdvance(u' '), rowHeight_),
                             colours.brush(QPalette::Highlight));
        noteWidth(lineWidth(line, false));
    }

    if (caretShown_ && hasFocus() && caret_.line >= from && caret_.line <= to)
        painter.fillRect(cursorRect(), colours.brush(QPalette::Text));
    if (widthGrew_)
        updateScrollBars();
}

void LineView::resizeEvent(QResizeEvent*) { updateScrollBars(); }

void LineView::scrollContentsBy(int, int) { viewport()->update(); }

void LineView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        offerSelection();
        event->accept();
        return;
    }
    static const struct {
        QKeySequence::StandardKey key;
        Motion motion;
        bool select;
    } keys[] = {
        {QKeySequence::MoveToNextChar, Motion::NextChar, false},
        {QKeySequence::MoveToPreviousChar, Motion::PreviousChar, false},
        {QKeySequence::MoveToNextWord, Motion::NextWord, false},
        {QKeySequence::MoveToPreviousWord, Motion::PreviousWord, false},
        {QKeySequence::MoveToNextLine, Motion::NextLine, false},
        {QKeySequence::MoveToPreviousLine, Motion::PreviousLine, false},
        {QKeySequence::MoveToNextPage, Motion::NextPage, false},
        {QKeySequence::MoveToPreviousPage, Motion::PreviousPage, false},
        {QKeySequence::MoveToStartOfLine, Motion::StartOfLine, false},
        {QKeySequence::MoveToEndOfLine, Motion::EndOfLine, false},
        {QKeySequence::MoveToStartOfDocument, Motion::StartOfText, false},
        {QKeySequence::MoveToEndOfDocument, Motion::EndOfText, false},
        {QKeySequence::SelectNextChar, Motion::NextChar, true},
        {QKeySequence::SelectPreviousChar, Motion::PreviousChar, true},
        {QKeySequence::SelectNextWord, Motion::NextWord, true},
        {QKeySequence::SelectPreviousWord, Motion::PreviousWord, true},
        {QKeySequence::SelectNextLine, Motion::NextLine, true},
        {QKeySequence::SelectPreviousLine, Motion::PreviousLine, true},
        {QKeySequence::SelectNextPage, Motion::NextPage, true},
        {QKeySequence::SelectPreviousPage, Motion::PreviousPage, true},
        {QKeySequence::SelectStartOfLine, Motion::StartOfLine, true},
        {QKeySequence::SelectEndOfLine, Motion::EndOfLine, true},
        {QKeySequence::SelectStartOfDocument, Motion::StartOfText, true},
        {QKeySequence::SelectEndOfDocument, Motion::EndOfText, true},
    };
    for (const auto& entry : keys) {
        if (!event->matches(entry.key))
            continue;
        // A page key turns the page, and the caret keeps its row on the screen.
        if (entry.motion == Motion::NextPage || entry.motion == Motion::PreviousPage) {
            const int rows = rowsOnScreen();
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() + (entry.motion == Motion::NextPage ? rows : -rows));
        }
        moveCaret(moved(caret_, entry.motion), entry.select);
        const bool vertical = entry.motion == Motion::NextLine || entry.motion == Motion::PreviousLine ||
                              entry.motion == Motion::NextPage || entry.motion == Motion::PreviousPage;
        if (!vertical)
            preferredX_ = contentX(caret_);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    lastMouse_ = event->position().toPoint();
    moveCaret(positionAt(lastMouse_), event->modifiers() & Qt::ShiftModifier);
    preferredX_ = contentX(caret_);
    selecting_ = true;
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    lastMouse_ = event->position().toPoint();
    moveCaret(positionAt(lastMouse_), true);
    preferredX_ = contentX(caret_);
    // Held outside the text, the mouse keeps the view scrolling towards it.
    if (viewport()->rect().contains(lastMouse_))
        autoScrollTimer_.stop();
    else
        autoScrollTimer_.start(autoScrollInterval, this);
}

void LineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    autoScrollTimer_.stop();
    offerSelection();
}

void LineView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    selectWordAt(positionAt(event->position().toPoint()));
    offerSelection();
}

void LineView::contextMenuEvent(QContextMenuEvent* event) {
    // The entries and their words are those of Qt's own text views, so Qt's translations apply to them.
    QMenu menu(this);
    QAction* copying = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + u'\t' +
                                      QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copying->setEnabled(hasSelection());
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") + u'\t' +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    all->setEnabled(lineCount() > 1 || lineLength(0) > 0);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copying) {
        copy();
    } else if (chosen == all) {
        selectAll();
        offerSelection();
    }
}

void LineView::focusInEvent(QFocusEvent* event) {
    showCaret();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void LineView::focusOutEvent(QFocusEvent* event) {
    caretTimer_.stop();
    caretShown_ = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void LineView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == caretTimer_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update(cursorRect());
    } else if (event->timerId() == autoScrollTimer_.timerId()) {
        if (selecting_)
            moveCaret(positionAt(lastMouse_), true);
        else
            autoScrollTimer_.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

LineView::Lines LineView::indexed(const QByteArray& bytes) {
    Lines lines;
    const char* text = bytes.constData();
    const qsizetype size = bytes.size();
    lines.textStart = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype start = lines.textStart;
    qsizetype line = 0;
    const auto ended = [&](qsizetype end, qsizetype next) {
        if (end - start > lines.longestLength) {
            lines.longestLength = end - start;
            lines.longest = line;
        }
        if (end - start >= longLineBytes)
            lines.longLines.push_back(LongLine{line, Span{start, end, next}});
        ++line;
        if (line % blockLines == 0)
            lines.blockStarts.push_back(next);
        start = next;
    };
    // Every byte that may end a line is looked at once, sixteen at a time where the processor allows,
    // since files of many millions of lines are indexed whole.
    qsizetype at = start;
#if defined(__SSE2__)
    for (; at + 16 <= size; at += 16) {
        for (unsigned bits = lineEndBits(text + at); bits; bits &= bits - 1) {
            const qsizetype end = at + __builtin_ctz(bits);
            // The LF of a CR LF and the bytes of a separator were taken with the line end they belong to.
            if (end < start)
                continue;
            if (const int length = lineEndLength(text, end, size))
                ended(end, end + length);
        }
    }
#endif
    for (; at < size; ++at) {
        if (at < start)
            continue;
        if (const int length = lineEndLength(text, at, size))
            ended(at, at + length);
    }
    // The last line, empty after a last line end, has no end of its own.
    if (size - start > lines.longestLength) {
        lines.longestLength = size - start;
        lines.longest = line;
    }
    if (size - start >= longLineBytes)
        lines.longLines.push_back(LongLine{line, Span{start, size, size}});
    lines.count = line + 1;
    return lines;
}

LineView::Span LineView::span(qsizetype line) const {
    if (line == lastLine_)
        return lastSpan_;
    const char* text = bytes_.constData();
    const qsizetype size = bytes_.size();
    const qsizetype block = line / blockLines;
    qsizetype current = block * blockLines;
    qsizetype at = block == 0 ? lines_.textStart : lines_.blockStarts[size_t(block - 1)];
    if (lastLine_ >= current && lastLine_ < line) {
        current = lastLine_ + 1;
        at = lastSpan_.next;
    }
    auto longLine =
        std::lower_bound(lines_.longLines.begin(), lines_.longLines.end(), current,
                         [](const LongLine& each, qsizetype number) { return each.line < number; });
    Span found;
    for (;; ++current) {
        if (longLine != lines_.longLines.end() && longLine->line == current) {
            found = longLine->span;
            ++longLine;
        } else {
            const qsizetype end = findLineEnd(text, at, size);
            found = Span{at, end, end < size ? end + lineEndLength(text, end, size) : size};
        }
        if (current == line)
            break;
        at = found.next;
    }
    lastLine_ = line;
    lastSpan_ = found;
    return found;
}

qsizetype LineView::lineLength(qsizetype line) const {
    const Span found = span(line);
    return found.end - found.start;
}

qsizetype LineView::segmentCount(qsizetype line) const {
    const qsizetype length = lineLength(line);
    return length <= wholeLineBytes ? 1 : (length + segmentBytes - 1) / segmentBytes;
}

qsizetype LineView::segmentStart(qsizetype line, qsizetype segment) const {
    if (segment == 0)
        return 0;
    const Span found = span(line);
    const auto* text = reinterpret_cast<const uchar*>(bytes_.constData()) + found.start;
    const uchar* end = text + found.end - found.start;
    // A segment never starts inside a character, so that each one is decoded and shaped whole.
    qsizetype start = segment * segmentBytes;
    for (qsizetype lead = start; lead >= std::max<qsizetype>(0, start - 3); --lead) {
        if (!isUtf8Continuation(text[lead])) {
            if (utf8At(text + lead, end).length > start - lead)
                start = lead;
            break;
        }
    }
    // Nor between a character and the marks that go with it, within reason.
    for (int steps = 0; steps < 16 && start > 0; ++steps) {
        const qsizetype before = utf8Before(text, start);
        if (!joinsPrevious(utf8At(text + start, end).c) && utf8At(text + before, end).c != 0x200D)
            break;
        start = before;
    }
    return start;
}

qsizetype LineView::segmentEnd(qsizetype line, qsizetype segment) const {
    return segment + 1 < segmentCount(line) ? segmentStart(line, segment + 1) : lineLength(line);
}

qsizetype LineView::segmentAt(qsizetype line, qsizetype column) const {
    qsizetype segment = std::min(column / segmentBytes, segmentCount(line) - 1);
    // A piece starts at its multiple of the piece length or a little before it, never after.
    if (segment + 1 < segmentCount(line) && column >= segmentStart(line, segment + 1))
        ++segment;
    return segment;
}

const LineView::Segment& LineView::layout(qsizetype line, qsizetype segment) const {
    const std::pair key(line, segment);
    if (Segment* cached = layouts_.object(key))
        return *cached;
    auto made = std::make_unique<Segment>();
    made->start = segmentStart(line, segment);
    made->end = segmentEnd(line, segment);
    QString text;
    appendUtf8(text, bytes_.constData() + span(line).start + made->start, made->end - made->start,
               &made->units);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tabs stop every eight average characters, as in the platform's own text box.
    option.setTabStopDistance(tabStop_);
    made->layout.setText(text);
    made->layout.setFont(font());
    made->layout.setTextOption(option);
    made->layout.setCacheEnabled(true);
    made->layout.beginLayout();
    made->layout.createLine();
    made->layout.endLayout();
    made->width = made->layout.lineAt(0).naturalTextWidth();
    Segment& kept = *made;
    layouts_.insert(key, made.release(), 1 + int(text.size() / 256));
    return kept;
}

qreal LineView::slotX(qsizetype line, qsizetype segment) const {
    return segment == 0 ? 0 : qreal(segmentStart(line, segment)) * averageCharWidth_;
}

qreal LineView::slotWidth(qsizetype line, qsizetype segment, bool measured) const {
    const qsizetype count = segmentCount(line);
    if (count == 1)
        return layout(line, 0).width;
    if (segment + 1 < count)
        return slotX(line, segment + 1) - slotX(line, segment);
    // The last slot is wide enough for its piece and for a screen, so that the scroll position that shows
    // the line's end lies in it.
    const qreal room = std::max(1, viewport()->width() - 2 * margin - 1);
    const qreal reckoned = qreal(lineLength(line) - segmentStart(line, segment)) * averageCharWidth_;
    const Segment* piece = measured ? &layout(line, segment) : layouts_.object(std::pair(line, segment));
    return std::max({reckoned, piece ? piece->width : 0, room});
}

qreal LineView::lineWidth(qsizetype line, bool measured) const {
    const qsizetype last = segmentCount(line) - 1;
    return slotX(line, last) + slotWidth(line, last, measured);
}

qsizetype LineView::slotAt(qsizetype line, qreal x) const {
    const qsizetype count = segmentCount(line);
    if (count == 1)
        return 0;
    qsizetype segment =
        std::clamp<qsizetype>(qsizetype(x / (qreal(segmentBytes) * averageCharWidth_)), 0, count - 1);
    while (segment > 0 && slotX(line, segment) > x)
        --segment;
    while (segment + 1 < count && slotX(line, segment + 1) <= x)
        ++segment;
    return segment;
}

std::pair<qsizetype, qreal> LineView::anchor(qsizetype line) const {
    const qreal x = scrollX();
    const qsizetype segment = slotAt(line, x);
    const qreal into = x - slotX(line, segment);
    const qreal slot = slotWidth(line, segment);
    const qreal width = layout(line, segment).width;
    if (into > slot)
        return {segment, -width - (into - slot)};
    return {segment, slot > 0 ? -into * width / slot : -into};
}

qreal LineView::screenX(Position position) const {
    const auto [first, origin] = anchor(position.line);
    const qsizetype segment = segmentAt(position.line, position.column);
    if (segment < first || segment - first >= segmentsPerRow)
        return contentX(position) - scrollX();
    qreal x = origin;
    for (qsizetype each = first; each < segment; ++each)
        x += layout(position.line, each).width;
    return x + layout(position.line, segment).xOf(position.column);
}

qreal LineView::contentX(Position position) const {
    const qsizetype segment = segmentAt(position.line, position.column);
    const qreal x = layout(position.line, segment).xOf(position.column);
    const qreal width = layout(position.line, segment).width;
    const qreal slot = slotWidth(position.line, segment);
    return slotX(position.line, segment) + (width > 0 ? x * slot / width : 0);
}

LineView::Position LineView::positionAt(QPoint point) const {
    const int y = point.y() - margin;
    const qsizetype row = y >= 0 ? y / rowHeight_ : -((rowHeight_ - 1 - y) / rowHeight_);
    const qsizetype line = verticalScrollBar()->value() + row;
    // Beyond the first or the last line, the mouse means the start or the end of the text.
    if (line < 0)
        return Position();
    if (line >= lineCount())
        return endOf(lineCount() - 1);
    return Position{line, columnAt(line, point.x() - margin)};
}

qsizetype LineView::columnAt(qsizetype line, qreal x) const {
    auto [segment, origin] = anchor(line);
    // Left of the pieces on screen the place is reckoned through the content.
    if (x < origin)
        return columnAtContentX(line, scrollX() + x);
    const qsizetype count = segmentCount(line);
    for (qsizetype steps = 0; segment + 1 < count && steps < segmentsPerRow; ++steps) {
        const qreal width = layout(line, segment).width;
        if (x < origin + width)
            break;
        origin += width;
        ++segment;
    }
    const Segment& piece = layout(line, segment);
    return piece.columnAt(piece.layout.lineAt(0).xToCursor(x - origin, QTextLine::CursorBetweenCharacters));
}

qsizetype LineView::columnAtContentX(qsizetype line, qreal x) const {
    if (x <= 0)
        return 0;
    const qsizetype segment = slotAt(line, x);
    const qreal into = x - slotX(line, segment);
    const qreal slot = slotWidth(line, segment);
    const Segment& piece = layout(line, segment);
    const qreal scaled = slot > 0 && into <= slot ? into * piece.width / slot : piece.width + into - slot;
    return piece.columnAt(piece.layout.lineAt(0).xToCursor(scaled, QTextLine::CursorBetweenCharacters));
}

LineView::Position LineView::moved(Position from, Motion motion) const {
    const qsizetype last = lineCount() - 1;
    const qsizetype length = lineLength(from.line);
    const auto step = [this, from](bool forward, QTextLayout::CursorMode mode) {
        qsizetype segment = segmentAt(from.line, from.column);
        if (forward && from.column == segmentEnd(from.line, segment))
            ++segment;
        else if (!forward && segment > 0 && from.column == segmentStart(from.line, segment))
            --segment;
        const Segment& piece = layout(from.line, segment);
        const int unit = piece.unitAt(from.column);
        return piece.columnAt(forward ? piece.layout.nextCursorPosition(unit, mode)
                                      : piece.layout.previousCursorPosition(unit, mode));
    };
    const auto atPreferredX = [this](qsizetype line) {
        return Position{line, columnAtContentX(line, preferredX_)};
    };
    switch (motion) {
    case Motion::NextChar:
    case Motion::NextWord:
        if (from.column < length)
            return Position{from.line, step(true, motion == Motion::NextChar ? QTextLayout::SkipCharacters
                                                                             : QTextLayout::SkipWords)};
        return from.line < last ? Position{from.line + 1, 0} : from;
    case Motion::PreviousChar:
    case Motion::PreviousWord:
        if (from.column > 0)
            return Position{from.line,
                            step(false, motion == Motion::PreviousChar ? QTextLayout::SkipCharacters
                                                                       : QTextLayout::SkipWords)};
        return from.line > 0 ? endOf(from.line - 1) : from;
    case Motion::NextLine:
        return from.line < last ? atPreferredX(from.line + 1) : Position{from.line, length};
    case Motion::PreviousLine:
        return from.line > 0 ? atPreferredX(from.line - 1) : Position();
    case Motion::NextPage:
        return atPreferredX(std::min(last, from.line + rowsOnScreen()));
    case Motion::PreviousPage:
        return atPreferredX(std::max<qsizetype>(0, from.line - rowsOnScreen()));
    case Motion::StartOfLine:
        return Position{from.line, 0};
    case Motion::EndOfLine:
        return Position{from.line, length};
    case Motion::StartOfText:
        return Position();
    case Motion::EndOfText:
        return endOf(last);
    }
    return from;
}

qreal LineView::scrollX() const { return qreal(horizontalScrollBar()->value()) * scrollScale_; }

void LineView::setScrollX(qreal x) {
    horizontalScrollBar()->setValue(int(std::clamp<qreal>(std::round(x / scrollScale_), 0, INT_MAX)));
}

int LineView::rowsOnScreen() const { return std::max(1, (viewport()->height() - margin) / rowHeight_); }

void LineView::fontChanged() {
    const QFontMetricsF metrics(font());
    rowHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
    averageCharWidth_ = std::max<qreal>(1, metrics.averageCharWidth());
    tabStop_ = metrics.averageCharWidth() * 8;
    layouts_.clear();
    widest_ = 0;
    updateScrollBars();
    viewport()->update();
}

void LineView::noteWidth(qreal width) const {
    if (width > widest_) {
        widest_ = width;
        widthGrew_ = true;
    }
}

void LineView::updateScrollBars() {
    // The longest line is measured now; other lines widen the range once they have been on the screen.
    noteWidth(lineWidth(lines_.longest));
    widthGrew_ = false;
    const int rows = rowsOnScreen();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, clampToInt(std::max<qsizetype>(0, lineCount() - rows)));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    const qreal x = scrollX();
    const int width = viewport()->width();
    const qreal range = std::max<qreal>(0, std::ceil(widest_) + 2 * margin + 1 - width);
    // Content wider than the bar's int range moves several pixels for each of its steps.
    scrollScale_ = range > scrollRange ? std::ceil(range / scrollRange) : 1;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, int(std::ceil(range / scrollScale_)));
    horizontal->setPageStep(std::max(1, int(width / scrollScale_)));
    horizontal->setSingleStep(std::max(1, int(std::lround(averageCharWidth_ / scrollScale_))));
    setScrollX(x);
}

void LineView::moveCaret(Position to, bool select) {
    caret_ = to;
    if (!select)
        anchor_ = to;
    ensureCaretVisible();
    showCaret();
    viewport()->update();
    announceCaret();
}

void LineView::ensureCaretVisible() {
    QScrollBar* vertical = verticalScrollBar();
    const int rows = rowsOnScreen();
    if (caret_.line < vertical->value())
        vertical->setValue(clampToInt(caret_.line));
    else if (caret_.line >= vertical->value() + rows)
        vertical->setValue(clampToInt(caret_.line - rows + 1));
    noteWidth(lineWidth(caret_.line));
    if (widthGrew_)
        updateScrollBars();
    const qreal room = std::max(0, viewport()->width() - 2 * margin - 1);
    const qreal x = screenX(caret_);
    if (x >= 0 && x <= room)
        return;
    // The caret's piece becomes the one under the left edge, scrolled into so far that the caret shows.
    const qsizetype segment = segmentAt(caret_.line, caret_.column);
    const qreal into = layout(caret_.line, segment).xOf(caret_.column);
    const qreal width = layout(caret_.line, segment).width;
    const qreal slot = slotWidth(caret_.line, segment);
    const qreal scale = width > 0 ? slot / width : 1;
    setScrollX(slotX(caret_.line, segment) + (x < 0 ? into : std::max<qreal>(0, into - room)) * scale);
}

void LineView::showCaret() {
    caretShown_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        caretTimer_.start(flashTime / 2, this);
    else
        caretTimer_.stop();
}

std::pair<LineView::Position, LineView::Position> LineView::selection() const {
    return anchor_ < caret_ ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
}

QString LineView::textBetween(Position from, Position to) const {
    return plainText(bytes_, span(from.line).start + from.column, span(to.line).start + to.column);
}

void LineView::putOnClipboard(bool asSelection) const {
    const auto [from, to] = selection();
    const QClipboard::Mode mode = asSelection ? QClipboard::Selection : QClipboard::Clipboard;
    const qsizetype start = span(from.line).start + from.column;
    const qsizetype end = span(to.line).start + to.column;
    if (end - start <= copiedAtOnce) {
        QGuiApplication::clipboard()->setText(textBetween(from, to), mode);
        return;
    }
    // Most of the text is shared with the view; a smaller part is copied, so that closing the view gives
    // most of its memory back.
    const bool shared = end - start > bytes_.size() / 2;
    auto* text = shared ? new SelectedText(bytes_, start, end)
                        : new SelectedText(bytes_.sliced(start, end - start), 0, end - start);
    QGuiApplication::clipboard()->setMimeData(text, mode);
    if (asSelection && shared)
        sharedSelection_ = text;
}

std::pair<LineView::Position, LineView::Position> LineView::itemAt(Position position, int kind) const {
    // The item is looked for in the piece of the line around the place, never in the whole of a huge line.
    const Segment& piece = layout(position.line, segmentAt(position.line, position.column));
    const QString text = piece.layout.text();
    QTextBoundaryFinder items(QTextBoundaryFinder::BoundaryType(kind), text);
    const int unit = piece.unitAt(position.column);
    items.setPosition(unit);
    const qsizetype from = items.isAtBoundary() ? items.position() : items.toPreviousBoundary();
    items.setPosition(unit);
    const qsizetype to = items.toNextBoundary();
    return {Position{position.line, piece.columnAt(int(std::max<qsizetype>(0, from)))},
            Position{position.line, piece.columnAt(int(to < 0 ? text.size() : to))}};
}

void LineView::selectWordAt(Position position) {
    std::tie(anchor_, caret_) = itemAt(position, QTextBoundaryFinder::Word);
    ensureCaretVisible();
    preferredX_ = contentX(caret_);
    showCaret();
    viewport()->update();
    announceCaret();
}

void LineView::offerSelection() const {
    // X11 users paste the last selection with the middle button.
    if (hasSelection() && QGuiApplication::clipboard()->supportsSelection())
        putOnClipboard(true);
}

void LineView::announceCaret() const {
    if (!QAccessible::isActive())
        return;
    auto* self = const_cast<LineView*>(this);
    if (hasSelection()) {
        const auto [from, to] = selection();
        QAccessibleTextSelectionEvent selected(self, clampToInt(plainOffset(from)),
                                               clampToInt(plainOffset(to)));
        selected.setCursorPosition(clampToInt(plainOffset(caret_)));
        QAccessible::updateAccessibility(&selected);
    } else {
        QAccessibleTextCursorEvent moved(self, clampToInt(plainOffset(caret_)));
        QAccessible::updateAccessibility(&moved);
    }
}

qsizetype LineView::unitsIn(qsizetype line, qsizetype from, qsizetype to) const {
    return utf16Length(bytes_.constData() + span(line).start + from, to - from);
}

qsizetype LineView::columnAfterUnits(qsizetype line, qsizetype units) const {
    const Span found = span(line);
    return utf8Advance(bytes_.constData() + found.start, found.end - found.start, units);
}

qsizetype LineView::plainStart(qsizetype line) const {
    const qsizetype block = line / blockLines;
    if (plainBlockStarts_.empty())
        plainBlockStarts_.push_back(0);
    const auto blockStart = [this](qsizetype each) {
        return each == 0 ? lines_.textStart : lines_.blockStarts[size_t(each - 1)];
    };
    while (qsizetype(plainBlockStarts_.size()) <= block) {
        // A block is counted in one piece: every line end is one unit in UTF-16 already, but CR LF.
        const qsizetype built = qsizetype(plainBlockStarts_.size());
        const qsizetype from = blockStart(built - 1);
        const qsizetype to = blockStart(built);
        const char* data = bytes_.constData();
        qsizetype pairs = 0;
        for (const char* at = data + from;
             (at = static_cast<const char*>(std::memchr(at, '\r', size_t(data + to - at)))); ++at)
            pairs += at + 1 < data + to && at[1] == '\n';
        plainBlockStarts_.push_back(plainBlockStarts_.back() + utf16Length(data + from, to - from) - pairs);
    }
    qsizetype start = plainBlockStarts_[size_t(block)];
    for (qsizetype each = block * blockLines; each < line; ++each)
        start += unitsIn(each, 0, lineLength(each)) + 1;
    return start;
}

qsizetype LineView::plainLength() const {
    if (plainLength_ < 0) {
        const qsizetype last = lineCount() - 1;
        plainLength_ = plainStart(last) + unitsIn(last, 0, lineLength(last));
    }
    return plainLength_;
}

LineView::Position LineView::plainPosition(qsizetype offset) const {
    // Knowing the length builds the start of every block.
    offset = std::clamp<qsizetype>(offset, 0, plainLength());
    const qsizetype block =
        qsizetype(std::upper_bound(plainBlockStarts_.begin(), plainBlockStarts_.end(), offset) -
                  plainBlockStarts_.begin()) -
        1;
    qsizetype line = block * blockLines;
    qsizetype start = plainBlockStarts_[size_t(block)];
    while (line + 1 < lineCount()) {
        const qsizetype next = start + unitsIn(line, 0, lineLength(line)) + 1;
        if (next > offset)
            break;
        start = next;
        ++line;
    }
    return Position{line, columnAfterUnits(line, offset - start)};
}

} // namespace toolkit
