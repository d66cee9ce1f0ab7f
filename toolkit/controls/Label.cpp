#include "toolkit/controls/Label.h"

#include <QFont>
#include <QLabel>

namespace toolkit {

// Keeps markup literal: "<b>" shows as typed, where QLabel's default format could render it as
// rich text.
Label::Label() : Control(new QLabel) { label()->setTextFormat(Qt::PlainText); }

QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }

QString Label::Text() const { return label()->text(); }

void Label::setText(const QString& text) {
    QLabel* shown = label();
    shown->setText(text);
    if (const qreal spacing = shown->font().letterSpacing(); spacing != 0 && spacing != 100) {
        QFont font = shown->font();
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
        shown->setFont(font);
    }
    shown->adjustSize();
    // A label at the window's right edge whose text would reach past it, as a wider face standing in for
    // its font's may, is drawn with its letters just closer instead, at its place. Spacing, unlike a
    // stretched face, needs no font of its own, which Windows takes tens of milliseconds to make.
    const QWidget* window = shown->parentWidget();
    const int room = window ? window->width() - shown->x() : 0;
    for (int spacing = 99; room > 0 && shown->width() > room && spacing >= 80; --spacing) {
        QFont font = shown->font();
        font.setLetterSpacing(QFont::PercentageSpacing, spacing);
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
