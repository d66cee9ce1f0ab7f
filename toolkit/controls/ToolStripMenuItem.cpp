/*
 * Wraps a QAction as a menu entry and gives it a QMenu once a first child is added. The item owns
 * both, while menus that list the action merely refer to it.
 */
#include "toolkit/controls/ToolStripMenuItem.h"

#include <QAction>
#include <QMenu>

namespace toolkit {

ToolStripMenuItem::ToolStripMenuItem() : action_(std::make_unique<QAction>()) {
    QObject::connect(action_.get(), &QAction::triggered, action_.get(), raiseFromEventLoop(this, Click));
}

// Members are destroyed in reverse order, the menu before the action, so the action must let go of
// the menu first.
ToolStripMenuItem::~ToolStripMenuItem() {
    if (menu_)
        action_->setMenu(nullptr);
}

void ToolStripMenuItem::ItemCollection::Add(ToolStripMenuItem& item) {
    if (!owner_.menu_) {
        owner_.menu_ = std::make_unique<QMenu>();
        owner_.action_->setMenu(owner_.menu_.get());
    }
    // addAction() takes no ownership; the added item keeps its action.
    owner_.menu_->addAction(item.action());
}

QString ToolStripMenuItem::Text() const { return action_->text(); }

void ToolStripMenuItem::setText(const QString& text) {
    action_->setText(text);
    if (menu_)
        menu_->setTitle(text);
}

bool ToolStripMenuItem::Enabled() const { return action_->isEnabled(); }

void ToolStripMenuItem::setEnabled(bool enabled) { action_->setEnabled(enabled); }

void ToolStripMenuItem::setName(const QString& name) {
    action_->setObjectName(name);
    if (menu_)
        menu_->setObjectName(name + "_DropDown");
}

} // namespace toolkit
