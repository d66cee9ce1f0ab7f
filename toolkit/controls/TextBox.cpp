#include "toolkit/controls/TextBox.h"

#include "toolkit/platform/Memory.h"
#include "toolkit/viewer/LineView.h"

#include <QLineEdit>

namespace toolkit {
namespace {

QWidget* makeEditor(TextBox::Lines lines) {
    if (lines == TextBox::Lines::Multi)
        return new LineView;
    // QLineEdit keeps at most 32767 characters and cuts a longer paste there, as a text box does.
    return new QLineEdit;
}

} // namespace

TextBox::TextBox(Lines lines) : Control(makeEditor(lines)) {}

QLineEdit* TextBox::line() const { return qobject_cast<QLineEdit*>(widget()); }

LineView* TextBox::view() const { return qobject_cast<LineView*>(widget()); }

QString TextBox::Text() const { return line() ? line()->text() : view()->toPlainText(); }

void TextBox::setText(const QString& text) {
    if (line())
        line()->setText(text);
    else
        view()->setPlainText(text);
}

void TextBox::setUtf8(QByteArray bytes) { view()->setUtf8(std::move(bytes)); }

void TextBox::Clear() {
    if (line()) {
        line()->setText(QString());
        return;
    }
    view()->setUtf8(QByteArray());
    // A viewer that showed a large file would otherwise hold on to hundreds of MiB it no longer needs.
    platform::giveBackFreedMemory();
}

void TextBox::setReadOnly(bool readOnly) {
    if (line())
        line()->setReadOnly(readOnly);
}

bool TextBox::ReadOnly() const { return line() ? line()->isReadOnly() : true; }

void TextBox::setBackColor(const QColor& color) { setPaletteColor(*widget(), {QPalette::Base}, color); }

QColor TextBox::BackColor() const { return widget()->palette().color(QPalette::Active, QPalette::Base); }

void TextBox::setScrollBars(ScrollBars scrollBars) {
    if (!view())
        return;
    const bool horizontal = scrollBars == ScrollBars::Horizontal || scrollBars == ScrollBars::Both;
    const bool vertical = scrollBars == ScrollBars::Vertical || scrollBars == ScrollBars::Both;
    view()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TextBox::setWordWrap(bool) {}

} // namespace toolkit
