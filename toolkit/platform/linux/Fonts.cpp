#include "toolkit/platform/Fonts.h"

#include <QString>

namespace toolkit::platform {

// Bound to the stand-in, so the user's font configuration cannot choose another face, and no lookup of a
// missing family is paid for at start-up.
bool drawsFontFamily(const QString&) { return false; }

} // namespace toolkit::platform
