#include "toolkit/controls/Label.h"

#include <QLabel>

namespace toolkit {

Label::Label() : Control(new QLabel) { label()->setTextFormat(Qt::PlainText); }

QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }

QString Label::Text() const { return label()->text(); }

void Label::setText(const QString& text) {
    label()->setText(text);
    label()->adjustSize();
    setAccessibleName(text);
}

void Label::setAlignment(Qt::Alignment alignment) { label()->setAlignment(alignment); }

void Label::setForeColor(const QColor& color) { setPaletteColor(*label(), {QPalette::WindowText}, color); }

void Label::setBackColor(const QColor& color) { setPaletteColor(*label(), {QPalette::Window}, color); }

void Label::setBuddy(Control& control) { label()->setBuddy(control.widget()); }

} // namespace toolkit
