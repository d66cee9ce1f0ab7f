#include "toolkit/viewer/LineView.h"

#include "toolkit/io/UserFile.h"
#include "toolkit/platform/Memory.h"
#include "toolkit/platform/Process.h"
#include "toolkit/viewer/LineViewAccessible.h"
#include "toolkit/viewer/Reading.h"
#include "toolkit/viewer/SelectedText.h"

#include <QAccessible>
#include <QApplication>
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
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cmath>
#include <system_error>
#include <tuple>

namespace toolkit {
namespace {

// The horizontal scroll bar's range stays well inside an int; wider content is scaled to fit it.
constexpr qreal scrollRange = 1 << 30;
constexpr int autoScrollInterval = 50;
// The same margin around the text as QPlainTextEdit's document margin.
constexpr int margin = 4;
// A text this large is let go of on a thread of its own: the system takes about 25 ms to take back
// 200 MB, a third of a second for 4 GB.
constexpr qsizetype letGoAside = qsizetype(16) << 20;

} // namespace

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleLineView);
        return true;
    }();
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    // Opaque, the view is repainted alone: Qt repaints what lies under a widget that may show it through,
    // here every control of the wizard, each time any part of the view changes.
    setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    fontChanged();
}

LineView::~LineView() = default;

LineIndex LineView::forgetText() {
    showFirstScreen();
    const bool cancelled = reading_ != nullptr;
    reading_.reset();
    hideProgress();
    if (cancelled)
        announceBusy();
    // The selection a middle click pastes is the view's own and goes with its text, bytes and all; what
    // the user copied stays on the clipboard. Asking the clipboard would cost a round trip to the X
    // server, at start-up too.
    if (sharedSelection_)
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
    layout_.clear();
    // Taken out once the read is cancelled, since the reading writes to the bytes until then.
    LineIndex old = std::exchange(index_, LineIndex());
    anchor_ = caret_ = TextPosition();
    preferredX_ = 0;
    widest_ = 0;
    top_ = 0;
    horizontalScrollBar()->setValue(0);
    return old;
}

QWidget* makeTextViewer() { return new LineView; }

