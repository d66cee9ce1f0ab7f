#pragma once

#include <QColor>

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

} // namespace toolkit
