#pragma once

#include "formats/vst3/abi.h"

// brelvox's own class ids, and the message through which the processor hands its instance to the
// controller.
constexpr vst3::Uid kProcessorClassId = vst3::makeUid(0x6272656C, 0x766F7833, 0x9D1E4C02, 0x50524F43);
constexpr vst3::Uid kControllerClassId = vst3::makeUid(0x6272656C, 0x766F7833, 0x9D1E4C02, 0x45444954);
inline constexpr const char* kInstanceMessageId = "brelvox.instance";
inline constexpr const char* kInstanceAttribute = "instance";

#include <memory>

class PluginInstance;

// The message's contents: a mark that only this module knows, and the processor's share of the instance.
struct InstanceHandOver {
    const void* module;
    const std::shared_ptr<PluginInstance>* instance;
};
