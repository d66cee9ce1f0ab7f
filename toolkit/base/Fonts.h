#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace toolkit {

// The fonts the window names and how they measure; which of them the system has, and reading its font
// configuration early, is the platform's part (platform/Fonts.h).

enum class FontStyle { Regular = 0, Bold = 1 };

// A font by family and size in points; the character set is accepted for fidelity and has no effect on Linux.
QFont Font(const QString& family, double points, FontStyle style = FontStyle::Regular, int gdiCharSet = 0);

// The families the window names, those of the platform it was designed on, and which of them the system
// draws as they are: the application's start tells, before the first window; the others, and all of them
// until then, get a face that stands in for them in the same sizes.
QStringList designedFontFamilies();
void setDrawnFontFamilies(const QStringList& families);

// The font of a control that names none: Microsoft Sans Serif 8.25, as on the platform the window was
// made for. Application::EnableVisualStyles makes it the application's font.
QFont DefaultFont();

// Makes DefaultFont the application's font and keeps the desktop's as MessageBoxFont.
void applyDefaultFont();

namespace SystemFonts {
// The desktop's own font, which message boxes and file dialogs keep.
QFont MessageBoxFont();
} // namespace SystemFonts

// A font measured as the window's design measured its own: the alphabet's average width, and the line's
// height in whole pixels, from the ascent and descent the font gives for Windows' text metrics, each
// rounded. Neither the font's average-width entry nor its fractional line height serves: on some fonts
// they disagree with the glyphs. A font without those metrics falls back to Qt's whole pixels.
QSizeF designMeasure(const QFont& font);

} // namespace toolkit
