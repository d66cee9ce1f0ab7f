/*
 * Shows plain text in a QLabel that is resized to fit whenever its text is set, with colours kept
 * in the widget's palette.
 */
#include "toolkit/Label.h"

#include <QLabel>

namespace toolkit {

Label::Label() : Control(new QLabel) { label()->setTextFormat(Qt::PlainText); }

QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }

QString Label::Text() const { return label()->text(); }

void Label::setText(const QString& text) {
    label()->setText(text);
    label()->adjustSize();
}

void Label::setAlignment(Qt::Alignment alignment) { label()->setAlignment(alignment); }

void Label::setForeColor(const QColor& color) {
    QPalette palette = label()->palette();
    palette.setColor(QPalette::WindowText, color);
    label()->setPalette(palette);
}

void Label::setBackColor(const QColor& color) {
    QPalette palette = label()->palette();
    palette.setColor(QPalette::Window, color);
    label()->setPalette(palette);
    // Only a fully opaque colour (alpha 255) is painted; with a lower alpha, whatever lies behind
    // the label shows through.
    label()->setAutoFillBackground(color.alpha() == 255);
}

} // namespace toolkit
