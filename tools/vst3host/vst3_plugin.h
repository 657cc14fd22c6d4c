#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/vst3/abi.h"
#include "host_objects.h"

// A VST3 instrument as a host holds it: the bundle's module, the component and its processor, the
// controller, connected through the host's messages.
class Vst3Plugin {
public:
    Vst3Plugin() = default;
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;
    ~Vst3Plugin();

    // Loads the bundle's binary for this platform and makes the first instrument in its factory.
    bool open(const std::string& bundle, std::string& error);
    // Sets up stereo 32-bit processing and activates the component.
    bool start(double sampleRate, int32_t maxBlock, std::string& error);
    void process(int32_t frames, float* left, float* right, EventList& events, ParameterChanges& changes);
    void stop();

    bool saveState(std::vector<uint8_t>& bytes);
    // The component's state, and the controller's from it, as hosts restore them.
    bool loadState(const std::vector<uint8_t>& bytes);

    vst3::IEditController& controller() { return *edit; }
    vst3::IMidiMapping* midiMapping() { return mapping; }
    // The parameter flagged as the program change; the parameter count when there is none.
    vst3::ParamID programParameter() const { return programId; }

private:
    void* module = nullptr;
    HostApplication host;
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* edit = nullptr;
    vst3::IMidiMapping* mapping = nullptr;
    vst3::IConnectionPoint* componentPoint = nullptr;
    vst3::IConnectionPoint* controllerPoint = nullptr;
    vst3::ParamID programId = 0;
    bool active = false;
};
