// The C function tables of the plug-in and its extensions, each entry passing on to the plug-in object.
#include <cstring>

#include "formats/clap/clap_synth_plugin.h"

namespace {

ClapSynthPlugin& self(const clap_plugin* plugin) { return ClapSynthPlugin::of(plugin); }

const clap_plugin_audio_ports audioPorts{
    [](const clap_plugin*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
    [](const clap_plugin*, uint32_t index, bool isInput, clap_audio_port_info* info) {
        if (isInput || index != 0 || info == nullptr) return false;
        *info = {};
        std::strcpy(info->name, "Brel Out");
        info->flags = kClapAudioPortIsMain;
        info->channel_count = 2;
        info->port_type = kClapPortStereo;
        info->in_place_pair = kClapInvalidId;
        return true;
    }};

const clap_plugin_note_ports notePorts{[](const clap_plugin*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
                                       [](const clap_plugin*, uint32_t index, bool isInput, clap_note_port_info* info) {
                                           if (!isInput || index != 0 || info == nullptr) return false;
                                           *info = {};
                                           info->supported_dialects = kClapNoteDialectClap | kClapNoteDialectMidi;
                                           info->preferred_dialect = kClapNoteDialectClap;
                                           std::strcpy(info->name, "Brel In");
                                           return true;
                                       }};

const clap_plugin_params params{[](const clap_plugin*) { return ClapSynthPlugin::kHostParamCount; },
                                [](const clap_plugin* plugin, uint32_t index, clap_param_info* info) {
                                    return info != nullptr && self(plugin).parameterInfo(index, *info);
                                },
                                [](const clap_plugin* plugin, clap_id id, double* value) {
                                    return value != nullptr && self(plugin).parameterValue(id, *value);
                                },
                                [](const clap_plugin* plugin, clap_id id, double value, char* text, uint32_t capacity) {
                                    return self(plugin).valueToText(id, value, text, capacity);
                                },
                                [](const clap_plugin* plugin, clap_id id, const char* text, double* value) {
                                    return value != nullptr && self(plugin).textToValue(id, text, *value);
                                },
                                [](const clap_plugin* plugin, const clap_input_events* in,
                                   const clap_output_events* out) { self(plugin).flush(in, out); }};

const clap_plugin_state state{[](const clap_plugin* plugin, const clap_ostream* stream) {
                                  return stream != nullptr && self(plugin).saveState(*stream);
                              },
                              [](const clap_plugin* plugin, const clap_istream* stream) {
                                  return stream != nullptr && self(plugin).loadState(*stream);
                              }};

const clap_plugin_voice_info voiceInfo{[](const clap_plugin* plugin, clap_voice_info* info) {
    if (info == nullptr) return false;
    info->voice_count = info->voice_capacity = self(plugin).voiceCapacity();
    info->flags = 0;
    return true;
}};

const clap_plugin_gui gui{
    [](const clap_plugin* plugin, const char* api, bool floating) {
        return self(plugin).editorApiSupported(api, floating);
    },
    [](const clap_plugin* plugin, const char** api, bool* floating) {
#if defined(_WIN32)
        const char* ours = kClapWindowApiWin32;
#else
        const char* ours = kClapWindowApiX11;
#endif
        if (api == nullptr || floating == nullptr || !self(plugin).editorApiSupported(ours, false)) return false;
        *api = ours;
        *floating = false;
        return true;
    },
    [](const clap_plugin* plugin, const char* api, bool floating) { return self(plugin).createEditor(api, floating); },
    [](const clap_plugin* plugin) { self(plugin).destroyEditor(); },
    [](const clap_plugin* plugin, double scale) { return self(plugin).setEditorScale(scale); },
    [](const clap_plugin* plugin, uint32_t* width, uint32_t* height) {
        return width != nullptr && height != nullptr && self(plugin).editorSize(*width, *height);
    },
    [](const clap_plugin*) { return false; }, [](const clap_plugin*, clap_gui_resize_hints*) { return false; },
    [](const clap_plugin*, uint32_t*, uint32_t*) { return false; },
    [](const clap_plugin* plugin, uint32_t width, uint32_t height) {
        uint32_t ownWidth = 0, ownHeight = 0;
        return self(plugin).editorSize(ownWidth, ownHeight) && width == ownWidth && height == ownHeight;
    },
    [](const clap_plugin* plugin, const clap_window* window) {
        return window != nullptr && self(plugin).setEditorParent(*window);
    },
    [](const clap_plugin*, const clap_window*) { return false; }, [](const clap_plugin*, const char*) {},
    // Embedded, the editor shows and hides with its parent.
    [](const clap_plugin*) { return true; }, [](const clap_plugin*) { return true; }};

const clap_plugin_preset_load presetLoad{
    [](const clap_plugin* plugin, uint32_t locationKind, const char*, const char* loadKey) {
        return self(plugin).loadPreset(locationKind, loadKey);
    }};

const clap_plugin_timer_support timerSupport{
    [](const clap_plugin* plugin, clap_id timer) { self(plugin).onTimer(timer); }};

}  // namespace

const void* ClapSynthPlugin::extension(const char* id) const {
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, kClapAudioPortsId) == 0) return &audioPorts;
    if (std::strcmp(id, kClapNotePortsId) == 0) return &notePorts;
    if (std::strcmp(id, kClapParamsId) == 0) return &params;
    if (std::strcmp(id, kClapStateId) == 0) return &state;
    if (std::strcmp(id, kClapVoiceInfoId) == 0) return &voiceInfo;
    if (std::strcmp(id, kClapPresetLoadId) == 0 || std::strcmp(id, kClapPresetLoadDraftId) == 0) return &presetLoad;
    if (makeEditor != nullptr && std::strcmp(id, kClapGuiId) == 0) return &gui;
    if (makeEditor != nullptr && std::strcmp(id, kClapTimerSupportId) == 0) return &timerSupport;
    return nullptr;
}

void ClapSynthPlugin::bindCalls(clap_plugin& calls) {
    calls.init = [](const clap_plugin* plugin) { return self(plugin).init(); };
    calls.destroy = [](const clap_plugin* plugin) { delete &self(plugin); };
    calls.activate = [](const clap_plugin* plugin, double sampleRate, uint32_t, uint32_t) {
        return self(plugin).activate(sampleRate);
    };
    calls.deactivate = [](const clap_plugin* plugin) { self(plugin).deactivate(); };
    calls.start_processing = [](const clap_plugin* plugin) { return self(plugin).startProcessing(); };
    calls.stop_processing = [](const clap_plugin* plugin) { self(plugin).stopProcessing(); };
    calls.reset = [](const clap_plugin* plugin) { self(plugin).reset(); };
    calls.process = [](const clap_plugin* plugin, const clap_process* process) {
        return process != nullptr ? self(plugin).process(*process) : kClapProcessError;
    };
    calls.get_extension = [](const clap_plugin* plugin, const char* id) { return self(plugin).extension(id); };
    calls.on_main_thread = [](const clap_plugin* plugin) { self(plugin).onMainThread(); };
}
