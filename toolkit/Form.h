#pragma once

#include "toolkit/Event.h"

#include <memory>

class QWidget;

namespace toolkit {

class Control;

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
    };
    ControlCollection Controls{*this};

    void setClientSize(int width, int height);
    void Show();
    void Close();

    Event<> Load;
    Event<FormClosingEventArgs> FormClosing;

    QWidget* widget() const;

private:
    class Window;
    std::unique_ptr<Window> window_;
};

} // namespace toolkit
