#include "toolkit/controls/Form.h"

#include "toolkit/base/Drawing.h"
#include "toolkit/controls/Control.h"
#include "toolkit/controls/FocusRing.h"
#include "toolkit/controls/Picture.h"
#include "toolkit/controls/ScreenFit.h"
#include "toolkit/platform/Window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QRawFont>
#include <QScreen>
#include <QSessionManager>
#include <QShowEvent>
#include <QSizeF>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <cmath>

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

// A font measured as the window's design measured its own: the alphabet's average width, and the line's
// height in whole pixels, from the ascent and descent the font gives for Windows' text metrics, each
// rounded. Neither the font's average-width entry nor its fractional line height serves: on some fonts
// they disagree with the glyphs. A font without those metrics falls back to Qt's whole pixels.
QSizeF designMeasure(const QFont& font) {
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double width = QFontMetricsF(font).horizontalAdvance(alphabet) / double(alphabet.size());
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    if (!raw.isValid() || os2.size() < 78 || raw.unitsPerEm() <= 0) {
        const QFontMetrics metrics(font);
        return {width, double(metrics.ascent() + metrics.descent())};
    }
    const auto unsigned16 = [&os2](int offset) {
        return int(quint8(os2[offset])) << 8 | int(quint8(os2[offset + 1]));
    };
    const double scale = raw.pixelSize() / raw.unitsPerEm();
    return {width, double(std::lround(unsigned16(74) * scale) + std::lround(unsigned16(76) * scale))};
}

} // namespace

class Form::Window : public QWidget {
    Q_OBJECT

public:
    explicit Window(Form& owner) : owner_(owner) {
        ringTheFocus(*this, RingAround::WindowControl);
        installAccessibleFactory(accessibleAs<Window, WindowAccessible>);
        // The desktop's session asks before it ends (Windows' WM_QUERYENDSESSION, the X11 session
        // manager), while it can still be cancelled: the closing handler's questions come then, and a
        // cancelled close cancels the session's end. The close that follows asks nothing more.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (isHidden() || !manager.allowsInteraction())
                return;
            // On X11 release() tells the session manager that the user let the session end, which a desktop
            // takes as the answer; Qt ends a cancelled interaction itself, and says it was cancelled.
            if (askToClose()) {
                sessionEnding_ = true;
                manager.release();
            } else {
                manager.cancel();
            }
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

void Form::setAutoScaleDimensions(QSize dimensions) { autoScaleDimensions_ = dimensions; }

QSize Form::measuredFontDimensions() const {
    // The design font, or the face that stands in for it at the same sizes, measures as the reference
    // dimensions on every system, so the window keeps its size there whatever the font's tables say;
    // another font measures in proportion to it. Halves round to even, as the design's toolkit rounds.
    const QFont designFont = DefaultFont();
    // The design font itself, as the window has it at start, needs no measuring.
    if (window_->font() == designFont)
        return autoScaleDimensions_;
    const QSizeF design = designMeasure(designFont);
    const QSizeF font = designMeasure(window_->font());
    if (design.isEmpty())
        return autoScaleDimensions_;
    return {int(std::nearbyint(autoScaleDimensions_.width() * font.width() / design.width())),
            int(std::nearbyint(autoScaleDimensions_.height() * font.height() / design.height()))};
}

void Form::PerformAutoScale() {
    const QSize measured = measuredFontDimensions();
    if (measured == autoScaleDimensions_ || autoScaleDimensions_.isEmpty())
        return;
    scalePlaces(double(measured.width()) / autoScaleDimensions_.width(),
                double(measured.height()) / autoScaleDimensions_.height());
}

void Form::scalePlaces(double x, double y) {
    const auto scaled = [x, y](const QRect& r) {
        return QRect(int(std::lround(r.x() * x)), int(std::lround(r.y() * y)),
                     int(std::lround(r.width() * x)), int(std::lround(r.height() * y)));
    };
    for (Control* control : Controls.controls_)
        control->widget()->setGeometry(scaled(control->widget()->geometry()));
    window_->setFixedSize(scaled(QRect(QPoint(), window_->size())).size());
}

void Form::fitToScreen(const QMargins& frame) {
    const double fit = fittingScale(window_->size(), roomOnScreen(*window_, frame));
    if (fit >= 1)
        return;
    // A window at a scale the screen has no room for is drawn at the largest that fits, everything in
    // the same proportions, so that no control lies off the screen where Tab would still reach it.
    for (Control* control : Controls.controls_) {
        QWidget* widget = control->widget();
        control->fontScale_ *= fit;
        if (widget->testAttribute(Qt::WA_SetFont)) {
            QFont font = widget->font();
            font.setPointSizeF(font.pointSizeF() * fit);
            widget->setFont(font);
        }
    }
    QFont font = window_->font();
    font.setPointSizeF(font.pointSizeF() * fit);
    window_->setFont(font);
    setDrawnScale(*window_, drawnScale(window_.get()) * fit);
    scalePlaces(fit, fit);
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
