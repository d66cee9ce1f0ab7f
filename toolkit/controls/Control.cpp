#include "toolkit/controls/Control.h"

#include "toolkit/base/SpokenText.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace toolkit {

Control::Control(QWidget* widget) : widget_(widget) {}

// Deleting the widget also takes it out of its parent, so a control has to go before the form it
// was added to, whose window would otherwise delete the widget first.
Control::~Control() { delete widget_; }

bool Control::Enabled() const { return widget_->isEnabled(); }

void Control::setEnabled(bool enabled) {
    // Qt hands the focus of a control it disables on as Tab would, which selects a text box's whole text
    // where the window is active at once (Windows) and not where it activates later (X11); handed on
    // plainly, the next control's text stays as the user left it on every system.
    if (!enabled && widget_->hasFocus()) {
        for (QWidget* next = widget_->nextInFocusChain(); next != widget_; next = next->nextInFocusChain()) {
            if (next->window() == widget_->window() && next->isVisibleTo(widget_->window()) &&
                next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    widget_->setEnabled(enabled);
}

bool Control::Visible() const { return !widget_->isHidden(); }

void Control::setVisible(bool visible) { widget_->setVisible(visible); }

void Control::setName(const QString& name) { widget_->setObjectName(name); }

void Control::setLocation(int x, int y) { widget_->move(x, y); }

void Control::setSize(int width, int height) { widget_->resize(width, height); }

void Control::setFont(const QFont& font) {
    QFont scaled = font;
    if (fontScale_ != 1)
        scaled.setPointSizeF(font.pointSizeF() * fontScale_);
    widget_->setFont(scaled);
}

void Control::setTabIndex(int tabIndex) { tabIndex_ = tabIndex; }

void Control::setAccessibleName(const QString& name) { widget_->setAccessibleName(spokenText(name)); }

void Control::setAccessibleDescription(const QString& description) {
    widget_->setAccessibleDescription(spokenText(description));
}

void Control::Focus() { widget_->setFocus(Qt::OtherFocusReason); }

void setPaletteColor(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color) {
    QPalette palette = widget.palette();
    for (const QPalette::ColorRole role : roles)
        palette.setColor(role, color);
    widget.setPalette(palette);
    if (std::find(roles.begin(), roles.end(), QPalette::Window) != roles.end())
        widget.setAutoFillBackground(true);
}

void installAccessibleFactory(AccessibleFactory factory) {
    static std::vector<AccessibleFactory> installed;
    if (std::find(installed.begin(), installed.end(), factory) != installed.end())
        return;
    installed.push_back(factory);
    QAccessible::installFactory(factory);
}

} // namespace toolkit
