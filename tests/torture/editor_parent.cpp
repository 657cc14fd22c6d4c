#include "editor_parent.h"

#include <X11/Xlib.h>

bool EditorParent::create(int width, int height) {
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) return false;
    display = connection;
    window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(connection, window);
    XSync(connection, False);
    return true;
}

EditorParent::~EditorParent() {
    if (display == nullptr) return;
    auto* connection = static_cast<Display*>(display);
    XDestroyWindow(connection, window);
    XCloseDisplay(connection);
}
