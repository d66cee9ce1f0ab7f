#include "bench/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

// The floor for start-up: a Qt Widgets window of the program's size that holds one label and does nothing.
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
