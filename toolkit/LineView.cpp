/*
 * Shows a long read-only text by indexing where its lines start and laying out only the pieces
 * that are drawn or measured. setPlainText builds the index and resets the caret, the widths and
 * the scroll bars; painting, mouse and keys then share the same functions for turning points and
 * motions into line and column positions. Columns count UTF-16 units of the stored text, whereas
 * the accessibility interface counts offsets in a form where each line end is a single "\n".
 * Layouts and measured widths depend on the font and are dropped when it changes.
 */
#include "toolkit/LineView.h"

#include "toolkit/LineEnds.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QStringDecoder>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace toolkit {
namespace {

// The same margin around the text as QPlainTextEdit's document margin.
constexpr int margin = 4;
// Longer lines are laid out in pieces of this many UTF-16 units, so a huge line costs only what shows.
constexpr qsizetype segmentLength = 4096;
// The laid-out pieces kept for scrolling back, reckoned in units of 256 characters.
constexpr int layoutsKept = 1024;
// Milliseconds between two scrolling steps while the mouse is held outside the view.
constexpr int autoScrollInterval = 50;

// Without wrapping, a piece stays on one line however wide it is, and callers measure it through
// lineAt(0). The layout's cache keeps the shaped glyphs, so drawing it again does not shape the
// text again.
std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

// Scroll bars, rectangles and accessibility offsets take an int, while the text is counted in
// qsizetype. A value out of range is held at the limit instead of wrapping round to the other
// sign.
int clampToInt(qsizetype value) { return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX)); }

QAccessibleInterface* accessibleLineView(const QString&, QObject* object);

} // namespace

