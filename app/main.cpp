#include "app/Programmstart.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[]) {
    startReadingFontConfiguration();
    // Qt would act on its own options (-reverse, -style, -platform and the like), so it gets the program's
    // name alone; both outlive the QApplication, as Qt requires. Main takes the arguments and ignores them.
    int programNameOnly = argc > 0 ? 1 : 0;
    char* programName[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(programNameOnly, programName);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return runProgram(arguments);
}
