#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "editor/synth_editor_factory.h"
#include "editor/window_editor.h"
#include "formats/clap/abi.h"
#include "formats/clap/editor_event_ring.h"
#include "instance/instance_editor_controller.h"
#include "instance/plugin_instance.h"

// The plug-in object a CLAP host talks to: maps the plug-in calls and its extensions onto the instance.
// Parameter ids are the instance's parameter indices, and one past them the program.
class ClapSynthPlugin final : private EditorHostCalls {
public:
    static constexpr clap_id kProgramParam = kParamCount;
    static constexpr uint32_t kHostParamCount = kParamCount + 1;

    ClapSynthPlugin(const clap_host* host, const clap_plugin_descriptor* descriptor, const char* bankFolder,
                    EditorFactory makeEditor);
    ClapSynthPlugin(const ClapSynthPlugin&) = delete;
    ClapSynthPlugin& operator=(const ClapSynthPlugin&) = delete;

    const clap_plugin* clapPlugin() const { return &plugin; }
    static ClapSynthPlugin& of(const clap_plugin* plugin) {
        return *static_cast<ClapSynthPlugin*>(plugin->plugin_data);
    }

    // The plug-in calls.
    bool init();
    ~ClapSynthPlugin() { destroyEditor(); }
    bool activate(double sampleRate);
    void deactivate() { active = false; }
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process(const clap_process& process);
    const void* extension(const char* id) const;
    void onMainThread();

    // Parameters.
    bool parameterInfo(uint32_t index, clap_param_info& info) const;
    bool parameterValue(clap_id id, double& value) const;
    bool valueToText(clap_id id, double value, char* text, uint32_t capacity);
    bool textToValue(clap_id id, const char* text, double& value);
    void flush(const clap_input_events* in, const clap_output_events* out);

    // A preset of the discovery factory: the program its key names.
    bool loadPreset(uint32_t locationKind, const char* loadKey);

    // State.
    bool saveState(const clap_ostream& stream);
    bool loadState(const clap_istream& stream);

    uint32_t voiceCapacity() const { return PluginInstance::kMaxVoices; }

    // For tests: the instance behind the plug-in calls.
    PluginInstance& pluginInstance() { return instance; }

    // The editor window.
    bool editorApiSupported(const char* api, bool floating) const;
    bool createEditor(const char* api, bool floating);
    void destroyEditor();
    bool editorSize(uint32_t& width, uint32_t& height) const;
    // The host's scale for the editor, before it opens; the size follows.
    bool setEditorScale(double scale);
    bool setEditorParent(const clap_window& window);
    void onTimer(clap_id timer);

private:
    // EditorHostCalls: the editor's gestures become parameter events at the next process or flush.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void parameterEdited(int32_t index, float value) override;
    void programSelected() override;
    void programsChanged() override;
    void keepHostAlive() override {}

    // Fills the plug-in's own call table.
    static void bindCalls(clap_plugin& calls);

    // Host calls checked against the thread CLAP gives them.
    void expectMainThread(const char* call) const;
    void expectAudioThread(const char* call) const;
    void sendToHost(uint16_t type, clap_id param, double value);
    void rescanHost(uint32_t flags) const;

    void applyParameterEvent(const clap_event_param_value& event);
    void queueNoteEvent(const clap_event_header& event, int32_t frame);
    void renderUntil(uint32_t end);
    void passEditorEvents(const clap_output_events* out);

    clap_plugin plugin{};
    const clap_host* host;
    const EditorFactory makeEditor;
    PluginInstance instance;
    InstanceEditorController controller{instance, *this};

    const clap_host_params* hostParams = nullptr;
    const clap_host_state* hostState = nullptr;
    const clap_host_thread_check* hostThreadCheck = nullptr;
    const clap_host_log* hostLog = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;
    const clap_host_preset_load* hostPresetLoad = nullptr;

    bool active = false;
    std::atomic<bool> processing{false};

    // The block being processed: its output (null without one) and how far it is rendered.
    float* blockLeft = nullptr;
    float* blockRight = nullptr;
    uint32_t blockPosition = 0;
    static constexpr int32_t kScratchFrames = 256;
    float scratchLeft[kScratchFrames] = {};
    float scratchRight[kScratchFrames] = {};

    // The program the audio thread saw last, and whether the main thread still has to tell the host.
    int32_t audioProgram = -1;
    std::atomic<bool> programMoved{false};

    EditorEventRing editorEvents;
    std::unique_ptr<WindowEditor> editor;
    bool editorOpen = false;
    clap_id editorTimer = kClapInvalidId;
    float shownValues[kParamCount] = {};
};
