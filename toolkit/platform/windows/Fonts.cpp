#include "toolkit/platform/Fonts.h"

#include <QFontDatabase>
#include <QString>

namespace toolkit::platform {

// A Windows without one of the fonts (Wine has none of Microsoft's) gets the stand-in, which measures the
// same, rather than whichever face Qt would fall back to.
bool drawsFontFamily(const QString& family) { return QFontDatabase::hasFamily(family); }

} // namespace toolkit::platform
