#include "toolkit/platform/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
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

namespace {

// A file of its own, in the user's configuration folder.
QString sharedQtSettingsFile() {
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

} // namespace

SharedQtSettings sharedQtSettings() {
    const QFileInfo file(sharedQtSettingsFile());
    return {file.exists(), file.dir().exists()};
}

void removeSharedQtSettingsMadeSince(const SharedQtSettings& before) {
    if (before.existed)
        return;
    const QFileInfo file(sharedQtSettingsFile());
    QFile::remove(file.filePath());
    if (!before.folderExisted)
        QDir().rmdir(file.path());
}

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

void keepRunningAtFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

// Debian's qt6-translations-l10n puts them where its Qt looks.
QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

// A QThread would make an event loop's descriptor for each thread, which a thread stuck in a read
// would hold for as long as it is stuck.
void runDetached(std::function<void()> work) { std::thread(std::move(work)).detach(); }

} // namespace toolkit::platform
