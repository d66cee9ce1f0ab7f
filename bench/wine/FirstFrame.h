#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <windows.h>

#include <cstdio>

// Ends the program once its window's first frame is painted and handed to the system, and prints that
// moment as nanoseconds since 1970 on the wall clock, which Wine takes from the host's, so the script that
// started the program can tell how long the start took from its own clock.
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
                    // GDI batches drawing calls per thread; the frame is the system's once they are flushed.
                    GdiFlush();
                    FILETIME now {};
                    GetSystemTimePreciseAsFileTime(&now);
                    const unsigned long long ticks =
                        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
                    // FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
                    std::printf("%llu\n", (ticks - 116444736000000000ULL) * 100ULL);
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
