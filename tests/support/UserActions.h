#pragma once

#include "toolkit/controls/Button.h"
#include "toolkit/controls/ComboBox.h"
#include "toolkit/controls/RadioButton.h"
#include "toolkit/controls/ToolStripMenuItem.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QTest>

// What a user does with the mouse, on the real widgets: nothing happens on a disabled or hidden control.
namespace user {

inline void click(toolkit::Control& control) { QTest::mouseClick(control.widget(), Qt::LeftButton); }

// Opens the list with a click, moves to the entry and takes it with Enter, as a user picks one. (A click
// on the entry would be ignored: the open list refuses a release that comes right after it opened.)
inline void pick(toolkit::ComboBox& list, int index) {
    auto* combo = static_cast<QComboBox*>(list.widget());
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    if (!view->isVisible())
        return;
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

inline void choose(toolkit::ToolStripMenuItem& item) {
    if (item.action()->isEnabled())
        item.action()->trigger();
}

} // namespace user
