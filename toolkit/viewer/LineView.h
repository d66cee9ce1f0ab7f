#pragma once

#include "toolkit/controls/TextViewer.h"
#include "toolkit/viewer/LineIndex.h"
#include "toolkit/viewer/LineLayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QMimeData;
class QPainter;
class QProgressBar;

namespace toolkit {

class Reading;
class UserFile;

// A read-only view of plain text: the widget over a LineIndex of the text's bytes and a LineLayout of
// what is on screen. It decodes and lays out only what shows, so that a text of any length and any
// number of lines shows as soon as it is indexed. Lines never wrap.
class LineView : public QAbstractScrollArea, public TextViewer {
    Q_OBJECT

public:
    explicit LineView(QWidget* parent = nullptr);
    ~LineView() override;

    // Shows UTF-8 bytes: a leading byte-order mark is skipped, bytes that are not UTF-8 show as U+FFFD.
    // If indexing runs out of memory the view is left empty and the exception goes on to the caller; an
    // empty array gives all the memory back.
    void setUtf8(QByteArray bytes);
    // Shows an open file, as setUtf8 shows bytes: it is read and indexed on a thread of its own while the
    // view shows what has arrived, with a line below the text that tells how far the read has come; a read
    // error empties the view and calls failed. Showing other text, or none, cancels the read at once.
    void read(UserFile file, std::function<void()> failed) override;
    bool reading() const override { return reading_ != nullptr; }
    void setProgressName(const QString& name) override;
    void setPlainText(const QString& text) override;
    // The text with every line end read as "\n".
    QString toPlainText() const override;
    // Empties the view; a large text is let go of on a thread of its own, which then gives the memory
    // back, since the system takes a while to take back gigabytes.
    void clear() override;
    qsizetype lineCount() const { return index_.lineCount(); }
    const LineIndex& index() const { return index_; }

    QString selectedText() const;
    void selectAll();
    // Puts the selection on the clipboard; without a selection the clipboard keeps what it holds.
    void copy() const;
    // The caret's place in the viewport.
    QRect cursorRect() const;

    TextPosition caret() const { return caret_; }
    bool hasSelection() const { return anchor_ != caret_; }
    std::pair<TextPosition, TextPosition> selection() const;
    // Selects from anchor to caret, or only moves the caret where the two are the same.
    void select(TextPosition anchor, TextPosition caret);
    // The box a character takes in the viewport, the line end included; and the place at a point.
    QRect characterRect(TextPosition position) const;
    TextPosition positionAt(QPoint point) const;
    // The same for a point of any size, in the viewport's coordinates.
    TextPosition positionAt(qint64 x, qint64 y) const;
    // Takes the keyboard focus and notes where it came from; gives it back there, if that is still there
    // to take it.
    void takeFocus() override;
    void giveFocusBack() override;
    // What Escape does in the view.
    void setEscape(std::function<void()> escape) override { escape_ = std::move(escape); }

    // The word, grapheme or sentence around a place, by QTextBoundaryFinder's kind.
    std::pair<TextPosition, TextPosition> itemAt(TextPosition position, int kind) const {
        return layout_.itemAt(position, kind);
    }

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

    TextPosition moved(TextPosition from, Motion motion) const;
    void paintLine(QPainter& painter, qsizetype line, int y, qreal left, qreal right) const;
    qreal scrollX() const;
    void setScrollX(qreal x);
    qsizetype lastTop() const;
    void setTopLine(qsizetype top);
    int rowsOnScreen() const;
    qreal room() const;
    void fontChanged();
    void noteWidth(qreal width) const;
    void updateScrollBars();
    void moveCaret(TextPosition to, bool select);
    void ensureCaretVisible();
    void showCaret();
    void putOnClipboard(bool asSelection) const;
    void selectWordAt(TextPosition position);
    void offerSelection() const;
    void announceCaret() const;
    // Cancels a read and empties the view; gives the text it showed, for the caller to let go of.
    LineIndex forgetText();
    void arrived(LineIndex::Found found);
    void placeProgress();
    void showProgress();
    void hideProgress();
    // A screen reader hears that the text is busy while it is read, and when it is no longer.
    void announceBusy();
    void showFirstScreen();

    LineIndex index_;
    LineLayout layout_ {index_};

    TextPosition anchor_;
    TextPosition caret_;
    // The line in the top row; the vertical bar shows it, scaled for texts of more lines than an int holds.
    qsizetype top_ = 0;
    bool settingTop_ = false;
    // Where in the content the caret goes back to when it moves up or down.
    qreal preferredX_ = 0;
    bool caretShown_ = false;
    bool selecting_ = false;
    QPoint lastMouse_;
    QBasicTimer caretTimer_;
    QBasicTimer autoScrollTimer_;

    int rowHeight_ = 1;
    // Content pixels per step of the horizontal scroll bar, above 1 for lines wider than its int range.
    qreal scrollScale_ = 1;
    mutable qreal widest_ = 0;
    mutable bool widthGrew_ = false;
    // The selection to paste that shares the text's bytes, while the clipboard still holds it.
    mutable QPointer<QMimeData> sharedSelection_;

    std::unique_ptr<Reading> reading_;
    QProgressBar* progress_ = nullptr;
    QBasicTimer progressTimer_;
    QBasicTimer firstScreenTimer_;
    QString progressName_;
    QPointer<QWidget> focusedBefore_;
    std::function<void()> escape_;
};

} // namespace toolkit
