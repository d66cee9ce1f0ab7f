#pragma once

#include "toolkit/controls/Control.h"

#include <functional>

class QColor;
class QLineEdit;

namespace toolkit {

class TextViewer;
class UserFile;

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
    // A multi-line box also gives the memory its text took back to the system.
    void Clear();
    void setReadOnly(bool readOnly);
    bool ReadOnly() const;
    // The back colour holds while the box is disabled or read-only, too.
    void setBackColor(const QColor& color);
    QColor BackColor() const;
    void setScrollBars(ScrollBars scrollBars);
    void setWordWrap(bool wordWrap);

    // For a multi-line box: shows an open file as UTF-8, a leading byte-order mark skipped, invalid bytes
    // shown as U+FFFD. The file is read on a thread of its own while the box shows what has arrived, and
    // is closed once read; a read error empties the box and calls failed. Other text, or Clear, cancels
    // the read at once.
    void read(UserFile file, std::function<void()> failed);
    bool reading() const;
    // What a screen reader calls the line below the text that tells how far a read has come.
    void setProgressName(const QString& name);
    // What Escape does in a multi-line box.
    void setEscape(std::function<void()> escape);
    // Takes the keyboard focus and notes where it came from; gives it back there, if that is still there
    // to take it.
    void takeFocus();
    void giveFocusBack();

private:
    QLineEdit* line() const;
    TextViewer* viewer_ = nullptr;
};

} // namespace toolkit
