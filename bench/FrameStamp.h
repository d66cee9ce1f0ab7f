#pragma once

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <ctime>

namespace frame_stamp {

// On a queue of its own, so that none of Qt's Wayland events is dispatched from here.
inline void waylandRoundTrip(wl_display* display) {
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    bool done = false;
    static const wl_callback_listener listener {[](void* data, wl_callback*, uint32_t) {
        *static_cast<bool*>(data) = true;
    }};
    wl_callback* callback = wl_display_sync(wrapper);
    wl_callback_add_listener(callback, &listener, &done);
    while (!done && wl_display_dispatch_queue(display, queue) != -1) {
    }
    wl_callback_destroy(callback);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
}

// The flushed frame is only a request on the connection until the server has read it: on X11 the image
// is put, on Wayland the buffer is attached and committed. A round trip after it returns once the
// server has handled every earlier request, the frame among them.
inline void waitForTheDisplayServer() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display =
            native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
        if (display)
            waylandRoundTrip(display);
    } else if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
               x11 && x11->connection()) {
        std::free(
            xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    }
}

} // namespace frame_stamp

// The moment the display server holds the flushed frame, on CLOCK_MONOTONIC in nanoseconds, so the
// harness can tell the first frame from the exit that follows it.
inline long long frameStamp() {
    frame_stamp::waitForTheDisplayServer();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
