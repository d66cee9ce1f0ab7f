#pragma once

class QDialog;
class QMargins;
class QRect;
class QScreen;
class QWidget;

namespace toolkit::platform {

// Qt gives the desktop the program's name as the caption of a window whose title is empty, on X11 and
// on Wayland alike; the platform's windows show an empty title bar. Called just before the window shows,
// this gives the desktop an empty caption for an empty title from the first moment on; any other title
// is left to Qt.
void keepEmptyCaptionEmpty(QWidget& window);

// Called just before a fixed-size window shows: the desktop offers neither resizing nor maximizing it,
// neither a resize border nor a maximize button or command, and keeps moving, minimizing and closing.
// (On Windows the window gets the fixed dialog frame.)
void offerNoResizeOrMaximize(QWidget& window);

// The frame the desktop puts around the top-level window once it shows, in the window's own pixels: the
// window manager's on X11, Qt's own decoration on Wayland, the system's on Windows. Called just before
// the window shows, once its flags and hints are set; none where nothing frames the window.
QMargins desktopFrame(QWidget& window);

// Called before a dialog shows: once it closes, the window it belongs to has the keyboard again. A window
// manager gives it back; without one, on X11, the keyboard stays on the root window, where no key reaches
// the program and nothing activates it again, and the window takes it back itself.
void giveKeysBackAfter(QDialog& dialog);

// The part of the screen that the program's windows may take, without the desktop's panels.
QRect availableArea(const QScreen& screen);

// Whether file dialogs are the system's own: Explorer's on Windows, with its places and drives; Qt's on
// Linux, which behave the same on every desktop.
bool systemFileDialogs();

} // namespace toolkit::platform
