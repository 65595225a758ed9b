"""Another program holding Ctrl+Shift+K on the X server, as a desktop's own shortcut would: grabs
the key on the root window, says READY, and keeps it until its standard input closes."""

import ctypes
import sys

CONTROL_MASK, SHIFT_MASK = 1 << 2, 1 << 0
GRAB_MODE_ASYNC = 1


def main():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                           ctypes.c_int, ctypes.c_int]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("key_holder: cannot open the display")
    keycode = x.XKeysymToKeycode(display, x.XStringToKeysym(b"k"))
    x.XGrabKey(display, keycode, CONTROL_MASK | SHIFT_MASK, x.XDefaultRootWindow(display), 1, GRAB_MODE_ASYNC,
               GRAB_MODE_ASYNC)
    x.XSync(display, 0)
    print("READY", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
