#include "app/Programmstart.h"

#include "toolkit/controls/Application.h"
#include "window/MyForm.h"

#include <QApplication>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

namespace {

struct FontConfigurationReader {
    std::thread thread;

    // Also when the program ends before runProgram, so that no thread is left running.
    ~FontConfigurationReader() { wait(); }
    void wait() {
        if (thread.joinable())
            thread.join();
    }
};

FontConfigurationReader fontConfigurationReader;

} // namespace

void startReadingFontConfiguration() {
    // fontconfig is thread-safe; Qt later finds the configuration loaded and reads only its own part.
    // Without a second thread Qt reads the configuration itself, as it always can.
    try {
        fontConfigurationReader.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

void Main(const QStringList&) {
    toolkit::Application::EnableVisualStyles();
    toolkit::Application::SetCompatibleTextRenderingDefault(false);
    // The window is disposed when this scope ends, also when the loop ends by an exception.
    MyForm form;
    toolkit::Application::Run(form);
}

int runProgram(const QStringList& arguments) {
    // Had the window asked for a font first, Qt would read the whole configuration a second time.
    fontConfigurationReader.wait();
    // A file grown to the user's size limit fails the save with a message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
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
