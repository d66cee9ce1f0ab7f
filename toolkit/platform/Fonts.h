#pragma once

#include <QStringList>

namespace toolkit::platform {

// Which of the font families the window names the system draws as they are. Windows does, having the fonts
// of the platform the window was designed on; where it lacks one, and on Linux always, the toolkit binds a
// face that stands in for it in the same sizes. Needs the application.
QStringList drawnFontFamilies(const QStringList& families);

// Reads the desktop's font configuration on a second thread while QApplication starts, which is the
// slowest single step before the window shows; on X11 the window then shows about a tenth sooner (see
// docs/performance.md). Does nothing where the system has no such configuration.
void startReadingFontConfiguration();
// Had the window asked for a font before the configuration is read, Qt would read it a second time.
void waitForFontConfiguration();

} // namespace toolkit::platform
