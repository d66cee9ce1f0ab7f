#include "toolkit/platform/Process.h"

#include <QString>

namespace toolkit::platform {

// Windows has no font configuration to read: Qt asks the system for the fonts it needs when it needs them.
void startReadingFontConfiguration() {}
void waitForFontConfiguration() {}

// A write past a file size limit fails as a write; Windows sends no signal for it.
void keepRunningAtFileSizeLimit() {}

// The program file carries them, as nothing is installed beside it.
QString qtTranslationsFolder() { return QStringLiteral(":/qt-translations"); }

} // namespace toolkit::platform
