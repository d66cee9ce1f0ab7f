#pragma once

#include "toolkit/Control.h"

class QColor;
class QLineEdit;
class QPlainTextEdit;

namespace toolkit {

enum class ScrollBars { None, Horizontal, Vertical, Both };

class TextBox : public Control {
public:
    enum class Lines { Single, Multi };
    explicit TextBox(Lines lines = Lines::Single);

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
    QPlainTextEdit* multi() const;
};

} // namespace toolkit
