/*
 * Declares a push button control that reports clicks through its Click event and takes its text,
 * colours and flat style through setters.
 */
#pragma once

#include "toolkit/Control.h"

class QColor;
class QPushButton;

namespace toolkit {

enum class FlatStyle { Standard, Popup };

class Button : public Control {
public:
    Button();

    QString Text() const;
    void setText(const QString& text);
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    void setFlatStyle(FlatStyle style);

    Event<> Click;

private:
    QPushButton* button() const;
};

} // namespace toolkit
