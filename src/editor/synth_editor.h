#pragma once

#include <atomic>
#include <cstdint>

#include "editor/control.h"
#include "editor/editor_controller.h"
#include "editor/window_editor.h"
#include "patch/parameter_table.h"

class FileDialog;
class PageSwitcher;
class Panel;
class TextBox;

constexpr int32_t kEditorWidth = 504;
constexpr int32_t kEditorHeight = 352;
constexpr int32_t kEditorPageCount = 5;

// The tags of the command controls; parameter sliders carry their parameter index instead.
enum CommandTag : int32_t {
    kLoadProgramTag = -1,
    kSaveProgramTag = -2,
    kLoadBankTag = -3,
    kSaveBankTag = -4,
    kClearTag = -5,
    kClipOutputTag = -6,
    kMainTabTag = -7,
    kOscTabTag = -8,
    kFilterTabTag = -9,
    kModTabTag = -10,
    kControlTabTag = -11,
};

// The group colour of the parameter group g (-1 for the global settings).
uint32_t groupColour(int g);

// The synthesiser's editor: five pages of parameter sliders, the file and clear commands, the
// clipping switch, a status display and the sounding-voice counter.
class SynthEditor : public WindowEditor, public ControlListener {
public:
    SynthEditor(EditorController& controller, WindowSystem& windowSystem, FileDialog& fileDialog);

    bool open(void* parentWindow) override;
    void close() override;
    void update() override;
    // May come from any host thread, the audio thread included: it only leaves the value for the next
    // update, which gives it to the slider.
    void setParameter(int32_t index, float value) override;
    void valueChanged(const DrawContext& context, ValueControl* control) override;

    bool opened() const { return isOpen; }
    ValueControl* parameterControl(int32_t index) const { return parameterControls[index]; }
    TextBox* status() const { return statusBox; }
    TextBox* voices() const { return voiceCounter; }
    PageSwitcher* pages() const { return pageSwitcher; }

private:
    // Room for any host parameter text, group name or program name.
    static constexpr int kTextSize = 128;

    void buildScreen(void* parentWindow);
    void buildCommands(Panel* background);
    void buildControlPanel(Panel* page);
    int buildParameterPage(int first, int groupCount, Panel* page);
    void addSlider(Panel* group, int index, int column, int row, uint32_t colour);
    // The status line 2 of every failed file command.
    static void failureText(char* text, int32_t status);
    void runFileCommand(const DrawContext& context, int32_t tag);
    void setStatusText(const char* line1, const char* line2);
    // Shows the message at once; the program as it stands is then taken as seen.
    void showStatus(const DrawContext& context, const char* line1, const char* line2);
    // Shows the program's number and name when the host, MIDI or a preset changed the program since
    // the editor last looked; drawn at the next redraw.
    void followProgram();
    void seeProgram();
    void* dialogOwner() const;

    FileDialog& dialog;
    ValueControl* parameterControls[kParamCount] = {};
    TextBox* statusBox = nullptr;
    TextBox* voiceCounter = nullptr;
    int32_t shownVoiceCount = 0;
    // The current and playing programs and the current program's name when the editor last looked.
    int32_t seenProgram = 0;
    int32_t seenPlayingProgram = 0;
    // Refusals before the editor opened are told too: a host restores its session before that.
    int32_t seenRefusedStates = 0;
    char seenProgramName[kTextSize] = {};
    PageSwitcher* pageSwitcher = nullptr;
    bool isOpen = false;
    // Values from setParameter that the sliders have not taken yet.
    std::atomic<float> hostValues[kParamCount] = {};
    std::atomic<bool> hostValueWaiting[kParamCount] = {};
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
};
