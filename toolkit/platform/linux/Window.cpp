#include "toolkit/platform/Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace toolkit::platform {
namespace {

struct CaptionAtoms {
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
};

CaptionAtoms captionAtoms(xcb_connection_t* connection) {
    const auto intern = [connection](const char* name) {
        return xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    };
    const auto atom = [connection](xcb_intern_atom_cookie_t cookie) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    // Both asked before either answer is awaited: one round trip.
    const xcb_intern_atom_cookie_t name = intern("_NET_WM_NAME");
    const xcb_intern_atom_cookie_t utf8 = intern("UTF8_STRING");
    return {atom(name), atom(utf8)};
}

// The xcb platform writes the title as given to WM_NAME but the program's name to _NET_WM_NAME, which
// window managers prefer; an empty _NET_WM_NAME written after Qt's, before the window maps, makes both
// agree.
void clearX11Caption(QWidget& window, xcb_connection_t* connection) {
    static const CaptionAtoms atoms = captionAtoms(connection);
    if (atoms.name == XCB_ATOM_NONE || atoms.utf8 == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atoms.name,
                        atoms.utf8, 8, 0, nullptr);
    xcb_flush(connection);
}

// Qt 6.4 offers no public way to the Wayland window; its platform's native interface names the
// xdg_toplevel, whose set_title request (number 2 in the stable xdg-shell protocol) takes the empty text.
void clearWaylandCaption(QWidget& window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window.windowHandle())
        return;
    auto* toplevel =
        static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_toplevel", window.windowHandle()));
    if (!toplevel)
        return;
    constexpr std::uint32_t setTitle = 2;
    wl_proxy_marshal_flags(toplevel, setTitle, nullptr, wl_proxy_get_version(toplevel), 0, "");
}

} // namespace

void keepEmptyCaptionEmpty(QWidget& window) {
    if (!window.windowTitle().isEmpty())
        return;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The Wayland window comes with the show and is sent Qt's title at once; this follows it, from
        // the event loop that the show has returned to.
        QMetaObject::invokeMethod(
            &window,
            [&window] {
                if (window.windowTitle().isEmpty())
                    clearWaylandCaption(window);
            },
            Qt::QueuedConnection);
        return;
    }
    // The offscreen platform offers the X11 interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        clearX11Caption(window, x11->connection());
}

} // namespace toolkit::platform
