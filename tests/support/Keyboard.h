#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

// The keyboard as a user has it: each key goes to the window that has the focus, an open list or a
// dialog included, and Qt routes it from there.
namespace keyboard {

inline QWindow* target() {
    for (QWidget* top : {QApplication::activePopupWidget(), QApplication::activeModalWidget(),
                         QApplication::activeWindow(), QApplication::focusWidget()}) {
        if (top && top->window()->windowHandle())
            return top->window()->windowHandle();
    }
    // A closed dialog leaves no window active on the test platform; the window it belonged to gets the key.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowHandle())
            return top->windowHandle();
    }
    return nullptr;
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(target(), key, modifiers);
}

inline void type(const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target(), Qt::Key_unknown, c.unicode(), Qt::NoModifier);
}

// Runs the steps once the next modal dialog (other than the one given) is open, since the dialog blocks
// the code that opened it.
inline void whenModalShows(std::function<void(QWidget*)> steps, QWidget* notThis = nullptr) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [steps, notThis, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != notThis && modal->isVisible() && modal->windowHandle() &&
            QGuiApplication::focusWindow() == modal->windowHandle()) {
            steps(modal);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace keyboard
