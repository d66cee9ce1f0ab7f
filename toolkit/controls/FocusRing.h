#pragma once

class QWidget;

namespace toolkit {

// Which control a window's focus ring goes around: the window's own control that holds the focus, or,
// in a dialog laid out by Qt, the focused widget itself, which may lie in a group of others.
enum class RingAround { WindowControl, FocusedWidget };

// Hides where the keyboard focus is in the window until the keyboard is used in the program, as the
// platform the window comes from does, and from then on rings the focused control: the same ring in the
// window and in every dialog it opens. The ring belongs to the window and goes with it.
void ringTheFocus(QWidget& window, RingAround around);

} // namespace toolkit
