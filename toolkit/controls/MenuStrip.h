#pragma once

#include "toolkit/controls/Control.h"

#include <QString>

class QColor;
class QMenuBar;

namespace toolkit {

class ToolStripMenuItem;

// The window's main menu, a control of its own at the top of the client area.
class MenuStrip : public Control {
public:
    MenuStrip();

    class ItemCollection {
    public:
        void Add(ToolStripMenuItem& item);

    private:
        friend class MenuStrip;
        explicit ItemCollection(MenuStrip& owner) : owner_(owner) {}
        MenuStrip& owner_;
    };
    ItemCollection Items {*this};

    // A menu strip keeps a text but does not display it.
    QString Text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    void setBackColor(const QColor& color);

    QMenuBar* menuBar() const;

private:
    QString text_;
};

} // namespace toolkit
