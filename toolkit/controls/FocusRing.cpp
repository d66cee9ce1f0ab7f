#include "toolkit/controls/FocusRing.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusFrame>
#include <QMenuBar>
#include <QPainter>
#include <QRegion>

namespace toolkit {
namespace {

constexpr int focusRingWidth = 2;

// Once a key was pressed in the program, a dialog opened afterwards rings its focus at once.
bool keyboardUsed = false;

// The ring lies around the control, in front of its neighbours; where the control meets the window's
// edge, on the control's own border. A QFocusFrame, since Qt keeps those out of what a screen reader is
// told.
class FocusRing : public QFocusFrame {
public:
    FocusRing(QWidget* window, RingAround around) : QFocusFrame(window), window_(window), around_(around) {
        hide();
        qApp->installEventFilter(this);
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            follow(now);
        });
        follow(QApplication::focusWidget());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !shown_) {
            shown_ = keyboardUsed = true;
            follow(QApplication::focusWidget());
        }
        return QFocusFrame::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFocusRing(painter, rect() & QRect(mapFrom(window_, QPoint(0, 0)), window_->size()));
    }

private:
    void follow(QWidget* focused) {
        if (!shown_ || !focused || focused->window() != window_)
            return;
        if (focused == window_) {
            setWidget(nullptr);
            return;
        }
        if (around_ == RingAround::WindowControl) {
            // The control itself, not the part of it that holds the focus.
            while (focused->parentWidget() != window_)
                focused = focused->parentWidget();
        } else if (qobject_cast<QComboBox*>(focused->parentWidget())) {
            // A list the user can type into, not the line edit inside it.
            focused = focused->parentWidget();
        }
        // The menu strip rings the item the keyboard is on instead.
        setWidget(qobject_cast<QMenuBar*>(focused) ? nullptr : focused);
    }

    QWidget* const window_;
    const RingAround around_;
    bool shown_ = keyboardUsed;
};

} // namespace

void ringTheFocus(QWidget& window, RingAround around) { new FocusRing(&window, around); }

void drawFocusRing(QPainter& painter, const QRect& rect) {
    const QRegion ring = QRegion(rect) - QRegion(rect.adjusted(focusRingWidth, focusRingWidth,
                                                               -focusRingWidth, -focusRingWidth));
    painter.save();
    painter.setClipRegion(ring, Qt::IntersectClip);
    painter.fillRect(rect, Qt::black);
    painter.restore();
}

// The ring lies around the focused control and in front of its neighbours; it has no mask, so that it may
// lie on the control's own border where the control meets the window's edge.
std::optional<int> focusRingMetric(QStyle::PixelMetric metric) {
    if (metric == QStyle::PM_FocusFrameHMargin || metric == QStyle::PM_FocusFrameVMargin)
        return focusRingWidth;
    return std::nullopt;
}

std::optional<int> focusRingHint(QStyle::StyleHint hint) {
    if (hint == QStyle::SH_FocusFrame_AboveWidget)
        return 1;
    if (hint == QStyle::SH_FocusFrame_Mask)
        return 0;
    return std::nullopt;
}

} // namespace toolkit
