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

private:
    QLabel* label() const;
};

} // namespace toolkit