// What a screen reader reads of the view: its text, caret and selection, counted in the "\n" form.
class LineViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LineViewAccessible(LineView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The view has one selection at most, so another index, like an empty selection, is
        // answered with 0 and 0.
        if (selectionIndex != 0 || !view()->hasSelection())
            return;
        const auto [from, to] = view()->selection();
        *startOffset = offset(from);
        *endOffset = offset(to);
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    // With room for one selection only, adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { setSelection(0, cursorPosition(), cursorPosition()); }
    // The start becomes the anchor and the end the caret, so a start beyond the end gives a
    // backward selection. The anchor has to be set first, because moveCaret announces the
    // selection as it then stands.
    void setSelection(int, int startOffset, int endOffset) override {
        view()->anchor_ = view()->plainPosition(startOffset);
        view()->moveCaret(view()->plainPosition(endOffset), true);
    }

    int cursorPosition() const override { return offset(view()->caret_); }
    void setCursorPosition(int position) override {
        view()->moveCaret(view()->plainPosition(position), false);
    }

    QString text(QAccessible::Text kind) const override { return QAccessibleWidget::text(kind); }
    QString text(int startOffset, int endOffset) const override {
        if (startOffset >= endOffset)
            return QString();
        // plainPosition holds each offset within the text, so an end offset that is too large
        // reads up to the last character.
        return view()->textBetween(view()->plainPosition(startOffset), view()->plainPosition(endOffset));
    }
    // The whole text is never built for these: a line, or an item of it, is all a reader asks for.
    QString textAtOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        *startOffset = *endOffset = -1;
        if (boundary == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = characterCount();
            return text(0, *endOffset);
        }
        // An offset equal to the count is the place after the last character, where the caret may
        // stand, so it is still answered.
        if (at < 0 || at > characterCount())
            return QString();
        const LineView::Position position = view()->plainPosition(at);
        const qsizetype lineStart = view()->plainStart(position.line);
        const QString line = view()->lineText(position.line).toString();
        // A line is returned with its line end, except for the last, which has none. In "ab\ncd",
        // offset 1 gives 0 to 3, "ab\n"; offset 4 gives a line start of 3 and an end of 3 + 2 + 1
        // = 6, held to the count of 5, which is "cd".
        if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
            *startOffset = int(lineStart);
            *endOffset = int(std::min<qsizetype>(characterCount(), lineStart + line.size() + 1));
            return text(*startOffset, *endOffset);
        }
        const auto kind = boundary == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                  : QTextBoundaryFinder::Sentence;
        if (position.column == line.size()) {
            // The line end is an item of its own.
            *startOffset = at;
            *endOffset = std::min(characterCount(), at + 1);
            // At the end of the last line there is no line end to return, and the range is empty.
            return text(*startOffset, *endOffset);
        }
        QTextBoundaryFinder items(kind, line);
        items.setPosition(position.column);
        const qsizetype from = items.isAtBoundary() ? items.position() : items.toPreviousBoundary();
        // The search backwards has moved the finder, so it starts again from the column to find
        // the end of the same item. For words in "ab cd", column 4 gives 3 going back and 5 going
        // forward.
        items.setPosition(position.column);
        const qsizetype to = items.toNextBoundary();
        *startOffset = int(lineStart + std::max<qsizetype>(0, from));
        *endOffset = int(lineStart + (to < 0 ? line.size() : to));
        return text(*startOffset, *endOffset);
    }
    // Finds the item around the offset, then the item that holds the character just before it. For
    // lines in "ab\ncd", offset 4 lies in the item starting at 3, so the second call asks at 2 and
    // gets "ab\n". An item starting at 0 has nothing before it, and both offsets stay -1.
    QString textBeforeOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        int start = 0;
        int end = 0;
        textAtOffset(at, boundary, &start, &end);
        *startOffset = *endOffset = -1;
        return start > 0 ? textAtOffset(start - 1, boundary, startOffset, endOffset) : QString();
    }
    // The end of one item is the offset where the next begins. If the item reaches the end of the
    // text, or the first call found none and left -1, the result is empty and both offsets stay
    // -1.
    QString textAfterOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        int start = 0;
        int end = 0;
        textAtOffset(at, boundary, &start, &end);
        *startOffset = *endOffset = -1;
        return end >= 0 && end < characterCount() ? textAtOffset(end, boundary, startOffset, endOffset)
                                                  : QString();
    }
    // The count is the plain offset of the end of the last line, so the text need not be built to
    // be counted.
    int characterCount() const override {
        const qsizetype last = view()->lineCount() - 1;
        return offset(LineView::Position{last, view()->lineText(last).size()});
    }

    // The width is the distance to the next column's x. At a line end there is no character to
    // measure, so the average width is used. It is kept to at least one pixel, which also covers
    // two columns that share an x or run from right to left.
    QRect characterRect(int at) const override {
        const LineView::Position position = view()->plainPosition(at);
        const qsizetype length = view()->lineText(position.line).size();
        const qreal left = view()->xAt(position);
        const qreal right = position.column < length
                                ? view()->xAt(LineView::Position{position.line, position.column + 1})
                                : left + view()->averageCharWidth_;
        // Counted from the top visible line, so it is negative for lines above the view. It stays
        // a qsizetype until clampToInt, because the pixel position of a distant line may not fit
        // an int.
        const qsizetype row = position.line - view()->verticalScrollBar()->value();
        const QRect inViewport(int(std::floor(left)) + margin - view()->horizontalScrollBar()->value(),
                               clampToInt(margin + row * view()->rowHeight_),
                               std::max(1, int(std::ceil(right - left))), view()->rowHeight_);
        return QRect(view()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return offset(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
    }
    // Scrolling is done by moving the caret to the start of the substring, which also clears the
    // selection.
    void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }
    // The text has no formatting, so a single run with no attributes covers all of it.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    LineView* view() const { return static_cast<LineView*>(widget()); }
    int offset(LineView::Position position) const { return clampToInt(view()->plainOffset(position)); }
};

namespace {

QAccessibleInterface* accessibleLineView(const QString&, QObject* object) {
    // Qt asks its factories about objects of other classes too; a null answer lets it go on to the
    // next factory.
    if (auto* view = dynamic_cast<LineView*>(object))
        return new LineViewAccessible(view);
    return nullptr;
}

} // namespace

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Factories are registered for the whole process, so the first view installs this one and
    // later views find it in place.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleLineView);
        return true;
    }();
    (void)accessible;
    layouts_.setMaxCost(layoutsKept);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Takes rowHeight_ and averageCharWidth_ from the font; rows and scroll steps are reckoned
    // from them.
    fontChanged();
}

LineView::~LineView() = default;

