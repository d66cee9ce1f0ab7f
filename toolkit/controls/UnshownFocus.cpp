#include "toolkit/controls/UnshownFocus.h"

#include <QWidget>

namespace toolkit {

UnshownFocusUnheard::UnshownFocusUnheard() {
    if (living_++ == 0)
        previous_ = QAccessible::installUpdateHandler(&UnshownFocusUnheard::hear);
}

UnshownFocusUnheard::~UnshownFocusUnheard() {
    if (--living_ == 0)
        QAccessible::installUpdateHandler(previous_);
}

void UnshownFocusUnheard::hear(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Focus) {
        const auto* widget = qobject_cast<const QWidget*>(event->object());
        if (widget && !widget->window()->isVisible())
            return;
    }
    if (previous_) {
        previous_(event);
        return;
    }
    // Without a handler of its own Qt hands the event to the platform's accessibility, which it does
    // only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&UnshownFocusUnheard::hear);
}

} // namespace toolkit
