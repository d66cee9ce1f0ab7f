#pragma once

// Where the first frame is the system's differs: Linux waits for its display server, Windows for GDI.
#ifdef _WIN32
#include "bench/wine/FrameStamp.h"
#else
#include "bench/FrameStamp.h"
#endif

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>

// Ends the program once its window's first frame is painted and the system holds it, and prints that
// moment (frameStamp) for the script that started the program.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted_ && event->type() == QEvent::Paint && widget && widget->isWindow()) {
            painted_ = true;
            // Queued, so the frame the paint event belongs to is finished and flushed first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    std::printf("%lld\n", frameStamp());
                    std::fflush(stdout);
                    // exit, not quit: quit would ask the window to close, and the window asks the user.
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool painted_ = false;
};
