"""Does for Wine the one thing of a window manager that it waits for: each
top-level window's WM_STATE, Normal once mapped and Withdrawn once unmapped.

Before Wine unmaps a window it has mapped, it waits until a window manager
has said the window is shown; Xvfb has none, so every window that closes (a
message box, the Save dialog, the program's own) would cost Wine's wait of
two seconds. Nothing else of a window manager is done: no frame, no focus,
no placing.

Run as `python3 window_states.py` with DISPLAY set. It writes "ready" once
it watches the server, so that every window mapped from then on gets its
state, and runs until it is ended or the X server goes.
"""

import ctypes
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))

import harness  # noqa: E402

UNMAP_NOTIFY = 18
WITHDRAWN_STATE, NORMAL_STATE = 0, 1
PROP_MODE_REPLACE = 0

ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def main():
    x11 = harness.load_xlib()
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XSetErrorHandler.argtypes = [ErrorHandler]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("window_states: cannot open the display")
    # A window may be gone by the time its state is set: not an error here.
    ignore = ErrorHandler(lambda _display, _error: 0)
    x11.XSetErrorHandler(ignore)
    wm_state = x11.XInternAtom(display, b"WM_STATE", False)
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), harness.SUBSTRUCTURE_NOTIFY_MASK)
    x11.XFlush(display)
    print("ready", flush=True)

    shown = set()  # the windows said to be Normal, which alone are withdrawn
    event = harness.XEvent()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        window = event.xmap.window  # an XUnmapEvent's window is at the same place
        if event.type == harness.MAP_NOTIFY and not event.xmap.override_redirect:
            shown.add(window)
            state = NORMAL_STATE
        elif event.type == UNMAP_NOTIFY and window in shown:
            shown.discard(window)
            state = WITHDRAWN_STATE
        else:
            continue
        value = (ctypes.c_long * 2)(state, 0)  # the state, and no icon window
        x11.XChangeProperty(display, window, wm_state, wm_state, 32, PROP_MODE_REPLACE, value, 2)
        x11.XFlush(display)


if __name__ == "__main__":
    main()
