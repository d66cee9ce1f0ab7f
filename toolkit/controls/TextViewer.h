#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace toolkit {

class UserFile;

// What a multi-line TextBox needs of the text viewer it is: the viewer is built on the controls, so the
// box knows it only by this face, and the viewer gives the one implementation (makeTextViewer).
class TextViewer {
public:
    virtual ~TextViewer() = default;

    // Every line end reads as "\n".
    virtual QString toPlainText() const = 0;
    virtual void setPlainText(const QString& text) = 0;
    // Empties the viewer and gives the memory its text took back to the system.
    virtual void clear() = 0;
    // Shows an open file, read on a thread of its own; a read that fails later calls failed.
    virtual void read(UserFile file, std::function<void()> failed) = 0;
    virtual bool reading() const = 0;
    // What a screen reader calls the line that tells how far a read has come.
    virtual void setProgressName(const QString& name) = 0;
    // What Escape does in the viewer.
    virtual void setEscape(std::function<void()> escape) = 0;
    // Takes the keyboard focus and notes where it came from; gives it back there, if that is still there
    // to take it.
    virtual void takeFocus() = 0;
    virtual void giveFocusBack() = 0;
};

// A new text viewer, as the widget it is.
QWidget* makeTextViewer();

} // namespace toolkit
