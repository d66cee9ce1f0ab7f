#pragma once

class QWidget;

namespace toolkit::platform {

// Qt gives the desktop the program's name as the caption of a window whose title is empty, on X11 and
// on Wayland alike; the platform's windows show an empty title bar. Called just before the window shows,
// this gives the desktop an empty caption for an empty title; any other title is left to Qt.
void keepEmptyCaptionEmpty(QWidget& window);

} // namespace toolkit::platform
