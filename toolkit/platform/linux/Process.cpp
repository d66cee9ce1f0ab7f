#include "toolkit/platform/Process.h"

#include <QLibraryInfo>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <system_error>
#include <thread>

namespace toolkit::platform {
namespace {

struct FontConfigurationReader {
    std::thread thread;

    // Also when the program ends before it waits, so that no thread is left running.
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

void waitForFontConfiguration() { fontConfigurationReader.wait(); }

void keepRunningAtFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

// Debian's qt6-translations-l10n puts them where its Qt looks.
QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

} // namespace toolkit::platform
