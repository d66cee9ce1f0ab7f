#include "toolkit/controls/Form.h"

#include "toolkit/controls/Control.h"
#include "toolkit/controls/EventLoop.h"
#include "toolkit/controls/FocusRing.h"
#include "toolkit/controls/Picture.h"
#include "toolkit/controls/ScreenFit.h"
#include "toolkit/controls/SessionEnd.h"
#include "toolkit/platform/Window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace toolkit {
namespace {

// Qt announces a plain widget as a nameless filler; the window is a frame, named. A picture without a
// name is decoration, which a screen reader does not meet among the window's controls.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(told().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = told();
        return index >= 0 && index < children.size() ? children[index] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(told().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> told() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child && !(child->role() == QAccessible::Graphic && child->text(QAccessible::Name).isEmpty()))
                children << child;
        }
        return children;
    }
};

} // namespace

class Form::Window : public QWidget {
    Q_OBJECT

public:
    explicit Window(Form& owner) : owner_(owner) {
        ringTheFocus(*this, RingAround::WindowControl);
        installAccessibleFactory(accessibleAs<Window, WindowAccessible>);
        askBeforeSessionEnds(
            *this,
            [this] {
                return askToClose();
            },
            [this] {
                sessionEnding_ = true;
            });
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (!loaded_ && !event->spontaneous()) {
            loaded_ = true;
            owner_.orderTabStops();
            runFromEventLoop([this] {
                owner_.Load.Raise(&owner_);
            });
            owner_.focusFirstTabStop();
        }
        QWidget::showEvent(event);
    }

    // A control shown, hidden, moved or resized may cover others or uncover them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == this)
                owner_.coverControlsBehind();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* event) override {
        if (sessionEnding_ || askToClose())
            event->accept();
        else
            event->ignore();
    }

private:
    // A failing closing handler keeps the window open, so nothing closes that the user did not confirm.
    bool askToClose() {
        FormClosingEventArgs e;
        bool answered = false;
        runFromEventLoop([this, &e, &answered] {
            owner_.FormClosing.Raise(&owner_, e);
            answered = true;
        });
        return answered && !e.Cancel;
    }

    Form& owner_;
    bool loaded_ = false;
    bool sessionEnding_ = false;
};

Form::Form() : window_(std::make_unique<Window>(*this)) {}

Form::~Form() = default;

QWidget* Form::widget() const { return window_.get(); }

void Form::ControlCollection::Add(Control& control) {
    control.widget()->setParent(owner_.widget());
    control.widget()->lower();
    controls_.push_back(&control);
    control.widget()->installEventFilter(owner_.window_.get());
}

void Form::coverControlsBehind() {
    // A control that lies wholly behind a shown one that the user works in, as the wizard behind the
    // open text viewer, cannot be seen: Tab passes it by, so the keyboard cannot change it unseen, and
    // takes it again once nothing covers it, in the order it had.
    const std::vector<Control*>& controls = Controls.controls_;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        Control& control = *controls[i];
        QWidget* widget = control.widget();
        if (!control.covered_)
            control.uncoveredFocus_ = widget->focusPolicy();
        bool covered = false;
        for (std::size_t j = 0; j < i && !covered && control.uncoveredFocus_ != Qt::NoFocus; ++j) {
            const Control& front = *controls[j];
            covered = !front.widget()->isHidden() && !front.covered_ &&
                      front.uncoveredFocus_ != Qt::NoFocus &&
                      front.widget()->geometry().contains(widget->geometry());
        }
        if (covered == control.covered_)
            continue;
        control.covered_ = covered;
        widget->setFocusPolicy(covered ? Qt::NoFocus : control.uncoveredFocus_);
    }
}

void Form::setClientSize(int width, int height) { window_->setFixedSize(width, height); }

void Form::setBackColor(const QColor& color) { setPaletteColor(*window_, {QPalette::Window}, color); }

void Form::setIcon(const Picture& icon) { window_->setWindowIcon(QIcon(QPixmap::fromImage(icon.image()))); }

void Form::setAccessibleName(const QString& name) { window_->setAccessibleName(name); }

void Form::setMaximizeBox(bool maximizeBox) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint;
    if (maximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    window_->setWindowFlags(flags);
    maximizeBox_ = maximizeBox;
}

std::vector<Control*> Form::tabStops() const {
    std::vector<Control*> stops;
    std::copy_if(Controls.controls_.begin(), Controls.controls_.end(), std::back_inserter(stops),
                 [](const Control* control) {
                     return (control->covered_ ? control->uncoveredFocus_
                                               : control->widget()->focusPolicy()) != Qt::NoFocus;
                 });
    std::stable_sort(stops.begin(), stops.end(), [](const Control* a, const Control* b) {
        return a->TabIndex() < b->TabIndex();
    });
    return stops;
}

void Form::orderTabStops() {
    const std::vector<Control*> stops = tabStops();
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1]->widget(), stops[i]->widget());
}

void Form::focusFirstTabStop() {
    // Hidden and disabled controls take no focus, so the first one the user can reach gets it.
    for (Control* control : tabStops()) {
        if (!control->widget()->isHidden() && control->widget()->isEnabled() && !control->covered_) {
            control->widget()->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Form::Show() {
    platform::keepEmptyCaptionEmpty(*window_);
    if (!maximizeBox_)
        platform::offerNoResizeOrMaximize(*window_);
    const bool first = !placed_;
    if (first) {
        placed_ = true;
        // Centred on the screen the window opens on, its frame whole on the screen's available area.
        const QMargins frame = platform::desktopFrame(*window_);
        fitToScreen(frame);
        const QRect available = platform::availableArea(*window_->screen());
        placeOnScreen(*window_, available.center(), frame);
    }
    window_->show();
    // On Wayland Qt draws the window's decoration itself and knows it only once the window shows; a
    // window it leaves without room is fitted again before it is first drawn.
    if (first)
        fitToScreen(platform::desktopFrame(*window_));
}

void Form::Close() { window_->close(); }

} // namespace toolkit

#include "Form.moc"
