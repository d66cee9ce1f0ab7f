#include "toolkit/platform/Fonts.h"

#include <QString>

#include <fontconfig/fontconfig.h>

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

// Bound to the stand-in, so the user's font configuration cannot choose another face, and no lookup of a
// missing family is paid for at start-up.
QStringList drawnFontFamilies(const QStringList&) { return {}; }

void startReadingFontConfiguration() {
    // fontconfig is thread-safe; Qt later finds the configuration loaded and reads only its own part.
    // Without a second thread Qt reads the configuration itself, as it always can.
    try {
        fontConfigurationReader.thread = std::thread([] {
            FcInit();
        });
    } catch (const std::system_error&) {
    }
}

void waitForFontConfiguration() { fontConfigurationReader.wait(); }

} // namespace toolkit::platform