// Indexes the text in one pass. starts_ holds the first unit of each line, so even an empty text
// has one line, and a text ending in a line end has an empty last line: "ab\r\ncd\n" gives 0, 4
// and 7. The caches are keyed by line number and must be emptied, since the numbers now stand for
// other lines.
void LineView::setPlainText(const QString& text) {
    layouts_.clear();
    segmentEnds_.clear();
    plainStarts_.clear();
    text_ = text;
    starts_.clear();
    starts_.push_back(0);
    lineFeedsOnly_ = true;
    longestLine_ = 0;
    longestLength_ = 0;
    const char16_t* data = QStringView(text_).utf16();
    const qsizetype size = text_.size();
    // Reserved, not used: memory that is never touched costs nothing, and the index seldom moves.
    starts_.reserve(size_t(size / 16 + 1));
    qsizetype lineStart = 0;
    forEachLineEnd(data, size, true, [&](qsizetype at) {
        // The LF of a CR LF was taken with its CR.
        if (at < lineStart)
            return;
        // The line that ends here is still the last one in starts_, because its successor is
        // pushed below. Of several lines of equal length the first is kept.
        if (at - lineStart > longestLength_) {
            longestLength_ = at - lineStart;
            longestLine_ = lineCount() - 1;
        }
        const char16_t c = data[at];
        if (c != u'\n')
            lineFeedsOnly_ = false;
        lineStart = c == u'\r' && at + 1 < size && data[at + 1] == u'\n' ? at + 2 : at + 1;
        starts_.push_back(lineStart);
    });
    // The last line has no line end after it, so the loop has not compared its length.
    if (size - lineStart > longestLength_) {
        longestLength_ = size - lineStart;
        longestLine_ = lineCount() - 1;
    }
    anchor_ = caret_ = Position();
    preferredX_ = 0;
    // Cleared before estimateWidth, which may lay out the longest line and so note a new width
    // here.
    widest_ = 0;
    estimateWidth();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    // Only the caret's return to the start is announced: an update event would carry the whole text.
    announceCaret();
}

void LineView::setUtf8(QByteArray bytes) {
    try {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(bytes);
        // Lets go of the bytes before the index is built, so that bytes, text and index need not
        // be in memory together. This frees them only if the caller moved them in; otherwise the
        // caller's copy lives on.
        bytes = QByteArray();
        setPlainText(text);
    } catch (...) {
        // If memory runs out along the way, the view is emptied instead of being left with an
        // index that does not fit its text. The exception still reaches the caller.
        setPlainText(QString());
        throw;
    }
    if (text_.isEmpty()) {
        // Clearing a vector keeps its memory, so an emptied view would hold on to the index of the
        // text before. Swapping with fresh vectors gives that memory back; the single 0 stays,
        // because the other methods count on at least one line.
        std::vector<qsizetype>{0}.swap(starts_);
        std::vector<qsizetype>().swap(plainStarts_);
    }
}

QString LineView::toPlainText() const {
    // The stored text is already in its plain form, and returning it shares the data instead of
    // copying it.
    if (lineFeedsOnly_)
        return text_;
    QString plain;
    // This is always enough: a line end takes one or two units in the stored text and exactly one
    // here.
    plain.reserve(text_.size());
    for (qsizetype line = 0; line < lineCount(); ++line) {
        if (line > 0)
            plain += u'\n';
        plain += lineText(line);
    }
    return plain;
}

QString LineView::selectedText() const {
    const auto [from, to] = selection();
    return textBetween(from, to);
}

// Sets both ends directly and not through moveCaret, so selecting all does not scroll the view to
// the end of the text.
void LineView::selectAll() {
    anchor_ = Position();
    caret_ = Position{lineCount() - 1, lineText(lineCount() - 1).size()};
    viewport()->update();
    announceCaret();
}

