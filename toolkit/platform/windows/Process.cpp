#include "toolkit/platform/Process.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <windows.h>

namespace toolkit::platform {

// Windows has no font configuration to read: Qt asks the system for the fonts it needs when it needs them.
void startReadingFontConfiguration() {}
void waitForFontConfiguration() {}

// A write past a file size limit fails as a write; Windows sends no signal for it.
void keepRunningAtFileSizeLimit() {}

namespace {

const wchar_t* const sharedQtSettingsKey = L"Software\\QtProject";

} // namespace

SharedQtSettings sharedQtSettings() {
    HKEY key = nullptr;
    const bool existed =
        RegOpenKeyExW(HKEY_CURRENT_USER, sharedQtSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (existed)
        RegCloseKey(key);
    return {existed, true};
}

void removeSharedQtSettingsMadeSince(const SharedQtSettings& before) {
    if (!before.existed)
        RegDeleteTreeW(HKEY_CURRENT_USER, sharedQtSettingsKey);
}

// The program file carries them, as nothing is installed beside it.
QString qtTranslationsFolder() { return QStringLiteral(":/qt-translations"); }

// A QThread, not std::thread: linked statically with mingw-w64's threads, a program with std::thread in
// it crashed under Wine at its first exception, before any thread had started.
void runDetached(std::function<void()> work) {
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace toolkit::platform
