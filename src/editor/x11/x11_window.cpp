#include "editor/x11/x11_window.h"

#include <poll.h>
#include <sys/socket.h>

namespace {

// Reads the socket's state without Xlib, whose reaction to a closed connection is to exit.
bool connectionClosed(int descriptor) {
    pollfd entry{descriptor, POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0) return false;
    if (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) return true;
    char byte;
    return recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

bool X11Window::connected() {
    if (serverLost || !display) return false;
    if (connectionClosed(ConnectionNumber(display))) serverLost = true;
    return !serverLost;
}

bool X11Window::usable() {
    if (destroyed || !connected()) return false;
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, DestroyNotify, &event)) destroyed = true;
    return !destroyed;
}
