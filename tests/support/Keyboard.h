#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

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

// Runs the steps once the next modal dialog (other than the one given) is open and has the focus, since the
// dialog blocks the code that opened it.
inline void whenModalShows(std::function<void(QWidget*)> steps, QWidget* notThis = nullptr) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, steps, notThis] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == notThis || !modal->isVisible() || !modal->windowHandle())
            return;
        // A desktop gives the focus back to a dialog whose question closed; the test platform needs asking.
        if (QGuiApplication::focusWindow() != modal->windowHandle()) {
            modal->activateWindow();
            return;
        }
        poll->stop();
        poll->deleteLater();
        steps(modal);
        // A dialog that the steps closed from this timer ends its exec only at the next event under Wine,
        // which on the test platform came 30 s later; a user's next key or move gives the program one.
        QAbstractEventDispatcher::instance()->wakeUp();
    });
    poll->start();
}

} // namespace keyboard
