#include "toolkit/controls/Button.h"

#include "toolkit/controls/EventLoop.h"
#include "toolkit/controls/Picture.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <qdrawutil.h>

namespace toolkit {
namespace {

// Paints its face itself: a style draws the face in its own shades of the button colour (Fusion lightens
// it and lays a gradient over it), where a button that names a back colour shows exactly that colour,
// and a transparent one shows what lies behind it. The picture fills the whole face, and the raised
// frame lies over its edge.
class ButtonWidget : public QPushButton {
public:
    Picture picture;
    bool popup = false;

private:
    bool hovered = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.fillRect(rect(), palette().button());
        picture.drawZoomed(painter, rect());
        const bool pressed = isDown() || isChecked();
        if (!popup) {
            qDrawWinButton(&painter, rect(), palette(), pressed);
        } else if (hovered && isEnabled()) {
            // Popup is flat until the mouse is over it, then raised by a thin frame.
            qDrawShadeRect(&painter, rect(), palette(), pressed, 1);
        }
        if (pressed && !popup)
            option.rect.translate(1, 1);
        // The focus shows as the window's focus ring around the button.
        style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
    }

    void enterEvent(QEnterEvent* event) override {
        hovered = true;
        update();
        QPushButton::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override {
        hovered = false;
        update();
        QPushButton::leaveEvent(event);
    }
};

} // namespace

Button::Button() : Control(new ButtonWidget) {
    // Enter clicks a focused button as the space bar does, as on the platform the window comes from.
    button()->setAutoDefault(true);
    QObject::connect(button(), &QPushButton::clicked, button(), raiseFromEventLoop(this, Click));
}

QPushButton* Button::button() const { return static_cast<QPushButton*>(widget()); }

QString Button::Text() const { return button()->text(); }

void Button::setText(const QString& text) {
    button()->setText(text);
    setAccessibleName(text);
}

void Button::setForeColor(const QColor& color) { setPaletteColor(*button(), {QPalette::ButtonText}, color); }

void Button::setBackColor(const QColor& color) { setPaletteColor(*button(), {QPalette::Button}, color); }

void Button::setBackgroundImage(const Picture& picture) {
    static_cast<ButtonWidget*>(button())->picture = picture;
    button()->update();
}

void Button::setFlatStyle(FlatStyle style) {
    static_cast<ButtonWidget*>(button())->popup = style == FlatStyle::Popup;
    button()->update();
}

} // namespace toolkit
