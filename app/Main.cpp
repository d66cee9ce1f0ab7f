#include "app/Main.h"

#include "toolkit/Application.h"
#include "window/MyForm.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>

void Main(const QStringList&) {
    toolkit::Application::EnableVisualStyles();
    toolkit::Application::SetCompatibleTextRenderingDefault(false);
    // The window is disposed when this scope ends, also when the loop ends by an exception.
    MyForm form;
    toolkit::Application::Run(form);
}

int runProgram() {
    // A file grown to the user's size limit fails the save with a message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.mensurio.Mensurio"));
    try {
        Main(QApplication::arguments().mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mensurio: %s\n", e.what());
        return 1;
    }
    return 0;
}
