#include "app/Programmstart.h"
#include "bench/FirstFrame.h"

#include <QApplication>

// Starts the program exactly as app/main.cpp does and ends it once the window's first frame is painted.
int main(int argc, char* argv[]) {
    startReadingFontConfiguration();
    QApplication application(argc, argv);
    FirstFrame firstFrame;
    application.installEventFilter(&firstFrame);
    return runProgram();
}
