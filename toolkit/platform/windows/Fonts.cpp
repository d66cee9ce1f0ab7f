#include "toolkit/platform/Fonts.h"

#include <QFontDatabase>
#include <QString>

namespace toolkit::platform {

// A Windows without one of the fonts (Wine has none of Microsoft's) gets the stand-in, which measures the
// same, rather than whichever face Qt would fall back to.
QStringList drawnFontFamilies(const QStringList& families) {
    QStringList drawn;
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family))
            drawn << family;
    return drawn;
}

// Windows has no font configuration to read: Qt asks the system for the fonts it needs when it needs them.
void startReadingFontConfiguration() {}
void waitForFontConfiguration() {}

} // namespace toolkit::platform
