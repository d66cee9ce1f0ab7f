#include "app/Programmstart.h"
#include "bench/FirstFrame.h"

#include <QApplication>

// Starts the program through the same function as app/main.cpp and ends it once the window's first frame
// is painted.
int main(int argc, char* argv[]) {
    FirstFrame firstFrame;
    return startProgram(argc, argv, [&firstFrame](QApplication& application) {
        application.installEventFilter(&firstFrame);
    });
}