void LineView::clear() {
    LineIndex old = forgetText();
    setUtf8(QByteArray());
    // Qt paints large areas on the threads of its global pool, which stay idle for 30 s after, each with
    // the stack it used: about 1 MiB under Wine, so there they go with the text. On Linux they keep a few
    // KiB and stay, since the next open's first screen would otherwise wait for new threads to get a
    // turn on the cores, several times the screen's own time on busy cores. Where the pool is at work,
    // they are left to it. While the program ends there is no pool.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool && platform::idleThreadsKeepTheirStacks())
        pool->waitForDone(0);
    if (old.bytes().size() < letGoAside) {
        old = LineIndex();
        platform::giveBackFreedMemory();
        return;
    }
    try {
        platform::runDetached([old = std::move(old)]() mutable {
            // Nothing else holds the bytes unless the clipboard shares them.
            QByteArray bytes = old.bytes();
            old = LineIndex();
            if (bytes.isDetached())
                platform::givePagesBack(bytes.data(), bytes.size());
            bytes = QByteArray();
            platform::giveBackFreedMemory();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the text went here and now, with the work the thread would have done.
        platform::giveBackFreedMemory();
    }
}

void LineView::setUtf8(QByteArray bytes) {
    // Emptied first, so that running out of memory while indexing leaves an empty view and no half index.
    forgetText();
    try {
        // A screen reader's first question would count the whole text; it is counted now instead, so
        // that every question answers at once.
        index_ = LineIndex(std::move(bytes), QAccessible::isActive());
    } catch (...) {
        updateScrollBars();
        viewport()->update();
        throw;
    }
    updateScrollBars();
    viewport()->update();
    // Only the caret's return to the start is announced: an update event would carry the whole text.
    announceCaret();
}

void LineView::takeFocus() {
    // Another text shown while the view is open keeps the place the focus came from first.
    QWidget* focused = QApplication::focusWidget();
    if (!focusedBefore_ && focused != this)
        focusedBefore_ = focused;
    setFocus(Qt::OtherFocusReason);
}

void LineView::giveFocusBack() {
    QWidget* before = focusedBefore_;
    focusedBefore_ = nullptr;
    if (before && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
}

void LineView::setPlainText(const QString& text) { setUtf8(text.toUtf8()); }

QString LineView::toPlainText() const { return index_.text(TextPosition(), index_.end()); }

QString LineView::selectedText() const {
    const auto [from, to] = selection();
    return index_.text(from, to);
}

void LineView::selectAll() {
    anchor_ = TextPosition();
    caret_ = index_.end();
    viewport()->update();
    announceCaret();
}

void LineView::copy() const {
    if (hasSelection())
        putOnClipboard(false);
}

QRect LineView::cursorRect() const {
    const qreal x = std::clamp<qreal>(std::floor(layout_.screenX(caret_, scrollX())), -1e6, 1e6);
    return QRect(margin + int(x), clampToInt(margin + (caret_.line - top_) * rowHeight_), 1, rowHeight_);
}

std::pair<TextPosition, TextPosition> LineView::selection() const {
    return anchor_ < caret_ ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
}

void LineView::select(TextPosition anchor, TextPosition caret) {
    anchor_ = anchor;
    moveCaret(caret, true);
}

QRect LineView::characterRect(TextPosition position) const {
    const qreal left = layout_.screenX(position, scrollX());
    const qreal right = position.column < index_.lineLength(position.line)
                            ? layout_.screenX(moved(position, Motion::NextChar), scrollX())
                            : left + layout_.averageCharWidth();
    const int x = int(std::clamp<qreal>(std::floor(std::min(left, right)), -1e6, 1e6));
    const int y = clampToInt(margin + (position.line - top_) * rowHeight_);
    return QRect(margin + x, y, std::max(1, int(std::ceil(std::abs(right - left)))), rowHeight_);
}

TextPosition LineView::positionAt(QPoint point) const { return positionAt(point.x(), point.y()); }

TextPosition LineView::positionAt(qint64 x, qint64 y) const {
    // Counted wider than an int, so that a point at the int's edge cannot overflow.
    y -= margin;
    const qsizetype row = y >= 0 ? y / rowHeight_ : -((rowHeight_ - 1 - y) / rowHeight_);
    const qsizetype line = top_ + row;
    // Beyond the first or the last line, the mouse means the start or the end of the text.
    if (line < 0)
        return TextPosition();
    if (line >= lineCount())
        return index_.end();
    return TextPosition {line, layout_.columnAt(line, qreal(x) - margin, scrollX())};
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
    painter.setPen(palette().color(QPalette::Text));
    const QRect area = event->rect();
    const qsizetype from = top_ + std::max(0, area.top() - margin) / rowHeight_;
    const qsizetype to = std::min(lineCount() - 1, top_ + std::max(0, area.bottom() - margin) / rowHeight_);
    for (qsizetype line = from; line <= to; ++line)
        paintLine(painter, line, margin + int(line - top_) * rowHeight_, area.left() - margin,
                  area.right() - margin);
    if (caretShown_ && hasFocus() && caret_.line >= from && caret_.line <= to)
        painter.fillRect(cursorRect(), palette().brush(QPalette::Text));
    if (widthGrew_)
        updateScrollBars();
}

void LineView::paintLine(QPainter& painter, qsizetype line, int y, qreal left, qreal right) const {
    const QPalette& colours = palette();
    QTextLayout::FormatRange highlight;
    highlight.format.setBackground(colours.brush(QPalette::Highlight));
    highlight.format.setForeground(colours.brush(QPalette::HighlightedText));
    const auto [selectedFrom, selectedTo] = selection();
    const qsizetype count = layout_.pieceCount(line);
    const qsizetype selectionStart = line == selectedFrom.line ? selectedFrom.column : 0;
    const qsizetype selectionEnd = line == selectedTo.line ? selectedTo.column : index_.lineLength(line);
    const bool lineSelected = line >= selectedFrom.line && line <= selectedTo.line;
    auto [slot, x] = layout_.anchor(line, scrollX());
    // The pieces on screen are drawn one after the other from the one under the left edge.
    for (qsizetype drawn = 0; slot < count && x <= right && drawn < LineLayout::piecesPerRow;
         ++slot, ++drawn) {
        const LineLayout::Piece& piece = layout_.piece(line, layout_.pieceInSlot(line, slot));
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
    // A selected line end shows as a blank's width of highlight after the line's last piece.
    if (slot == count && lineSelected && line < selectedTo.line && x <= right)
        painter.fillRect(QRectF(margin + x, y, QFontMetricsF(font()).horizontalAdvance(u' '), rowHeight_),
                         colours.brush(QPalette::Highlight));
    noteWidth(layout_.lineWidth(line, false));
}

void LineView::resizeEvent(QResizeEvent*) {
    placeProgress();
    updateScrollBars();
}

void LineView::scrollContentsBy(int, int dy) {
    // The user moved the vertical bar; a top line the view set itself stays exact.
    if (dy != 0 && !settingTop_)
        top_ = LineLayout::topAt(verticalScrollBar()->value(), lastTop());
    viewport()->update();
}

void LineView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escape_) {
        escape_();
        event->accept();
        return;
    }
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
            setTopLine(top_ + (entry.motion == Motion::NextPage ? rows : -rows));
        }
        moveCaret(moved(caret_, entry.motion), entry.select);
        const bool vertical = entry.motion == Motion::NextLine || entry.motion == Motion::PreviousLine ||
                              entry.motion == Motion::NextPage || entry.motion == Motion::PreviousPage;
        if (!vertical)
            preferredX_ = layout_.contentX(caret_);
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
    preferredX_ = layout_.contentX(caret_);
    selecting_ = true;
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    lastMouse_ = event->position().toPoint();
    moveCaret(positionAt(lastMouse_), true);
    preferredX_ = layout_.contentX(caret_);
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
    all->setEnabled(lineCount() > 1 || index_.lineLength(0) > 0);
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
    } else if (event->timerId() == firstScreenTimer_.timerId()) {
        showFirstScreen();
    } else if (event->timerId() == progressTimer_.timerId()) {
        progressTimer_.stop();
        if (reading_)
            showProgress();
    } else if (event->timerId() == autoScrollTimer_.timerId()) {
        if (selecting_)
            moveCaret(positionAt(lastMouse_), true);
        else
            autoScrollTimer_.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

TextPosition LineView::moved(TextPosition from, Motion motion) const {
    const qsizetype last = lineCount() - 1;
    const qsizetype length = index_.lineLength(from.line);
    const auto atPreferredX = [this](qsizetype line) {
        return TextPosition {line, layout_.columnAtContentX(line, preferredX_)};
    };
    switch (motion) {
    case Motion::NextChar:
    case Motion::NextWord:
        if (from.column < length)
            return TextPosition {from.line,
                                 layout_.step(from, true,
                                              motion == Motion::NextChar ? QTextLayout::SkipCharacters
                                                                         : QTextLayout::SkipWords)};
        return from.line < last ? TextPosition {from.line + 1, 0} : from;
    case Motion::PreviousChar:
    case Motion::PreviousWord:
        if (from.column > 0)
            return TextPosition {from.line,
                                 layout_.step(from, false,
                                              motion == Motion::PreviousChar ? QTextLayout::SkipCharacters
                                                                             : QTextLayout::SkipWords)};
        return from.line > 0 ? index_.endOf(from.line - 1) : from;
    case Motion::NextLine:
        return from.line < last ? atPreferredX(from.line + 1) : TextPosition {from.line, length};
    case Motion::PreviousLine:
        return from.line > 0 ? atPreferredX(from.line - 1) : TextPosition();
    case Motion::NextPage:
        return atPreferredX(std::min(last, from.line + rowsOnScreen()));
    case Motion::PreviousPage:
        return atPreferredX(std::max<qsizetype>(0, from.line - rowsOnScreen()));
    case Motion::StartOfLine:
        return TextPosition {from.line, 0};
    case Motion::EndOfLine:
        return TextPosition {from.line, length};
    case Motion::StartOfText:
        return TextPosition();
    case Motion::EndOfText:
        return index_.end();
    }
    return from;
}

qreal LineView::scrollX() const { return qreal(horizontalScrollBar()->value()) * scrollScale_; }

void LineView::setScrollX(qreal x) {
    horizontalScrollBar()->setValue(int(std::clamp<qreal>(std::round(x / scrollScale_), 0, INT_MAX)));
}

qsizetype LineView::lastTop() const { return std::max<qsizetype>(0, lineCount() - rowsOnScreen()); }

void LineView::setTopLine(qsizetype top) {
    top = std::clamp<qsizetype>(top, 0, lastTop());
    // Where the bar is scaled, neighbouring top lines share a position of it.
    if (top != top_)
        viewport()->update();
    top_ = top;
    settingTop_ = true;
    verticalScrollBar()->setValue(LineLayout::barValue(top_, lastTop()));
    settingTop_ = false;
}

int LineView::rowsOnScreen() const { return std::max(1, (viewport()->height() - margin) / rowHeight_); }

qreal LineView::room() const { return std::max(0, viewport()->width() - 2 * margin - 1); }

void LineView::fontChanged() {
    rowHeight_ = std::max(1, int(std::ceil(QFontMetricsF(font()).lineSpacing())));
    layout_.setFont(font());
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
    layout_.setRoom(std::max<qreal>(1, room()));
    // The longest line is measured now; other lines widen the range once they have been on the screen.
    noteWidth(layout_.lineWidth(index_.longestLine()));
    widthGrew_ = false;
    const int rows = rowsOnScreen();
    QScrollBar* vertical = verticalScrollBar();
    settingTop_ = true;
    vertical->setRange(0, LineLayout::barMaximum(lastTop()));
    vertical->setPageStep(lastTop() > INT_MAX ? std::max(1, LineLayout::barValue(rows, lastTop())) : rows);
    vertical->setSingleStep(1);
    settingTop_ = false;
    setTopLine(top_);
    const qreal x = scrollX();
    const int width = viewport()->width();
    const qreal range = std::max<qreal>(0, std::ceil(widest_) + 2 * margin + 1 - width);
    // Content wider than the bar's int range moves several pixels for each of its steps.
    scrollScale_ = range > scrollRange ? std::ceil(range / scrollRange) : 1;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, int(std::ceil(range / scrollScale_)));
    horizontal->setPageStep(std::max(1, int(width / scrollScale_)));
    horizontal->setSingleStep(std::max(1, int(std::lround(layout_.averageCharWidth() / scrollScale_))));
    setScrollX(x);
}

void LineView::moveCaret(TextPosition to, bool select) {
    caret_ = to;
    if (!select)
        anchor_ = to;
    ensureCaretVisible();
    showCaret();
    viewport()->update();
    announceCaret();
}

void LineView::ensureCaretVisible() {
    const int rows = rowsOnScreen();
    if (caret_.line < top_)
        setTopLine(caret_.line);
    else if (caret_.line >= top_ + rows)
        setTopLine(caret_.line - rows + 1);
    noteWidth(layout_.lineWidth(caret_.line));
    if (widthGrew_)
        updateScrollBars();
    const qreal x = layout_.screenX(caret_, scrollX());
    if (x < 0 || x > room())
        setScrollX(layout_.scrollToShow(caret_, x, room()));
}

void LineView::showCaret() {
    caretShown_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        caretTimer_.start(flashTime / 2, this);
    else
        caretTimer_.stop();
}

void LineView::putOnClipboard(bool asSelection) const {
    const auto [from, to] = selection();
    QMimeData* shared = putSelectionOnClipboard(index_, from, to,
                                                asSelection ? QClipboard::Selection : QClipboard::Clipboard);
    if (asSelection)
        sharedSelection_ = shared;
}

void LineView::selectWordAt(TextPosition position) {
    std::tie(anchor_, caret_) = itemAt(position, QTextBoundaryFinder::Word);
    ensureCaretVisible();
    preferredX_ = layout_.contentX(caret_);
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
        QAccessibleTextSelectionEvent selected(self, clampToInt(index_.plainOffset(from)),
                                               clampToInt(index_.plainOffset(to)));
        selected.setCursorPosition(clampToInt(index_.plainOffset(caret_)));
        QAccessible::updateAccessibility(&selected);
    } else {
        QAccessibleTextCursorEvent moved(self, clampToInt(index_.plainOffset(caret_)));
        QAccessible::updateAccessibility(&moved);
    }
}

} // namespace toolkit