void LineView::copy() const {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// Given in viewport coordinates, also when the caret is scrolled out of sight; y is then negative
// or below the viewport, and is held within an int for distant lines.
QRect LineView::cursorRect() const {
    const qsizetype row = caret_.line - verticalScrollBar()->value();
    const int y = clampToInt(margin + row * rowHeight_);
    const int x = margin + int(std::floor(xAt(caret_))) - horizontalScrollBar()->value();
    return QRect(x, y, 1, rowHeight_);
}

bool LineView::event(QEvent* event) {
    // Copying and selecting all belong to the view while it has the focus, whatever shortcuts the window has.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Once the override is accepted, Qt sends the key as an ordinary key press, which
            // keyPressEvent handles, and does not trigger the shortcut.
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

// Draws only the lines and pieces that meet the area to be updated. With the margin of 4 and rows
// of 20 pixels, an area from y 0 to 99 covers rows 0 to (99 - 4) / 20 = 4 below the top line.
void LineView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const QRect area = event->rect();
    const qsizetype first = verticalScrollBar()->value();
    const int scrolled = horizontalScrollBar()->value();
    const qsizetype from = first + std::max(0, area.top() - margin) / rowHeight_;
    const qsizetype to = std::min(lineCount() - 1, first + std::max(0, area.bottom() - margin) / rowHeight_);
    const qreal left = scrolled + area.left() - margin;
    const qreal right = scrolled + area.right() - margin;

    QTextLayout::FormatRange highlight;
    highlight.format.setBackground(colours.brush(QPalette::Highlight));
    highlight.format.setForeground(colours.brush(QPalette::HighlightedText));
    const auto [selectedFrom, selectedTo] = selection();

    for (qsizetype line = from; line <= to; ++line) {
        const int y = margin + int(line - first) * rowHeight_;
        const qsizetype length = lineText(line).size();
        const qsizetype count = segmentCount(line);
        qsizetype segment = 0;
        // Passes over the pieces that end left of the area. Each has to be measured to know where
        // the next begins, but segmentX remembers the result, so later paints only compare
        // numbers.
        while (segment + 1 < count && segmentX(line, segment + 1) <= left)
            ++segment;
        const qsizetype selectionStart = line == selectedFrom.line ? selectedFrom.column : 0;
        const qsizetype selectionEnd = line == selectedTo.line ? selectedTo.column : length;
        const bool lineSelected = line >= selectedFrom.line && line <= selectedTo.line;
        qreal x = segmentX(line, segment);
        for (; segment < count && x <= right; ++segment) {
            const qsizetype start = segmentStart(line, segment);
            const qsizetype end = segmentEnd(line, segment);
            QList<QTextLayout::FormatRange> selections;
            // The selection is cut to the piece and counted from the piece's start. Columns 4000
            // to 5000 of a long line become start 4000, length 96 in the first piece and start 0,
            // length 904 in the second.
            if (lineSelected && selectionStart < end && selectionEnd > start) {
                highlight.start = int(std::max(selectionStart, start) - start);
                highlight.length = int(std::min(selectionEnd, end) - start) - highlight.start;
                selections.append(highlight);
            }
            const QTextLayout& pieces = layout(line, segment);
            pieces.draw(&painter, QPointF(margin - scrolled + x, y), selections);
            // The layout just drawn gives its own width, so the next piece's x needs no further
            // measuring.
            x += pieces.lineAt(0).naturalTextWidth();
        }
        // A selected line end shows as a blank's width of highlight after the line's last character.
        if (segment == count && lineSelected && line < selectedTo.line && x <= right)
            painter.fillRect(
                QRectF(margin - scrolled + x, y, QFontMetricsF(font()).horizontalAdvance(u' '), rowHeight_),
                colours.brush(QPalette::Highlight));
    }

    if (caretShown_ && hasFocus() && caret_.line >= from && caret_.line <= to)
        painter.fillRect(cursorRect(), colours.brush(QPalette::Text));
    // Laying out lines for this paint may have turned up one wider than any before, so the
    // horizontal range is brought up to date after drawing.
    if (widthGrew_)
        updateScrollBars();
}

void LineView::resizeEvent(QResizeEvent*) { updateScrollBars(); }

// The content is drawn afresh from the scroll bar values, so no pixels are shifted here.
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
    // Each motion is listed twice, once moving the caret and once extending the selection. The
    // keys behind a standard key depend on the platform, and the first entry that matches is used.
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
            // The bar is turned before the caret moves, so ensureCaretVisible normally finds the
            // caret on the screen already and leaves the scroll position alone. At either end of
            // the text the bar stops while the caret may still move.
            const int rows = rowsOnScreen();
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() + (entry.motion == Motion::NextPage ? rows : -rows));
        }
        moveCaret(moved(caret_, entry.motion), entry.select);
        const bool vertical = entry.motion == Motion::NextLine || entry.motion == Motion::PreviousLine ||
                              entry.motion == Motion::NextPage || entry.motion == Motion::PreviousPage;
        // Vertical motions keep the old preferredX_, so a caret that passes through a short line
        // goes back to its former place on the next long one.
        if (!vertical)
            preferredX_ = xAt(caret_);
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
    preferredX_ = xAt(caret_);
    selecting_ = true;
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
    // A double click leaves selecting_ false, so moving the mouse before the button is released
    // does not disturb the selected word.
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    lastMouse_ = event->position().toPoint();
    moveCaret(positionAt(lastMouse_), true);
    preferredX_ = xAt(caret_);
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
    // Offered once, on release, and not during the drag, since each offer may have to build the
    // whole selected text.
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
    // The part after the tab is only shown as the shortcut; the keys themselves are handled in
    // keyPressEvent.
    QAction* copying = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + u'\t' +
                                      QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copying->setEnabled(hasSelection());
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") + u'\t' +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    // A text that consists of one empty line has nothing to select.
    all->setEnabled(lineCount() > 1 || !lineText(0).isEmpty());
    QAction* chosen = menu.exec(event->globalPos());
    // If the menu is dismissed, exec returns null and neither branch runs.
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
        // The mouse has not moved, but the view has scrolled since the last step, so the same
        // point now lies over further text and the caret moves on. The farther outside the mouse
        // is held, the more lines each step covers.
        if (selecting_)
            moveCaret(positionAt(lastMouse_), true);
        else
            autoScrollTimer_.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// The result leaves out the line end and points into text_, so it must not be kept after the text
