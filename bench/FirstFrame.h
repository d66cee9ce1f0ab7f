#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Ends the program once its window's first frame is painted and the display server holds it, and prints
// that moment on CLOCK_MONOTONIC, in nanoseconds, so the harness can tell the first frame from the exit
// that follows it.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted_ && event->type() == QEvent::Paint && widget && widget->isWindow()) {
            painted_ = true;
            // Queued, so the frame the paint event belongs to is finished and flushed first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    waitForTheDisplayServer();
                    timespec now {};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    // exit, not quit: quit would ask the window to close, and the window asks the user.
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // The flushed frame is only a request on the connection until the server has read it: on X11 the image
    // is put, on Wayland the buffer is attached and committed. A round trip after it returns once the
    // server has handled every earlier request, the frame among them.
    static void waitForTheDisplayServer() {
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
            auto* display = native
                                ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                                : nullptr;
            if (display)
                waylandRoundTrip(display);
        } else if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
                   x11 && x11->connection()) {
            std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()),
                                                nullptr));
        }
    }

    // On a queue of its own, so that none of Qt's Wayland events is dispatched from here.
    static void waylandRoundTrip(wl_display* display) {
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

    bool painted_ = false;
};
