#include "app/Programmstart.h"
// Windows has no display server to wait for; its first frame is the system's once GDI has flushed it.
#ifdef _WIN32
#include "bench/wine/FirstFrame.h"
#else
#include "bench/FirstFrame.h"
#endif

#include <QApplication>

// Starts the program through the same function as app/main.cpp and ends it once the window's first frame
// is painted.
int main(int argc, char* argv[]) {
    FirstFrame firstFrame;
    return startProgram(argc, argv, [&firstFrame](QApplication& application) {
        application.installEventFilter(&firstFrame);
    });
}
