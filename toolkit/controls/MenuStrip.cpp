#include "toolkit/controls/MenuStrip.h"

#include "toolkit/controls/ToolStripMenuItem.h"

#include <QAction>
#include <QMenuBar>

namespace toolkit {

MenuStrip::MenuStrip() : Control(new QMenuBar) {
    // The strip lies inside the client area among the other controls, not in a desktop-wide menu bar.
    menuBar()->setNativeMenuBar(false);
}

QMenuBar* MenuStrip::menuBar() const { return static_cast<QMenuBar*>(widget()); }

void MenuStrip::ItemCollection::Add(ToolStripMenuItem& item) { owner_.menuBar()->addAction(item.action()); }

void MenuStrip::setBackColor(const QColor& color) {
    setPaletteColor(*menuBar(), {QPalette::Window, QPalette::Button}, color);
}

} // namespace toolkit
