#pragma once

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "editor/synth_editor.h"
#include "editor/text_box.h"
#include "platform/file_dialog.h"
#include "scripted_window.h"
#include "formats/vst2/synth_plugin.h"

// Input for an editor whose own pump runs the gesture loops: the buttons stay held for a number
// of polls, the pointer stays put.
class EditorWindow : public ScriptedWindow {
public:
    uint32_t pollButtons() override {
        if (heldPolls == 0) return 0;
        --heldPolls;
        return held;
    }
    void press(Point at, uint32_t buttons, int polls) {
        held = buttons;
        heldPolls = polls;
        play({{buttons, at}});
    }

    uint32_t held = 0;
    int heldPolls = 0;
};

// Hands out the given paths, or cancels when a path is empty, and notes whether another thread's
// host calls went through while it was asked.
class FakeDialog : public FileDialog {
public:
    explicit FakeDialog(SynthPlugin*& plugin) : plugin(plugin) {}

    bool chooseOpenPath(void*, const char*, const char*, const char*, char* path) override {
        return choose(openPath, path);
    }
    bool chooseSavePath(void*, const char*, const char*, const char*, char* path) override {
        return choose(savePath, path);
    }

    std::string openPath;
    std::string savePath;
    int asked = 0;
    bool callsWentThrough = true;

private:
    bool choose(const std::string& chosen, char* path) {
        ++asked;
        // Another thread's calls must not wait for the dialog; the host's would.
        pending.push_back(std::async(std::launch::async, [this] {
            char name[kVstMaxProgNameLen];
            plugin->getProgramName(name);
        }));
        if (pending.back().wait_for(std::chrono::seconds(2)) != std::future_status::ready) callsWentThrough = false;
        if (chosen.empty()) return false;
        std::strcpy(path, chosen.c_str());
        return true;
    }

    SynthPlugin*& plugin;
    std::vector<std::future<void>> pending;
};

// Host calls the plug-in made, by opcode and index.
struct HostCall {
    int32_t opcode;
    int32_t index;
};

// A plug-in on a recording host with a SynthEditor on a scripted window; opened unless told not to.
class SynthEditorFixture {
public:
    explicit SynthEditorFixture(bool openNow = true);
    ~SynthEditorFixture();

    void open();
    // Presses at point (window coordinates) and holds the buttons for polls polls.
    bool click(Point point, uint32_t buttons = kLeftButton, int polls = 3);
    std::string statusLine(int line) const;
    std::string voiceText() const;
    // Starts a block of no frames on this thread: the engine takes the changes made so far and the voice
    // count is published.
    void startBlock();
    void playNote(uint8_t note);
    // One MIDI message at the start of the coming block.
    void sendMidi(uint8_t status, uint8_t data1, uint8_t data2);
    int hostCalls(int32_t opcode, int32_t index) const;
    MemoryCanvas& canvas() { return *window.canvas; }

    static std::vector<HostCall> calls;

    EditorWindow window;
    SynthPlugin* plugin = nullptr;
    FakeDialog dialog{plugin};
    SynthEditor* editor = nullptr;
    int parentWindow = 0;
};
