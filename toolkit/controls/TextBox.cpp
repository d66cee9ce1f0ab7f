#include "toolkit/controls/TextBox.h"

#include "toolkit/controls/TextViewer.h"
#include "toolkit/io/UserFile.h"

#include <QAbstractScrollArea>
#include <QLineEdit>

namespace toolkit {
namespace {

QWidget* makeEditor(TextBox::Lines lines) {
    if (lines == TextBox::Lines::Multi)
        return makeTextViewer();
    // QLineEdit keeps at most 32767 characters and cuts a longer paste there, as a text box does.
    return new QLineEdit;
}

} // namespace

TextBox::TextBox(Lines lines) : Control(makeEditor(lines)), viewer_(dynamic_cast<TextViewer*>(widget())) {}

QLineEdit* TextBox::line() const { return qobject_cast<QLineEdit*>(widget()); }

QString TextBox::Text() const { return line() ? line()->text() : viewer_->toPlainText(); }

void TextBox::setText(const QString& text) {
    if (line())
        line()->setText(text);
    else
        viewer_->setPlainText(text);
}

void TextBox::Clear() {
    if (line())
        line()->setText(QString());
    else
        viewer_->clear();
}

void TextBox::setReadOnly(bool readOnly) {
    if (line())
        line()->setReadOnly(readOnly);
}

bool TextBox::ReadOnly() const { return line() ? line()->isReadOnly() : true; }

void TextBox::setBackColor(const QColor& color) { setPaletteColor(*widget(), {QPalette::Base}, color); }

QColor TextBox::BackColor() const { return widget()->palette().color(QPalette::Active, QPalette::Base); }

void TextBox::setScrollBars(ScrollBars scrollBars) {
    auto* area = qobject_cast<QAbstractScrollArea*>(widget());
    if (!viewer_ || !area)
        return;
    const bool horizontal = scrollBars == ScrollBars::Horizontal || scrollBars == ScrollBars::Both;
    const bool vertical = scrollBars == ScrollBars::Vertical || scrollBars == ScrollBars::Both;
    area->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TextBox::setWordWrap(bool) {}

void TextBox::read(UserFile file, std::function<void()> failed) {
    if (viewer_)
        viewer_->read(std::move(file), std::move(failed));
}

bool TextBox::reading() const { return viewer_ && viewer_->reading(); }

void TextBox::setProgressName(const QString& name) {
    if (viewer_)
        viewer_->setProgressName(name);
}

void TextBox::setEscape(std::function<void()> escape) {
    if (viewer_)
        viewer_->setEscape(std::move(escape));
}

void TextBox::takeFocus() {
    if (viewer_)
        viewer_->takeFocus();
}

void TextBox::giveFocusBack() {
    if (viewer_)
        viewer_->giveFocusBack();
}

} // namespace toolkit
