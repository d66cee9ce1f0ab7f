#include "toolkit/platform/Window.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace toolkit::platform {

// Qt creates a window whose title is empty with the program's name as its window text, which the title
// bar and the taskbar show; the window text is emptied again before the window shows. Only the windows
// platform's windows are the system's.
void keepEmptyCaptionEmpty(QWidget& window) {
    if (window.windowTitle().isEmpty() && QGuiApplication::platformName() == QLatin1String("windows"))
        SetWindowTextW(reinterpret_cast<HWND>(window.winId()), L"");
}

} // namespace toolkit::platform
