#include "toolkit/controls/MenuStrip.h"

#include "toolkit/controls/ToolStripMenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>

namespace toolkit {

MenuStrip::MenuStrip() : Control(new QMenuBar) {
    // The strip lies inside the client area among the other controls, not in a desktop-wide menu bar.
    menuBar()->setNativeMenuBar(false);
    // F10 opens the menu as Alt does on the platform the window comes from; QMenuBar knows only Alt.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), menuBar());
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, menuBar(), [bar = menuBar()] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}

QMenuBar* MenuStrip::menuBar() const { return static_cast<QMenuBar*>(widget()); }

void MenuStrip::ItemCollection::Add(ToolStripMenuItem& item) { owner_.menuBar()->addAction(item.action()); }

void MenuStrip::setBackColor(const QColor& color) {
    setPaletteColor(*menuBar(), {QPalette::Window, QPalette::Button}, color);
}

} // namespace toolkit
