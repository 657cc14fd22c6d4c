#pragma once

#include <windows.h>

// The editor windows' class, registered by the first window and unregistered by the last.
bool registerWindowClass(WNDPROC procedure);
void unregisterWindowClass();
const char* windowClassName();
// The plug-in library's own instance, owner of the class and its windows.
HINSTANCE moduleInstance();
