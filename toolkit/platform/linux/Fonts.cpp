#include "toolkit/platform/Fonts.h"

#include <QString>

namespace toolkit::platform {

// Bound to the stand-in, so the user's font configuration cannot choose another face, and no lookup of a
// missing family is paid for at start-up.
QStringList drawnFontFamilies(const QStringList&) { return {}; }

} // namespace toolkit::platform