// is replaced.
QStringView LineView::lineText(qsizetype line) const {
    return QStringView(text_).sliced(starts_[line], lineEnd(line) - starts_[line]);
}

// Steps back over the line end, which is one unit or, for CR LF, two. In "ab\r\ncd" the second
// line starts at 4, so end is first 3, the LF, and then 2, because a CR comes before it. An empty
// first line gives end 0, and the check against the line's start keeps at(end - 1) from reading
// before the text.
qsizetype LineView::lineEnd(qsizetype line) const {
    if (line + 1 >= lineCount())
        return text_.size();
    qsizetype end = starts_[line + 1] - 1;
    if (end > starts_[line] && text_.at(end) == u'\n' && text_.at(end - 1) == u'\r')
        --end;
    return end;
}

// Rounds up, and gives an empty line one piece so that it can be laid out and hold the caret. A
// length of 4096 gives 1 and 4097 gives 2.
qsizetype LineView::segmentCount(qsizetype line) const {
    return std::max<qsizetype>(1, (lineText(line).size() + segmentLength - 1) / segmentLength);
}

// The segment must be below segmentCount, because the unit at its nominal start is read.
qsizetype LineView::segmentStart(qsizetype line, qsizetype segment) const {
    if (segment == 0)
        return 0;
    qsizetype start = segment * segmentLength;
    // A segment never starts inside a surrogate pair, so that each character is shaped whole.
    if (QChar::isLowSurrogate(text_.at(starts_[line] + start).unicode()))
        --start;
    return start;
}

qsizetype LineView::segmentEnd(qsizetype line, qsizetype segment) const {
    return segment + 1 < segmentCount(line) ? segmentStart(line, segment + 1) : lineText(line).size();
}

qsizetype LineView::segmentAt(qsizetype line, qsizetype column) const {
    // The end of a line whose length is a multiple of 4096 would divide to a piece that does not
    // exist. With 8192 units, column 8192 gives min(2, 1) = 1, the last piece.
    qsizetype segment = std::min(column / segmentLength, segmentCount(line) - 1);
    if (segment > 0 && column < segmentStart(line, segment))
        --segment;
    return segment;
}

// Returns the piece's layout from the cache, making it on first use. The cache owns it, so the
// reference must not be used after another call that may insert a layout and push this one out, or
// after the cache is cleared.
QTextLayout& LineView::layout(qsizetype line, qsizetype segment) const {
    const std::pair key(line, segment);
    if (QTextLayout* cached = layouts_.object(key))
        return *cached;
    const qsizetype start = segmentStart(line, segment);
    std::unique_ptr<QTextLayout> made =
        laidOut(lineText(line).sliced(start, segmentEnd(line, segment) - start).toString(), font());
    // Only a line that fits one piece has its full width here; the widths of longer lines are
    // noted in segmentX as their pieces are measured.
    if (segmentCount(line) == 1)
        noteWidth(made->lineAt(0).naturalTextWidth());
    QTextLayout& kept = *made;
    // A full piece costs 1 + 4096 / 256 = 17, so the cache holds about 60 of them, while an empty
    // line costs 1 and 1024 of those fit.
    layouts_.insert(key, made.release(), 1 + (segmentEnd(line, segment) - start) / 256);
    return kept;
}

