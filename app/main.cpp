#include "app/Main.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    try {
        Main(QApplication::arguments().mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mensurio: %s\n", e.what());
        return 1;
    }
    return 0;
}
