#pragma once

#include <functional>
#include <string>

#include "edit_window.h"

// How the plug-in format hosts keep an embedded editor alive: the window's events every 5 ms and the
// plug-in's idle work (timers, a block of audio) every 20 ms, for `seconds` or until the window closes,
// then the idle work once more so that the last edits reach the host.
void runPluginWindow(EditWindow& window, double seconds, const std::function<void()>& idle);

// Saves what the window shows as a PNG; true when it did, or when there is no path.
bool saveWindowPicture(EditWindow& window, const std::string& path);
