#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace toolkit {

// The named colours the window uses, with the values the platform gives them.
namespace Color {
inline const QColor White {255, 255, 255};
inline const QColor WhiteSmoke {245, 245, 245};
inline const QColor LightBlue {173, 216, 230};
inline const QColor Transparent {0, 0, 0, 0};
inline const QColor ControlLight {227, 227, 227};
} // namespace Color

// The contrast of two colours as WCAG reckons it, from 1 to 21.
double contrast(const QColor& one, const QColor& other);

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

// Where the keyboard focus is, once the keyboard is used: a black ring this wide on the inner edge of the
// rectangle. Black stands out at least 6:1 against every colour the window has around its controls.
inline constexpr int focusRingWidth = 2;
void drawFocusRing(QPainter& painter, const QRect& rect);

namespace SystemFonts {
// The desktop's own font, which message boxes and file dialogs keep.
QFont MessageBoxFont();
} // namespace SystemFonts

} // namespace toolkit
