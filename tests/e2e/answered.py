#!/usr/bin/python3
"""Returns once the program that owns the window WINDOW has handled every input sent to it before, and
drawn what that input changed, or fails after 60 s. Usage: answered.py WINDOW

The window manager's ping (_NET_WM_PING) is answered from the program's event loop, in the order the X
server delivered events, so an answer means the earlier key presses and clicks have been read. Qt hands
them to its widgets and paints what they changed in the loop's next rounds: three pings, one after the
other, span those rounds. A window that is gone, as the main window once the program has ended, has
nothing more to answer."""

import ctypes
import select
import sys
import time

CLIENT_MESSAGE = 33
# The answer goes to the root window: Qt sends it to the clients that watch the root's structure, the
# window manager's hints ask for those that watch its substructure.
NOTIFY_MASKS = 1 << 17 | 1 << 19
ROUNDS = 3


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


class Attributes(ctypes.Structure):
    _fields_ = [("pad", ctypes.c_char * 256)]


x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                          ctypes.POINTER(Event)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
# A window that goes away meanwhile only ends the wait: no error ends the process.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)
x11.XSetErrorHandler(ignore_errors)

window = int(sys.argv[1], 0)
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("answered.py: no X display")
root = x11.XDefaultRootWindow(display)
protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
ping = x11.XInternAtom(display, b"_NET_WM_PING", 0)
x11.XSelectInput(display, root, NOTIFY_MASKS)


def exists():
    return x11.XGetWindowAttributes(display, window, ctypes.byref(Attributes())) != 0


deadline = time.monotonic() + 60
for stamp in range(1, ROUNDS + 1):
    x11.XSync(display, 0)
    if not exists():
        sys.exit(0)
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = protocols
    event.client.format = 32
    event.client.data[0] = ping
    event.client.data[1] = stamp
    event.client.data[2] = window
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    while True:
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.byref(event))
            if (event.type == CLIENT_MESSAGE and event.client.window == root and event.client.data[0] == ping
                    and event.client.data[1] == stamp):
                break
        else:
            if time.monotonic() > deadline:
                sys.exit(f"answered.py: the window {sys.argv[1]} did not answer within 60 s")
            select.select([x11.XConnectionNumber(display)], [], [], 0.1)
            if not exists():
                sys.exit(0)
            continue
        break
