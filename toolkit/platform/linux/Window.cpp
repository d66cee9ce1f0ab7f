#include "toolkit/platform/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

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

// The Motif hints that window managers read for a window's frame: which functions and decorations it offers.
struct MotifHints {
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
    std::int32_t inputMode = 0;
    std::uint32_t status = 0;
};

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t motifHintsAtom(xcb_connection_t* connection) { return atomNamed(connection, "_MOTIF_WM_HINTS"); }

// The 32-bit values of a window's property, or none.
std::vector<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The atoms that the questions to the window manager name, interned once, all in one round trip: they
// stay the same while the X server runs, and each question is asked as a window is about to show.
struct DesktopAtoms {
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
};

const DesktopAtoms& desktopAtoms(xcb_connection_t* connection) {
    static const DesktopAtoms atoms = [connection] {
        constexpr const char* names[] = {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                         "_NET_FRAME_EXTENTS"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(names[i])), names[i]);
        xcb_atom_t found[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr),
                                                       &std::free);
            found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return DesktopAtoms {found[0], found[1], found[2]};
    }();
    return atoms;
}

// What the window manager supports, which one that follows the desktop's conventions lists on the root
// window; nothing where none runs.
std::vector<std::uint32_t> windowManagerSupport(xcb_connection_t* connection) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return property(connection, root, desktopAtoms(connection).supported, XCB_ATOM_ATOM);
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The frame that the frames of the program's shown windows have, for a window manager that cannot say
// beforehand; none before any shows.
QMargins frameOfShownWindows() {
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown->isVisible() && shown->windowHandle() && !shown->windowHandle()->frameMargins().isNull())
            return shown->windowHandle()->frameMargins();
    }
    return {};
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

QMargins desktopFrame(QWidget& window) {
    makeNativeWindow(window);
    QWindow* handle = window.windowHandle();
    if (!handle)
        return {};
    // A shown window's frame is known. On Wayland Qt draws the decoration itself, the same around each
    // window, and knows it once the window shows.
    if (window.isVisible())
        return handle->frameMargins();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return onWayland() ? frameOfShownWindows() : handle->frameMargins();
    // A window manager that follows the desktop's conventions says beforehand which frame it will give
    // the window as it is now: asked on the root window, it writes the frame into _NET_FRAME_EXTENTS.
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = desktopAtoms(connection).requestFrameExtents;
    const xcb_atom_t extentsAtom = desktopAtoms(connection).frameExtents;
    const std::vector<std::uint32_t> supported = windowManagerSupport(connection);
    if (supported.empty())
        return {}; // no window manager, no frame
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
        return frameOfShownWindows();
    const auto id = xcb_window_t(handle->winId());
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // The window manager answers within a millisecond or two, which start-up waits for; one that does not
    // answer within a quarter of a second gets a guess.
    for (int i = 0; i < 250; ++i) {
        const std::vector<std::uint32_t> extents = property(connection, id, extentsAtom, XCB_ATOM_CARDINAL);
        if (extents.size() == 4) {
            const double ratio = handle->devicePixelRatio();
            const auto logical = [ratio](std::uint32_t pixels) {
                return int(std::ceil(pixels / ratio));
            };
            return {logical(extents[0]), logical(extents[2]), logical(extents[1]), logical(extents[3])};
        }
        QThread::msleep(1);
    }
    return frameOfShownWindows();
}

void giveKeysBackAfter(QDialog& dialog) {
    // Qt hides the dialog before it says that it finished; without a window manager Qt gives the window
    // the keyboard itself when asked to activate it.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
        if (owner && owner->isVisible() && x11 && x11->connection() &&
            windowManagerSupport(x11->connection()).empty())
            owner->activateWindow();
    });
}

QRect availableArea(const QScreen& screen) {
    // A Wayland compositor tells a program nothing of its panels, and Qt takes the whole screen for
    // available; a band of 64 of the screen's pixels is kept for them, as Weston's, GNOME's and KDE's
    // panels each fit in.
    if (onWayland())
        return screen.geometry().adjusted(0, int(std::ceil(64 / screen.devicePixelRatio())), 0, 0);
    return screen.availableGeometry();
}

bool systemFileDialogs() { return false; }

} // namespace toolkit::platform
