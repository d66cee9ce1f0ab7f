#pragma once

#include "toolkit/Control.h"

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