// Gives the x where a piece begins. Entry n of the line's list is the right end of piece n, so
// with widths of 100 and 120 the list is 100, 220 and piece 2 begins at 220. Missing entries are
// measured in order, since each builds on the one before. The layouts made for this are not
// cached, so measuring a huge line does not push out the pieces on the screen.
qreal LineView::segmentX(qsizetype line, qsizetype segment) const {
    if (segment == 0)
        return 0;
    std::vector<qreal>& ends = segmentEnds_[line];
    while (qsizetype(ends.size()) < segment) {
        const qsizetype measured = qsizetype(ends.size());
        const qsizetype start = segmentStart(line, measured);
        const qreal width =
            laidOut(lineText(line).sliced(start, segmentEnd(line, measured) - start).toString(), font())
                ->lineAt(0)
                .naturalTextWidth();
        ends.push_back((ends.empty() ? 0 : ends.back()) + width);
        noteWidth(ends.back());
    }
    return ends[segment - 1];
}

// The x is counted from the start of the line, without margin or scrolling; callers that need
// viewport coordinates add both.
qreal LineView::xAt(Position position) const {
    const qsizetype segment = segmentAt(position.line, position.column);
    const qreal x = segmentX(position.line, segment);
    const int column = int(position.column - segmentStart(position.line, segment));
    return x + layout(position.line, segment).lineAt(0).cursorToX(column);
}

LineView::Position LineView::positionAt(QPoint point) const {
    const int y = point.y() - margin;
    // Integer division rounds towards zero, which would put a point just above the text in row 0.
    // Negative values are therefore rounded away from zero: with rows of 20, y = -1 and y = -20
    // give -1, and y = -21 gives -2. This is what lets a drag above the view scroll upwards.
    const qsizetype row = y >= 0 ? y / rowHeight_ : -((rowHeight_ - 1 - y) / rowHeight_);
    const qsizetype line = verticalScrollBar()->value() + row;
    // Beyond the first or the last line, the mouse means the start or the end of the text.
    if (line < 0)
        return Position();
    if (line >= lineCount())
        return Position{lineCount() - 1, lineText(lineCount() - 1).size()};
    return Position{line, columnAt(line, point.x() - margin + horizontalScrollBar()->value())};
}

// Looks for the last piece that begins at or before x, then asks its layout.
// CursorBetweenCharacters picks the nearer gap, so a click on the right half of a character puts
// the caret after it.
qsizetype LineView::columnAt(qsizetype line, qreal x) const {
    if (x <= 0)
        return 0;
    const qsizetype count = segmentCount(line);
    qsizetype segment = 0;
    while (segment + 1 < count && segmentX(line, segment + 1) <= x)
        ++segment;
    const qreal start = segmentX(line, segment);
    return segmentStart(line, segment) +
           layout(line, segment).lineAt(0).xToCursor(x - start, QTextLine::CursorBetweenCharacters);
}

// Works out where a motion leads without moving the caret. A line end is one step between the end
// of a line and the start of the next, and at either end of the text the character and word
// motions stay where they are.
LineView::Position LineView::moved(Position from, Motion motion) const {
    const qsizetype last = lineCount() - 1;
    const qsizetype length = lineText(from.line).size();
    // A layout knows only its own piece, so a step from a piece's edge has to use the neighbour.
    // Going back from column 4096, the start of piece 1, needs piece 0. If a surrogate pair moves
    // that start to 4095, column 4095 still divides to piece 0 but is its end, so going forward
    // needs piece 1. A word that crosses an edge is taken in two steps.
    const auto step = [this, from](bool forward, QTextLayout::CursorMode mode) {
        qsizetype segment = segmentAt(from.line, from.column);
        if (forward && from.column == segmentEnd(from.line, segment))
            ++segment;
        else if (!forward && segment > 0 && from.column == segmentStart(from.line, segment))
            --segment;
        const qsizetype start = segmentStart(from.line, segment);
        const QTextLayout& pieces = layout(from.line, segment);
        const int column = int(from.column - start);
        return start + (forward ? pieces.nextCursorPosition(column, mode)
                                : pieces.previousCursorPosition(column, mode));
    };
    const auto atPreferredX = [this](qsizetype line) {
        return Position{line, columnAt(line, preferredX_)};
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
        return from.line > 0 ? Position{from.line - 1, lineText(from.line - 1).size()} : from;
    // From the last or first line, a line motion goes to the end or start of the text, while a
    // page motion stops on that line at the preferred x.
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
        return Position{last, lineText(last).size()};
    }
    return from;
}

