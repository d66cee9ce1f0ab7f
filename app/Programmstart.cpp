#include "app/Programmstart.h"

#include "toolkit/Application.h"
#include "window/MyForm.h"

#include <QApplication>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdio>
#include <exception>

#include <pthread.h>
#include <sched.h>

namespace {

struct FontConfigurationReader {
    pthread_t thread{};
    bool reading = false;

    // Also when the program ends before runProgram, so that no thread is left running.
    ~FontConfigurationReader() { wait(); }
    void wait() {
        if (reading)
            pthread_join(thread, nullptr);
        reading = false;
    }
};

FontConfigurationReader fontConfigurationReader;

void* readFontConfiguration(void*) {
    FcInit();
    return nullptr;
}

} // namespace

void startReadingFontConfiguration() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    // Linux often queues a new thread behind the one that made it, which would leave it waiting until
    // QApplication is done; another processor, when there is one, lets it start at once.
    cpu_set_t processors;
    const int current = sched_getcpu();
    if (current >= 0 && sched_getaffinity(0, sizeof processors, &processors) == 0 &&
        CPU_COUNT(&processors) > 1) {
        CPU_CLR(current, &processors);
        pthread_attr_setaffinity_np(&attributes, sizeof processors, &processors);
    }
    // fontconfig is thread-safe; Qt later finds the configuration loaded and reads only its own part.
    // Without a second thread Qt reads the configuration itself, as it always can.
    fontConfigurationReader.reading =
        pthread_create(&fontConfigurationReader.thread, &attributes, readFontConfiguration, nullptr) == 0;
    pthread_attr_destroy(&attributes);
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
