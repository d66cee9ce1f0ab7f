#pragma once

#include <QElapsedTimer>

class QWidget;

namespace toolkit {

// The busy cursor for work on the interface thread that takes longer than a moment: once the work has
// taken 0.2 s, a poll from it shows the cursor, and the cursor stays until the widget that shows the
// result paints next, so that the pointer tells the user the program is at work until the first screen of
// it is there. One at a time; the work polls through the static poll, so that it needs no widget.
class BusyCursor {
public:
    explicit BusyCursor(QWidget* result);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    static void poll();

private:
    QWidget* result_;
    QElapsedTimer started_;
    bool shown_ = false;
};

} // namespace toolkit
