#include "toolkit/platform/Window.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace toolkit::platform {
namespace {

// The Motif hints that window managers read for a window's frame: which functions and decorations it offers.
struct MotifHints {
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
    std::int32_t inputMode = 0;
    std::uint32_t status = 0;
};

xcb_atom_t motifHintsAtom(xcb_connection_t* connection) {
    const char name[] = "_MOTIF_WM_HINTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void keepEmptyCaptionEmpty(QWidget& window) {
    if (!window.windowTitle().isEmpty())
        return;
    // Qt's platforms give a window whose title is empty the program's name, unless the application has a
    // display name: then they join a title to it, and a null title joined to an empty name is the empty
    // caption, sent so from the window's first moment on.
    static const bool named = [] {
        QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
        return true;
    }();
    (void)named;
    window.setWindowTitle(QString());
}

void offerNoResizeOrMaximize(QWidget& window) {
    // Qt offers a resize border and the resize function to every decorated window, fixed-size or not;
    // these hints, written after Qt's and before the window maps, offer only what the window can do. On
    // Wayland Qt tells the compositor the fixed size as equal minimum and maximum sizes.
    // The offscreen platform offers the X11 interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    static const xcb_atom_t atom = motifHintsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    constexpr std::uint32_t functionsGiven = 1, decorationsGiven = 2;
    constexpr std::uint32_t move = 4, minimize = 8, close = 32;
    constexpr std::uint32_t border = 2, title = 8, menu = 16, minimizeButton = 32;
    const MotifHints hints {functionsGiven | decorationsGiven, move | minimize | close,
                            border | title | menu | minimizeButton};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom, atom, 32,
                        sizeof hints / 4, &hints);
    xcb_flush(connection);
}

bool systemFileDialogs() { return false; }

} // namespace toolkit::platform
