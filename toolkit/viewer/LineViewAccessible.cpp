#include "toolkit/viewer/LineViewAccessible.h"

#include "toolkit/viewer/LineView.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <cmath>

namespace toolkit {

// The view's text, caret and selection for a screen reader, counted in UTF-16 units with "\n" line ends
// as Qt's accessibility interface counts them; a text longer than an int reaches clamps there. The counts
// are made from the bytes only when a reader asks.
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
        if (selectionIndex != 0 || !view()->hasSelection())
            return;
        const auto [from, to] = view()->selection();
        *startOffset = offset(from);
        *endOffset = offset(to);
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { setSelection(0, cursorPosition(), cursorPosition()); }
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
        return view()->textBetween(view()->plainPosition(startOffset), view()->plainPosition(endOffset));
    }
    // The whole text is never built for these: a line, or an item of the piece of a line around the
    // offset, is all a reader asks for.
    QString textAtOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        *startOffset = *endOffset = -1;
        if (boundary == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = characterCount();
            return text(0, *endOffset);
        }
        if (at < 0 || at > characterCount())
            return QString();
        const LineView::Position position = view()->plainPosition(at);
        const qsizetype lineStart = view()->plainStart(position.line);
        if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
            const qsizetype length = view()->unitsIn(position.line, 0, view()->lineLength(position.line));
            *startOffset = LineView::clampToInt(lineStart);
            *endOffset =
                LineView::clampToInt(std::min<qsizetype>(view()->plainLength(), lineStart + length + 1));
            return text(*startOffset, *endOffset);
        }
        if (position.column == view()->lineLength(position.line)) {
            // The line end is an item of its own.
            *startOffset = at;
            *endOffset = std::min(characterCount(), at + 1);
            return text(*startOffset, *endOffset);
        }
        const auto kind = boundary == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                  : QTextBoundaryFinder::Sentence;
        const auto [start, end] = view()->itemAt(position, kind);
        *startOffset = offset(start);
        *endOffset = offset(end);
        return view()->textBetween(start, end);
    }
    QString textBeforeOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        int start = 0;
        int end = 0;
        textAtOffset(at, boundary, &start, &end);
        *startOffset = *endOffset = -1;
        return start > 0 ? textAtOffset(start - 1, boundary, startOffset, endOffset) : QString();
    }
    QString textAfterOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        int start = 0;
        int end = 0;
        textAtOffset(at, boundary, &start, &end);
        *startOffset = *endOffset = -1;
        return end >= 0 && end < characterCount() ? textAtOffset(end, boundary, startOffset, endOffset)
                                                  : QString();
    }
    int characterCount() const override { return LineView::clampToInt(view()->plainLength()); }

    QRect characterRect(int at) const override {
        const LineView::Position position = view()->plainPosition(at);
        const qreal left = view()->screenX(position);
        const qreal right = position.column < view()->lineLength(position.line)
                                ? view()->screenX(view()->moved(position, LineView::Motion::NextChar))
                                : left + view()->averageCharWidth_;
        const qsizetype row = position.line - view()->verticalScrollBar()->value();
        const QRect inViewport(LineView::clampToInt(qsizetype(std::floor(left))) + LineView::margin,
                               LineView::clampToInt(LineView::margin + row * view()->rowHeight_),
                               std::max(1, int(std::ceil(right - left))), view()->rowHeight_);
        return QRect(view()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return offset(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    LineView* view() const { return static_cast<LineView*>(widget()); }
    int offset(LineView::Position position) const {
        return LineView::clampToInt(view()->plainOffset(position));
    }
};

QAccessibleInterface* accessibleLineView(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<LineView*>(object))
        return new LineViewAccessible(view);
    return nullptr;
}

} // namespace toolkit