// Counts whole rows only, and at least one, so that a page key still moves in a very low view.
int LineView::rowsOnScreen() const { return std::max(1, (viewport()->height() - margin) / rowHeight_); }

// Caret and anchor are lines and columns and outlast a change of font; cached layouts and measured
// widths do not. The row height is kept at 1 or more because rows are found by dividing by it.
void LineView::fontChanged() {
    const QFontMetricsF metrics(font());
    rowHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
    averageCharWidth_ = std::max<qreal>(1, metrics.averageCharWidth());
    layouts_.clear();
    segmentEnds_.clear();
    widest_ = 0;
    estimateWidth();
    updateScrollBars();
    viewport()->update();
}

// Needs the line index and averageCharWidth_ to be up to date. At an average of 8 pixels, a
// longest line of 10000 units is reckoned at 80000 pixels.
void LineView::estimateWidth() {
    // The longest line is measured when it is laid out whole; a longer one is reckoned by its length
    // until its pieces are measured. Other lines widen the range once they have been on the screen.
    if (longestLength_ <= segmentLength)
        estimatedWidth_ = layout(longestLine_, 0).lineAt(0).naturalTextWidth();
    else
        estimatedWidth_ = qreal(longestLength_) * averageCharWidth_;
}

// Runs inside const methods and during painting, so it only raises a flag. paintEvent and
// ensureCaretVisible look at the flag and adjust the scroll bars.
void LineView::noteWidth(qreal width) const {
    if (width > widest_) {
        widest_ = width;
        widthGrew_ = true;
    }
}

// The vertical bar counts lines and the horizontal one pixels. With 100 lines and 30 rows the
// vertical range is 0 to 70, and at 70 the last 30 lines fill the view.
void LineView::updateScrollBars() {
    widthGrew_ = false;
    const int rows = rowsOnScreen();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, clampToInt(std::max<qsizetype>(0, lineCount() - rows)));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    // Both margins and one pixel for the caret are added to the widest line. A line of 1000 pixels
    // makes 1009, which in a viewport of 400 gives a range up to 609.
    const qreal content = std::ceil(std::max(widest_, estimatedWidth_)) + 2 * margin + 1;
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // The width is limited while it is still a qreal, since converting a floating-point number too
    // large for the integer type is undefined.
    horizontal->setRange(
        0, clampToInt(std::max<qsizetype>(0, qsizetype(std::min<qreal>(content, INT_MAX)) - width)));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, int(std::lround(averageCharWidth_))));
}

// Without select the anchor follows the caret, which leaves the selection empty. preferredX_ is
// not touched, because vertical motions must keep it; callers that move sideways set it
// themselves.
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
    const qreal x = xAt(caret_);
    // The range has to reach the caret before the bar is moved, because a scroll bar holds its
    // value within its range.
    noteWidth(x);
    if (widthGrew_)
        updateScrollBars();
    QScrollBar* horizontal = horizontalScrollBar();
    // Leaves out the same margins and caret pixel that updateScrollBars adds. In a viewport of 400
    // the room is 391, so a caret at x 1000 scrolls to 609, the end of the range.
    const int room = std::max(0, viewport()->width() - 2 * margin - 1);
    if (x < horizontal->value())
        horizontal->setValue(int(std::floor(x)));
    else if (x > horizontal->value() + room)
        horizontal->setValue(int(std::ceil(x)) - room);
}

// Shows the caret at once and starts the blinking afresh, so it stays visible while it is being
// moved. The flash time covers one showing and one hiding, so 1000 toggles every 500 milliseconds.
// A time below 2, which includes 0 for no blinking, leaves the caret steady.
void LineView::showCaret() {
    caretShown_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        caretTimer_.start(flashTime / 2, this);
    else
        caretTimer_.stop();
}

