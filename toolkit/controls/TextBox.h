#pragma once

#include "toolkit/controls/Control.h"

class QByteArray;
class QColor;
class QLineEdit;

namespace toolkit {

class LineView;

enum class ScrollBars { None, Horizontal, Vertical, Both };

class TextBox : public Control {
public:
    enum class Lines { Single, Multi };
    // A multi-line box is the window's text viewer: it shows any amount of text at once, read-only and
    // without wrapping, whatever setReadOnly and setWordWrap ask.
    explicit TextBox(Lines lines = Lines::Single);

    // Every line end of a multi-line box's text reads as "\n".
    QString Text() const;
    void setText(const QString& text);
    // For a multi-line box: the text as the bytes of a file in UTF-8, a leading byte-order mark skipped,
    // invalid bytes shown as U+FFFD. The box keeps the bytes and decodes only what it shows; when it runs
    // out of memory on the way it is left empty and the exception goes on to the caller.
    void setUtf8(QByteArray bytes);
    // A multi-line box also gives the memory its text took back to the system.
    void Clear();
    void setReadOnly(bool readOnly);
    bool ReadOnly() const;
    // The back colour holds while the box is disabled or read-only, too.
    void setBackColor(const QColor& color);
    QColor BackColor() const;
    void setScrollBars(ScrollBars scrollBars);
    void setWordWrap(bool wordWrap);

private:
    QLineEdit* line() const;
    LineView* view() const;
};

} // namespace toolkit
