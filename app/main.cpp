#include "app/Main.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    // A file grown to the user's size limit fails the save with a message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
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
