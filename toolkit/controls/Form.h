#pragma once

#include "toolkit/base/Event.h"

#include <QSize>

#include <memory>
#include <vector>

class QColor;
class QMargins;
class QString;
class QWidget;

namespace toolkit {

class Control;
class Picture;

// The window. Load comes once, just before it first shows; every way of closing it raises FormClosing first.
class Form : public Object {
public:
    Form();
    ~Form() override;

    class ControlCollection {
    public:
        // The first control added lies in front of those added after it.
        void Add(Control& control);

    private:
        friend class Form;
        explicit ControlCollection(Form& owner) : owner_(owner) {}
        Form& owner_;
        std::vector<Control*> controls_;
    };
    ControlCollection Controls {*this};

    // A fixed frame: the user cannot resize the window.
    void setClientSize(int width, int height);
    void setBackColor(const QColor& color);
    void setIcon(const Picture& icon);
    // The name a screen reader announces for the window, whose caption stays empty.
    void setAccessibleName(const QString& name);
    // Without the maximize box the desktop offers neither maximizing nor resizing the fixed frame.
    void setMaximizeBox(bool maximizeBox);
    // The reference font dimensions the places and sizes were laid out for; when the window's font
    // measures otherwise, PerformAutoScale scales every place and size by the ratio.
    void setAutoScaleDimensions(QSize dimensions);
    void PerformAutoScale();
    // The window's font measured as the design measured it: the alphabet's average width and the line's
    // height, in whole pixels.
    QSize measuredFontDimensions() const;

    void Show();
    void Close();

    Event<> Load;
    Event<FormClosingEventArgs> FormClosing;

    QWidget* widget() const;

private:
    class Window;
    std::vector<Control*> tabStops() const;
    void orderTabStops();
    void coverControlsBehind();
    void scalePlaces(double x, double y);
    void fitToScreen(const QMargins& frame);
    void focusFirstTabStop();

    std::unique_ptr<Window> window_;
    QSize autoScaleDimensions_ {6, 13};
    bool placed_ = false;
    bool maximizeBox_ = true;
};

} // namespace toolkit
