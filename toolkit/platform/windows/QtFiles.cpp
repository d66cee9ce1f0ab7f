#include "toolkit/platform/QtFiles.h"

#include <QString>

#include <windows.h>

namespace toolkit::platform {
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

} // namespace toolkit::platform
