#include "toolkit/controls/Label.h"

#include <QFont>
#include <QLabel>

namespace toolkit {

Label::Label() : Control(new QLabel) { label()->setTextFormat(Qt::PlainText); }

QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }

QString Label::Text() const { return label()->text(); }

void Label::setText(const QString& text) {
    QLabel* shown = label();
    shown->setText(text);
    if (shown->font().stretch() != QFont::AnyStretch) {
        QFont font = shown->font();
        font.setStretch(QFont::AnyStretch);
        shown->setFont(font);
    }
    shown->adjustSize();
    // A label at the window's right edge whose text would reach past it, as a wider face standing in for
    // its font's may, is drawn just narrower instead, at its place.
    const QWidget* window = shown->parentWidget();
    const int room = window ? window->width() - shown->x() : 0;
    for (int stretch = 99; room > 0 && shown->width() > room && stretch >= 80; --stretch) {
        QFont font = shown->font();
        font.setStretch(stretch);
        shown->setFont(font);
        shown->adjustSize();
    }
    setAccessibleName(text);
}

void Label::setAlignment(Qt::Alignment alignment) { label()->setAlignment(alignment); }

void Label::setForeColor(const QColor& color) { setPaletteColor(*label(), {QPalette::WindowText}, color); }

void Label::setBackColor(const QColor& color) { setPaletteColor(*label(), {QPalette::Window}, color); }

void Label::setBuddy(Control& control) { label()->setBuddy(control.widget()); }

} // namespace toolkit
