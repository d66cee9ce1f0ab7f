/*
 * Ties a QWidget's show and close events to the Form's own events. The first show raises Load and
 * each close request raises FormClosing, both through runFromEventLoop, and the closing handlers'
 * answer decides whether Qt may close the window.
 */
#include "toolkit/Form.h"

#include "toolkit/Control.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

namespace toolkit {

class Form::Window : public QWidget {
public:
    explicit Window(Form& owner) : owner_(owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        // Spontaneous show events come from the window system, as when a minimised window is
        // restored, and do not count as a first show.
        if (!loaded_ && !event->spontaneous()) {
            // Set before the handlers run, so a handler that shows the window again cannot raise
            // Load twice.
            loaded_ = true;
            runFromEventLoop([this] {
                EventArgs e;
                owner_.Load.Raise(&owner_, e);
            });
        }
        QWidget::showEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        // A failing closing handler keeps the window open, so nothing closes that the user did not confirm.
        FormClosingEventArgs e;
        bool answered = false;
        runFromEventLoop([this, &e, &answered] {
            owner_.FormClosing.Raise(&owner_, e);
            answered = true;
        });
        if (answered && !e.Cancel)
            event->accept();
        else
            event->ignore();
    }

private:
    Form& owner_;
    bool loaded_ = false;
};

Form::Form() : window_(std::make_unique<Window>(*this)) {}

Form::~Form() = default;

QWidget* Form::widget() const { return window_.get(); }

void Form::ControlCollection::Add(Control& control) {
    control.widget()->setParent(owner_.widget());
    control.widget()->lower();
}

void Form::setClientSize(int width, int height) { window_->resize(width, height); }

void Form::Show() { window_->show(); }

void Form::Close() { window_->close(); }

} // namespace toolkit
