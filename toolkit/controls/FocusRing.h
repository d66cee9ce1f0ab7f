#pragma once

#include <QStyle>

#include <optional>

class QPainter;
class QRect;
class QWidget;

namespace toolkit {

// Which control a window's focus ring goes around: the window's own control that holds the focus, or,
// in a dialog laid out by Qt, the focused widget itself, which may lie in a group of others.
enum class RingAround { WindowControl, FocusedWidget };

// Hides where the keyboard focus is in the window until the keyboard is used in the program, as the
// platform the window comes from does, and from then on rings the focused control: the same ring in the
// window and in every dialog it opens. The ring belongs to the window and goes with it.
void ringTheFocus(QWidget& window, RingAround around);

// Where the keyboard focus is, once the keyboard is used: a black ring on the inner edge of the rectangle.
// Black stands out at least 6:1 against every colour the window has around its controls.
void drawFocusRing(QPainter& painter, const QRect& rect);

// What the style answers QFocusFrame for the ring, and nothing for every other metric and hint.
std::optional<int> focusRingMetric(QStyle::PixelMetric metric);
std::optional<int> focusRingHint(QStyle::StyleHint hint);

} // namespace toolkit