// Puts the two ends in text order, whichever of them the caret is at; they are equal when nothing
// is selected.
std::pair<LineView::Position, LineView::Position> LineView::selection() const {
    return anchor_ < caret_ ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
}

// Expects from to be no later than to, as selection() returns them.
QString LineView::textBetween(Position from, Position to) const {
    // With LF line ends only, the text is its own plain form and a part of it is shared, not copied.
    if (lineFeedsOnly_) {
        const qsizetype start = starts_[from.line] + from.column;
        return text_.sliced(start, starts_[to.line] + to.column - start);
    }
    if (from.line == to.line)
        return lineText(from.line).sliced(from.column, to.column - from.column).toString();
    QString text;
    // Measured in the stored text, so it is enough: a line end of one or two units there becomes a
    // single "\n" here.
    text.reserve(starts_[to.line] + to.column - starts_[from.line] - from.column);
    text += lineText(from.line).sliced(from.column);
    for (qsizetype line = from.line + 1; line < to.line; ++line) {
        text += u'\n';
        text += lineText(line);
    }
    text += u'\n';
    text += lineText(to.line).first(to.column);
    return text;
}

// Looks for the word in the piece around the position only, so a double click in a huge line does
// not copy the line; a word that crosses the edge of a piece is selected up to that edge. A
// negative boundary means that none was found, and the start or end of the piece is taken.
void LineView::selectWordAt(Position position) {
    const qsizetype segment = segmentAt(position.line, position.column);
    const qsizetype start = segmentStart(position.line, segment);
    const QString piece =
        lineText(position.line).sliced(start, segmentEnd(position.line, segment) - start).toString();
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, piece);
    words.setPosition(position.column - start);
    const qsizetype wordStart = words.isAtBoundary() ? words.position() : words.toPreviousBoundary();
    words.setPosition(position.column - start);
    const qsizetype wordEnd = words.toNextBoundary();
    anchor_ = Position{position.line, start + std::max<qsizetype>(0, wordStart)};
    caret_ = Position{position.line, start + (wordEnd < 0 ? piece.size() : wordEnd)};
    preferredX_ = xAt(caret_);
    ensureCaretVisible();
    showCaret();
    viewport()->update();
    announceCaret();
}

void LineView::offerSelection() const {
    // X11 users paste the last selection with the middle button.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has no separate selection, the ordinary clipboard is left as it is.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void LineView::announceCaret() const {
    // Plain offsets may require a second index of all lines, which is not built for this while no
    // assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    auto* self = const_cast<LineView*>(this);
    if (hasSelection()) {
        const auto [from, to] = selection();
        QAccessibleTextSelectionEvent selected(self, clampToInt(plainOffset(from)),
                                               clampToInt(plainOffset(to)));
        // The caret may stand at either end of the selection, so its place is given separately.
        selected.setCursorPosition(clampToInt(plainOffset(caret_)));
        QAccessible::updateAccessibility(&selected);
    } else {
        QAccessibleTextCursorEvent moved(self, clampToInt(plainOffset(caret_)));
        QAccessible::updateAccessibility(&moved);
    }
}

// Gives the offset where a line would start if each line end were one "\n". For "ab\r\ncd" the
// stored starts are 0 and 4, the plain ones 0 and 3. The second index is built on first use and
// kept until the text is replaced; a text with LF line ends only needs none.
qsizetype LineView::plainStart(qsizetype line) const {
    if (lineFeedsOnly_)
        return starts_[line];
    if (plainStarts_.empty()) {
        plainStarts_.reserve(starts_.size());
        qsizetype start = 0;
        for (qsizetype each = 0; each < lineCount(); ++each) {
            plainStarts_.push_back(start);
            start += lineText(each).size() + 1;
        }
    }
    return plainStarts_[line];
}

LineView::Position LineView::plainPosition(qsizetype offset) const {
    // Called for its side effect: it fills plainStarts_ if this text needs it.
    plainStart(0);
    const std::vector<qsizetype>& starts = lineFeedsOnly_ ? starts_ : plainStarts_;
    offset = std::max<qsizetype>(0, offset);
    const qsizetype line =
        qsizetype(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    return Position{line, std::min(offset - starts[line], lineText(line).size())};
}

} // namespace toolkit
