#pragma once

#include <QStringList>

namespace toolkit::platform {

// Which of the font families the window names the system draws as they are. Windows does, having the fonts
// of the platform the window was designed on; where it lacks one, and on Linux always, the toolkit binds a
// face that stands in for it in the same sizes. Needs the application.
QStringList drawnFontFamilies(const QStringList& families);

} // namespace toolkit::platform
