#include "app/Main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    startReadingFontConfiguration();
    QApplication application(argc, argv);
    return runProgram();
}
