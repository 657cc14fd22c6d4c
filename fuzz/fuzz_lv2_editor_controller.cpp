// Drives the LV2 editor's controller with arbitrary messages, as the host and the editor send them: the
// plug-in's sessions from the notify port (any bytes), control port values (NaN and infinities among
// them), parameter and program changes from the editor, drags and the store sent whole. Everything it
// answers stays in range: host values finite and not negative (a stored byte above a parameter's top step,
// which programs may carry, reads above 1), texts ended inside their buffers, programs 0 to 127, and every
// port it writes a known one with a finite value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "formats/lv2/port_layout.h"
#include "formats/lv2/ui/lv2_editor_controller.h"

namespace {

constexpr uint32_t kEventTransfer = 7;
constexpr uint32_t kChunk = 8;

void written(LV2UI_Controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    if (protocol == 0) {
        float value;
        if (size != sizeof value || port > kClipOutputPort) std::abort();
        std::memcpy(&value, buffer, sizeof value);
        if (!std::isfinite(value)) std::abort();
    } else if (protocol != kEventTransfer || port != kMidiInputPort) {
        std::abort();
    }
}

void touched(LV2UI_Feature_Handle, uint32_t port, bool) {
    if (port >= kProgramPort) std::abort();
}

struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    float number() {
        static const float kEdges[] = {std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       1e30f,
                                       -1,
                                       0,
                                       0.5f,
                                       1,
                                       127,
                                       300};
        const uint8_t pick = byte();
        if (pick < 128) return kEdges[pick % (sizeof kEdges / sizeof kEdges[0])];
        uint8_t raw[4] = {byte(), byte(), byte(), byte()};
        float value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
};

bool endsInside(const char* text, size_t capacity) { return std::memchr(text, 0, capacity) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const LV2UI_Touch touch = {nullptr, touched};
    static Lv2EditorController controller(written, nullptr, kEventTransfer, kChunk, &touch);
    Input input{data, size};
    char text[256];
    while (input.size > 0) {
        const uint8_t action = input.byte();
        const int32_t index = input.byte() % (kParamCount + 8);
        switch (action % 9) {
        case 0: {
            const size_t length = std::min<size_t>(input.size, input.byte() * 64u + input.byte());
            controller.sessionArrived(input.data, length);
            input.data += length;
            input.size -= length;
            break;
        }
        case 1: controller.controlChanged(input.byte() % (kPortCount + 2), input.number()); break;
        case 2: controller.setParameter(index, input.number()); break;
        case 3: controller.setProgram(static_cast<int8_t>(input.byte())); break;
        case 4:
            controller.beginEdit(index);
            controller.endEdit(index);
            break;
        case 5:
            controller.lock();
            controller.programs().program(input.byte()).value(input.byte() % kProgramParamCount) = input.byte();
            controller.unlock();
            break;
        case 6: controller.setClipOutput(input.byte() & 1); break;
        case 7: controller.requestSession(); break;
        default: break;
        }
        if (index < kParamCount) {
            const float value = controller.getParameter(index);
            if (!(value >= 0 && value <= 255)) std::abort();
            std::memset(text, 1, sizeof text);
            controller.getParameterDisplay(index, text);
            if (!endsInside(text, sizeof text)) std::abort();
            std::memset(text, 1, sizeof text);
            controller.getParameterName(index, text);
            if (!endsInside(text, sizeof text)) std::abort();
        }
        const int32_t playing = controller.playingProgram();
        if (playing < -1 || playing >= kProgramCount || controller.getProgram() < 0 ||
            controller.getProgram() >= kProgramCount)
            std::abort();
        std::memset(text, 1, sizeof text);
        controller.getProgramName(text);
        if (!endsInside(text, sizeof text)) std::abort();
    }
    return 0;
}
