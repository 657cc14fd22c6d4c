#include "formats/lv2/ui/lv2_editor_controller.h"

#include <cstring>
#include <memory>
#include <vector>

#include "formats/lv2/port_layout.h"
#include "instance/parameter_mapping.h"
#include "util/text_format.h"

Lv2EditorController::Lv2EditorController(LV2UI_Write_Function write, LV2UI_Controller host, LV2_URID eventTransfer,
                                         LV2_URID chunkType, const LV2UI_Touch* touch)
    : write(write), host(host), eventTransfer(eventTransfer), chunkType(chunkType), touch(touch) {
    for (int index = kProgramParamCount; index < kParamCount; ++index)
        session.globals[index - kProgramParamCount] = static_cast<uint8_t>(parameterDefault(index));
}

void Lv2EditorController::writeControl(uint32_t port, float value) { write(host, port, sizeof value, 0, &value); }

void Lv2EditorController::touchPort(int32_t index, bool grabbed) {
    // Command controls carry negative tags and have no port.
    if (touch == nullptr || touch->touch == nullptr || index < 0 || index >= kParamCount) return;
    touch->touch(touch->handle, static_cast<uint32_t>(index), grabbed);
}

void Lv2EditorController::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParamCount) return;
    const int step = hostValueToStep(value, parameterSteps(index));
    controlChanged(static_cast<uint32_t>(index), static_cast<float>(step));
    writeControl(static_cast<uint32_t>(index), static_cast<float>(step));
}

float Lv2EditorController::getParameter(int32_t index) {
    if (index < 0 || index >= kParamCount) return 0;
    const int step = index < kProgramParamCount
                         ? session.programs.program(session.currentProgram).value(static_cast<uint32_t>(index))
                         : session.globals[index - kProgramParamCount];
    return stepToHostValue(step, parameterSteps(index));
}

void Lv2EditorController::getParameterName(int32_t index, char* text) {
    text[0] = 0;
    hostParameterName(text, index);
}

void Lv2EditorController::getParameterDisplay(int32_t index, char* text) {
    text[0] = 0;
    parameterText(nullptr, text, index, session.programs, session.currentProgram, session.globals);
}

void Lv2EditorController::setProgram(int32_t program) {
    session.currentProgram = program & (kProgramCount - 1);
    writeControl(kProgramPort, static_cast<float>(session.currentProgram));
}

void Lv2EditorController::getProgramName(char* name) { programName(session.currentProgram, name); }

void Lv2EditorController::programName(int32_t program, char* name) {
    copyText(name, session.programs.program(program).name());
}

void Lv2EditorController::setClipOutput(bool on) {
    clip = on;
    writeControl(kClipOutputPort, on ? 1.0f : 0.0f);
}

void Lv2EditorController::unlock() {
    const uint32_t size = writeSessionState(nullptr, session);
    std::vector<uint8_t> message(sizeof(LV2_Atom) + size);
    const LV2_Atom header = {size, chunkType};
    std::memcpy(message.data(), &header, sizeof header);
    writeSessionState(message.data() + sizeof header, session);
    write(host, kMidiInputPort, static_cast<uint32_t>(message.size()), eventTransfer, message.data());
}

void Lv2EditorController::controlChanged(uint32_t port, float value) {
    if (port < static_cast<uint32_t>(kParamCount)) {
        const int index = static_cast<int>(port);
        const auto step = static_cast<uint8_t>(portValueToStep(value, parameterSteps(index)));
        if (index < kProgramParamCount) session.programs.program(session.currentProgram).value(port) = step;
        else session.globals[index - kProgramParamCount] = step;
    } else if (port == kPlayingProgramPort) {
        session.currentProgram = portValueToStep(value, kProgramCount);
    } else if (port == kClipOutputPort) {
        clip = value > 0.5f;
    } else if (port == kSoundingVoicesPort) {
        voices = portValueToStep(value, kMaxSoundingVoices + 1);
    }
}

bool Lv2EditorController::sessionArrived(const uint8_t* data, size_t size) {
    if (readRefusalNotice(data, size, refusals)) return true;
    auto arrived = std::make_unique<SessionState>();
    if (!readSessionState(data, size, *arrived)) return false;
    copyPrograms(arrived->programs, session.programs);
    std::memcpy(session.globals, arrived->globals, kGlobalParamCount);
    session.currentProgram = arrived->currentProgram;
    sessionKnown = true;
    return true;
}

void Lv2EditorController::requestSession() {
    const LV2_Atom request = {0, chunkType};
    write(host, kMidiInputPort, sizeof request, eventTransfer, &request);
}
