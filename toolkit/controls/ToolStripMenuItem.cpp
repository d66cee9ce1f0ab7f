#include "toolkit/controls/ToolStripMenuItem.h"

#include "toolkit/base/SpokenText.h"
#include "toolkit/controls/Control.h"
#include "toolkit/controls/EventLoop.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace toolkit {
namespace {

class ItemAction : public QAction {
    Q_OBJECT
};

// Qt names a menu item by the text it shows; a screen reader gets that text as a speech engine reads it.
// Otherwise the item is what Qt's own interface makes of it: a menu item of the strip or drop-down that
// holds it, its drop-down its one child, focused while the keyboard is on it.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit ItemAccessible(QAction* action) : action_(action) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    bool isValid() const override { return action_ && owner(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return owner() ? owner()->windowHandle() : nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    int childCount() const override { return action_->menu() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu())
                                             : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* dropDown = child(0);
        return dropDown && dropDown->rect().contains(x, y) ? dropDown : nullptr;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name)
            return {};
        return spokenText(withoutMnemonic(action_->text()));
    }

    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QWidget* holder = owner();
        QRect place;
        if (auto* bar = qobject_cast<QMenuBar*>(holder))
            place = bar->actionGeometry(action_);
        else if (auto* menu = qobject_cast<QMenu*>(holder))
            place = menu->actionGeometry(action_);
        return holder ? place.translated(holder->mapToGlobal(QPoint(0, 0))) : place;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        QWidget* holder = owner();
        if (!holder || !holder->isVisible() || !action_->isVisible())
            state.invisible = true;
        if (auto* bar = qobject_cast<QMenuBar*>(holder))
            state.focused = bar->activeAction() == action_;
        else if (auto* menu = qobject_cast<QMenu*>(holder))
            state.focused = menu->activeAction() == action_;
        state.disabled = !action_->isEnabled();
        state.hasPopup = action_->menu() != nullptr;
        return state;
    }

    QStringList actionNames() const override { return {action_->menu() ? showMenuAction() : pressAction()}; }

    void doAction(const QString& name) override {
        if (!action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction()) {
            if (action_->menu()->isVisible())
                action_->menu()->hide();
            else if (auto* bar = qobject_cast<QMenuBar*>(owner()))
                bar->setActiveAction(action_);
            else if (auto* menu = qobject_cast<QMenu*>(owner()))
                menu->setActiveAction(action_);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The strip or the drop-down the item lies in.
    QWidget* owner() const {
        for (QObject* holder : action_->associatedObjects()) {
            if (qobject_cast<QMenuBar*>(holder) || qobject_cast<QMenu*>(holder))
                return static_cast<QWidget*>(holder);
        }
        return nullptr;
    }

    QPointer<QAction> action_;
};

ItemAction* newItemAction() {
    installAccessibleFactory(accessibleAs<ItemAction, ItemAccessible>);
    return new ItemAction;
}

} // namespace

ToolStripMenuItem::ToolStripMenuItem() : action_(newItemAction()) {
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
        owner_.menu_->setAccessibleName(spokenText(owner_.action_->text()));
        owner_.action_->setMenu(owner_.menu_.get());
        // A drop-down has no parent to take its font from, and a desktop's theme gives menus a font of
        // its own; it takes the font of the strip or the menu it drops down from.
        ToolStripMenuItem& dropping = owner_;
        QObject::connect(owner_.menu_.get(), &QMenu::aboutToShow, owner_.menu_.get(), [&dropping] {
            for (QObject* holder : dropping.action_->associatedObjects()) {
                if (auto* from = qobject_cast<QWidget*>(holder)) {
                    dropping.menu_->setFont(from->font());
                    return;
                }
            }
        });
    }
    owner_.menu_->addAction(item.action());
}

QString ToolStripMenuItem::Text() const { return action_->text(); }

void ToolStripMenuItem::setText(const QString& text) {
    action_->setText(text);
    if (menu_) {
        menu_->setTitle(text);
        menu_->setAccessibleName(spokenText(text));
    }
}

bool ToolStripMenuItem::Enabled() const { return action_->isEnabled(); }

void ToolStripMenuItem::setEnabled(bool enabled) { action_->setEnabled(enabled); }

void ToolStripMenuItem::setName(const QString& name) {
    action_->setObjectName(name);
    if (menu_)
        menu_->setObjectName(name + "_DropDown");
}

} // namespace toolkit

#include "ToolStripMenuItem.moc"
