#include "plugin_window_session.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEventInterval = std::chrono::milliseconds(5);
constexpr auto kIdleInterval = std::chrono::milliseconds(20);

}  // namespace

void runPluginWindow(EditWindow& window, double seconds, const std::function<void()>& idle) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto nextIdle = Clock::now();
    while (Clock::now() < end && window.processEvents()) {
        if (Clock::now() >= nextIdle) {
            idle();
            nextIdle = Clock::now() + kIdleInterval;
        }
        std::this_thread::sleep_for(kEventInterval);
    }
    idle();
}

bool saveWindowPicture(EditWindow& window, const std::string& path) {
    RgbImage image;
    return path.empty() || (window.capture(image) && writePngFile(path.c_str(), image));
}
