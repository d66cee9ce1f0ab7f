#pragma once

class QDialog;
class QMargins;
class QPoint;
class QRect;
class QSize;
class QWidget;

namespace toolkit {

// Every top-level window the program shows lies whole on its screen, the desktop's frame included. One
// larger than the room there is drawn at the largest scale at which it fits, everything in proportion:
// its fonts, its places and what the style draws for it, such as the radio buttons' circles.

// The room the screen the window shows on has for the window's contents: the screen's available area
// less the frame the desktop puts around the window (platform::desktopFrame, asked for once before the
// window shows, since on X11 the question is a round trip to the window manager).
QSize roomOnScreen(QWidget& window, const QMargins& frame);

// The scale, at most 1, at which contents of the size given fit the room.
double fittingScale(QSize contents, QSize room);

// The scale a window fitted to its screen is drawn at, which the style's sizes follow; 1 for every other.
void setDrawnScale(QWidget& window, double scale);
double drawnScale(const QWidget* widget);

// Moves the window so that its frame, the one given, is centred on the point, and then in whole onto the
// available area of the screen it shows on.
void placeOnScreen(QWidget& window, QPoint centre, const QMargins& frame);

// A dialog laid out by Qt, fitted before it shows: no larger than the room, and drawn at a smaller scale
// where even its smallest layout is larger.
void fitDialog(QDialog& dialog);

} // namespace toolkit
