#include "app/Programmstart.h"
#include "bench/FirstFrame.h"

#include <QApplication>

// Starts the program exactly as app/main.cpp does and ends it once the window's first frame is painted.
int main(int argc, char* argv[]) {
    startReadingFontConfiguration();
    int programNameOnly = argc > 0 ? 1 : 0;
    char* programName[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(programNameOnly, programName);
    FirstFrame firstFrame;
    application.installEventFilter(&firstFrame);
    return runProgram({});
}
