#include "bench/wine/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

// The floor for start-up on Windows: a window of the program's size with one label, linked statically
// against the same Qt as the program.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    FirstFrame firstFrame;
    application.installEventFilter(&firstFrame);
    QWidget window;
    window.resize(351, 522);
    QLabel label(QStringLiteral("Mensurio"), &window);
    window.show();
    return application.exec();
}
