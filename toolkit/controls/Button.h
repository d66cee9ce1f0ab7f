#pragma once

#include "toolkit/controls/Control.h"

class QColor;
class QPushButton;

namespace toolkit {

class Picture;

// Popup looks flat until the mouse is over the button, and raised while it is.
enum class FlatStyle { Standard, Popup };

class Button : public Control {
public:
    Button();

    QString Text() const;
    void setText(const QString& text);
    void setForeColor(const QColor& color);
    // Transparent shows whatever lies behind the button.
    void setBackColor(const QColor& color);
    // Drawn over the button's face, scaled to fit with its proportions kept, centred.
    void setBackgroundImage(const Picture& picture);
    void setFlatStyle(FlatStyle style);

    Event<> Click;

private:
    QPushButton* button() const;
};

} // namespace toolkit
