#include "app/Programmstart.h"

#include "toolkit/base/Fonts.h"
#include "toolkit/controls/Application.h"
#include "toolkit/platform/Fonts.h"
#include "toolkit/platform/Process.h"
#include "window/MyForm.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

void Main(const QStringList&) {
    toolkit::Application::EnableVisualStyles();
    toolkit::Application::SetCompatibleTextRenderingDefault(false);
    // The window is disposed when this scope ends, also when the loop ends by an exception.
    MyForm form;
    toolkit::Application::Run(form);
}

int startProgram(int argc, char* argv[], const std::function<void(QApplication&)>& started) {
    toolkit::platform::startReadingFontConfiguration();
    // Qt would act on its own options (-reverse, -style, -platform and the like), so it gets the program's
    // name alone; both outlive the QApplication, as Qt requires. Main takes the arguments and ignores them.
    int programNameOnly = argc > 0 ? 1 : 0;
    char* programName[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(programNameOnly, programName);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (started)
        started(application);
    toolkit::platform::waitForFontConfiguration();
    toolkit::setDrawnFontFamilies(toolkit::platform::drawnFontFamilies(toolkit::designedFontFamilies()));
    toolkit::platform::keepRunningAtFileSizeLimit();
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.mensurio.Mensurio"));
    toolkit::loadDesktopTranslations();
    try {
        Main(arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mensurio: %s\n", e.what());
        return 1;
    }
    return 0;
}
