#pragma once

#include "toolkit/base/Event.h"

#include <memory>

class QAction;
class QMenu;
class QString;

namespace toolkit {

// A menu entry. One that holds other entries opens them as its drop-down; a disabled one cannot be opened.
class ToolStripMenuItem : public Object {
public:
    ToolStripMenuItem();
    ~ToolStripMenuItem() override;

    class ItemCollection {
    public:
        void Add(ToolStripMenuItem& item);

    private:
        friend class ToolStripMenuItem;
        explicit ItemCollection(ToolStripMenuItem& owner) : owner_(owner) {}
        ToolStripMenuItem& owner_;
    };
    ItemCollection DropDownItems {*this};

    QString Text() const;
    void setText(const QString& text);
    bool Enabled() const;
    void setEnabled(bool enabled);
    void setName(const QString& name);

    Event<> Click;

    QAction* action() const { return action_.get(); }
    QMenu* dropDown() const { return menu_.get(); }

private:
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> menu_;
};

} // namespace toolkit
