#include "toolkit/platform/Window.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace toolkit::platform {
namespace {

// Only the windows platform's windows are the system's.
bool systemWindows() { return QGuiApplication::platformName() == QLatin1String("windows"); }

} // namespace

// Qt creates a window whose title is empty with the program's name as its window text, which the title
// bar and the taskbar show; the window text is emptied again before the window shows.
void keepEmptyCaptionEmpty(QWidget& window) {
    if (window.windowTitle().isEmpty() && systemWindows())
        SetWindowTextW(reinterpret_cast<HWND>(window.winId()), L"");
}

// Qt gives every framed window a resize border (WS_THICKFRAME), fixed-size or not, unless it is asked for
// the fixed dialog frame; asking for it makes Qt create the window anew, which then needs its empty
// caption again.
void offerNoResizeOrMaximize(QWidget& window) {
    if (!systemWindows() || (window.windowFlags() & Qt::MSWindowsFixedSizeDialogHint))
        return;
    window.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    keepEmptyCaptionEmpty(window);
}

bool systemFileDialogs() { return true; }

} // namespace toolkit::platform
