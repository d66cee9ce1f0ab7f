#include "toolkit/platform/Window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace toolkit::platform {
namespace {

// Makes the top-level window's own window of the system now, as its show would; asked for by itself,
// Qt would also make each control of the window's owner a window of its own.
void makeNativeWindow(QWidget& window) {
    const bool siblings = !QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    window.winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, !siblings);
}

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

// Windows gives the frame of a window from its styles before it shows.
QMargins desktopFrame(QWidget& window) {
    makeNativeWindow(window);
    return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

// Windows itself activates the owner of a dialog that closes.
void giveKeysBackAfter(QDialog&) {}

QRect availableArea(const QScreen& screen) { return screen.availableGeometry(); }

bool systemFileDialogs() { return true; }

} // namespace toolkit::platform
