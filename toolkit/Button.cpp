/*
 * Backs the toolkit's Button with a push button that can also carry a zoomed picture. A click
 * travels from Qt's clicked signal through runFromEventLoop to the Click event, while the setters
 * write straight to the widget or to its palette. The constructor creates the ButtonWidget that
 * the static casts in the other methods rely on.
 */
#include "toolkit/Button.h"

#include "toolkit/Picture.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPushButton>

namespace toolkit {
namespace {

class ButtonWidget : public QPushButton {
public:
    Picture picture;
    bool popup = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        // A flat button skips the style's own drawing, so a popup button without the mouse over it
        // shows the picture alone, with neither frame nor text.
        if (!isFlat())
            QPushButton::paintEvent(event);
        if (picture.isNull())
            return;
        QPainter painter(this);
        // While the button is raised, two pixels on each side are left for its frame.
        picture.drawZoomed(painter, isFlat() ? rect() : rect().adjusted(2, 2, -2, -2));
    }

    void enterEvent(QEnterEvent* event) override {
        if (popup)
            setFlat(false);
        QPushButton::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override {
        if (popup)
            setFlat(true);
        QPushButton::leaveEvent(event);
    }
};

} // namespace

Button::Button() : Control(new ButtonWidget) {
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

void Button::setBackgroundImage(const Picture& picture) {
    static_cast<ButtonWidget*>(button())->picture = picture;
    button()->update();
}

void Button::setFlatStyle(FlatStyle style) {
    static_cast<ButtonWidget*>(button())->popup = style == FlatStyle::Popup;
    button()->setFlat(style == FlatStyle::Popup);
}

} // namespace toolkit
