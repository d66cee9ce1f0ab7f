#include "toolkit/Button.h"

#include <QPushButton>

namespace toolkit {

Button::Button() : Control(new QPushButton) {
    // Enter clicks a focused button as the space bar does, as on the platform the window comes from.
    button()->setAutoDefault(true);
    QObject::connect(button(), &QPushButton::clicked, button(), [this] {
        runFromEventLoop([this] {
            EventArgs e;
            Click.Raise(this, e);
        });
    });
}

QPushButton* Button::button() const { return static_cast<QPushButton*>(widget()); }

QString Button::Text() const { return button()->text(); }

void Button::setText(const QString& text) { button()->setText(text); }

void Button::setForeColor(const QColor& color) {
    QPalette palette = button()->palette();
    palette.setColor(QPalette::ButtonText, color);
    button()->setPalette(palette);
}

void Button::setBackColor(const QColor& color) {
    QPalette palette = button()->palette();
    palette.setColor(QPalette::Button, color);
    button()->setPalette(palette);
}

void Button::setFlatStyle(FlatStyle style) { button()->setFlat(style == FlatStyle::Popup); }

} // namespace toolkit
