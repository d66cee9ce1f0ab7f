#pragma once

#include "toolkit/controls/Control.h"

#include <Qt>

class QColor;
class QLabel;

namespace toolkit {

class Label : public Control {
public:
    Label();

    QString Text() const;
    // A label sizes itself to its text, so a longer text widens it towards the right.
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    // The control this label captions. A screen reader on Linux names a list by its value and reads the
    // caption through this relation; Qt makes it from a label's buddy.
    void setBuddy(Control& control);

private:
    QLabel* label() const;
};

} // namespace toolkit
