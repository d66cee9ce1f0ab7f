#include "toolkit/viewer/LineViewAccessible.h"

#include "toolkit/viewer/LineView.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace toolkit {
namespace {

// The most UTF-16 units one answer carries, 1 MiB: a whole text of hundreds of megabytes would be more
// than one message on the accessibility bus may hold, and the bus would drop the program for it.
constexpr int readAtOnce = 1 << 19;

} // namespace

// The view's text, caret and selection for a screen reader, counted in UTF-16 units with "\n" line ends
// as Qt's accessibility interface counts them; a text longer than an int reaches clamps there. The counts
// come from the view's line index, which makes them from the bytes only when a reader asks.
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
        state.busy = view()->reading();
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
        view()->select(index().plainPosition(startOffset), index().plainPosition(endOffset));
    }

    int cursorPosition() const override { return offset(view()->caret()); }
    void setCursorPosition(int position) override {
        const TextPosition place = index().plainPosition(position);
        view()->select(place, place);
    }

    QString text(QAccessible::Text kind) const override { return QAccessibleWidget::text(kind); }
    QString text(int startOffset, int endOffset) const override {
        int start = startOffset;
        int end = endOffset;
        return bounded(startOffset, &start, &end);
    }
    // The whole text is never built for these: a line, or an item of the piece of a line around the
    // offset, is all a reader asks for.
    QString textAtOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        *startOffset = *endOffset = -1;
        if (boundary == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = characterCount();
            return bounded(at, startOffset, endOffset);
        }
        if (at < 0 || at > characterCount())
            return QString();
        const TextPosition position = index().plainPosition(at);
        if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
            const qsizetype lineStart = index().plainStart(position.line);
            const qsizetype length = index().plainLineLength(position.line);
            *startOffset = clampToInt(lineStart);
            *endOffset = clampToInt(std::min<qsizetype>(index().plainLength(), lineStart + length + 1));
            return bounded(at, startOffset, endOffset);
        }
        if (position.column == index().lineLength(position.line)) {
            // The line end is an item of its own.
            *startOffset = at;
            *endOffset = clampToInt(std::min<qsizetype>(characterCount(), qsizetype(at) + 1));
            return text(*startOffset, *endOffset);
        }
        const auto kind = boundary == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                  : QTextBoundaryFinder::Sentence;
        const auto [start, end] = view()->itemAt(position, kind);
        *startOffset = offset(start);
        *endOffset = offset(end);
        return index().text(start, end);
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
    int characterCount() const override { return clampToInt(index().plainLength()); }

    QRect characterRect(int at) const override {
        const QRect inViewport = view()->characterRect(index().plainPosition(at));
        return QRect(view()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        // Mapped wider than an int, so that a point far above the view is above the text too, however
        // many lines lie above the view.
        const QPoint origin = view()->viewport()->mapToGlobal(QPoint(0, 0));
        return offset(view()->positionAt(qint64(point.x()) - origin.x(), qint64(point.y()) - origin.y()));
    }
    void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    LineView* view() const { return static_cast<LineView*>(widget()); }
    const LineIndex& index() const { return view()->index(); }
    int offset(TextPosition position) const { return clampToInt(index().plainOffset(position)); }

    // The text from start to end, or as much of it around at as one answer carries; start and end become
    // the offsets of what it holds.
    // Offsets beyond the text mean its ends; the sums are made wider than an int, whatever is asked.
    QString bounded(int at, int* start, int* end) const {
        const qsizetype length = index().plainLength();
        qsizetype first = std::clamp<qsizetype>(*start, 0, length);
        qsizetype last = std::clamp<qsizetype>(*end, 0, length);
        if (first >= last) {
            *start = *end = clampToInt(first);
            return QString();
        }
        if (last - first > readAtOnce) {
            first = std::clamp<qsizetype>(qsizetype(at) - readAtOnce / 2, first, last - readAtOnce);
            last = first + readAtOnce;
        }
        const TextPosition from = index().plainPosition(first);
        TextPosition to = index().plainPosition(last);
        // A place is never inside a character: one that would part a surrogate pair ends before it.
        if (index().plainOffset(to) - index().plainOffset(from) > readAtOnce)
            to = index().plainPosition(last - 1);
        *start = offset(from);
        *end = offset(to);
        return index().text(from, to);
    }
};

// The area the text is drawn in passes its focus on to the view, so Qt reports it focused too; a screen
// reader then meets two focused objects where the text alone has the focus.
class ViewportAccessible : public QAccessibleWidget {
public:
    explicit ViewportAccessible(QWidget* viewport) : QAccessibleWidget(viewport, QAccessible::Client) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        return state;
    }
};

QAccessibleInterface* accessibleLineView(const QString&, QObject* object) {
    if (auto* view = qobject_cast<LineView*>(object))
        return new LineViewAccessible(view);
    if (auto* view = qobject_cast<LineView*>(object->parent()); view && view->viewport() == object)
        return new ViewportAccessible(view->viewport());
    return nullptr;
}

} // namespace toolkit
