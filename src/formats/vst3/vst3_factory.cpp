#include "formats/vst3/vst3_factory.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "formats/vst3/class_ids.h"
#include "formats/vst3/vst3_controller.h"
#include "formats/vst3/vst3_processor.h"
#include "formats/vst3/wide_text.h"
#include "instance/default_bank.h"
#include "platform/module_path.h"
#include "util/text_format.h"

namespace {

constexpr const char* kVendor = "tolvenar";
constexpr const char* kName = "Brel Synth";
constexpr const char* kVersion = "0.1.0";
// Hosts read the interface version from the leading digits; 3.7 and later ask for the process
// context requirements, which the processor answers.
constexpr const char* kSdkVersion = "brelvox 3.7.0";

// The bundle's Contents/Resources folder, where the default bank sits beside the binaries of every
// platform; empty when unknown.
struct ResourcesFolder {
    ResourcesFolder() {
        char moduleFile[kBankPathCapacity];
        char binaries[kBankPathCapacity];
        const char separator = pathSeparator();
        if (!moduleFileName(moduleFile, kBankPathCapacity) || !moduleFolder(binaries, moduleFile, separator)) return;
        // The binaries' folder without its separator names the platform folder as a file of Contents.
        binaries[textLength(binaries) - 1] = 0;
        char contents[kBankPathCapacity];
        if (!moduleFolder(contents, binaries, separator) ||
            std::snprintf(path, sizeof path, "%sResources", contents) >= static_cast<int>(sizeof path))
            path[0] = 0;
    }
    char path[kBankPathCapacity] = {};
};

struct ClassDescription {
    const vst3::Uid* id;
    const char* category;
    const char* name;
};

constexpr ClassDescription kClasses[] = {
    {&kProcessorClassId, "Audio Module Class", kName},
    {&kControllerClassId, "Component Controller Class", "Brel Synth Controller"},
};
constexpr int32_t kClassCount = 2;

class Vst3Factory final : public vst3::IPluginFactory3 {
public:
    explicit Vst3Factory(EditorFactory makeEditor) : makeEditor(makeEditor) {}

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override {
        if (object == nullptr) return vst3::kInvalidArgument;
        if (vst3::kFUnknownIid == iid || vst3::kIPluginFactoryIid == iid || vst3::kIPluginFactory2Iid == iid ||
            vst3::kIPluginFactory3Iid == iid) {
            *object = this;
            return vst3::kResultOk;
        }
        *object = nullptr;
        return vst3::kNoInterface;
    }
    // The factory lives as long as the module.
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }

    vst3::tresult VST3_CALL getFactoryInfo(vst3::PFactoryInfo* info) override {
        if (info == nullptr) return vst3::kInvalidArgument;
        *info = {};
        copyTextN(info->vendor, kVendor, sizeof info->vendor - 1);
        info->flags = vst3::PFactoryInfo::kUnicode;
        return vst3::kResultOk;
    }

    int32_t VST3_CALL countClasses() override { return kClassCount; }

    vst3::tresult VST3_CALL getClassInfo(int32_t index, vst3::PClassInfo* info) override {
        if (info == nullptr || index < 0 || index >= kClassCount) return vst3::kInvalidArgument;
        *info = {};
        std::memcpy(info->cid, kClasses[index].id->bytes, 16);
        info->cardinality = vst3::kManyInstances;
        copyTextN(info->category, kClasses[index].category, sizeof info->category - 1);
        copyTextN(info->name, kClasses[index].name, sizeof info->name - 1);
        return vst3::kResultOk;
    }

    vst3::tresult VST3_CALL getClassInfo2(int32_t index, vst3::PClassInfo2* info) override {
        vst3::PClassInfo base;
        if (info == nullptr || getClassInfo(index, &base) != vst3::kResultOk) return vst3::kInvalidArgument;
        *info = {};
        std::memcpy(info->cid, base.cid, 16);
        info->cardinality = base.cardinality;
        std::memcpy(info->category, base.category, sizeof base.category);
        std::memcpy(info->name, base.name, sizeof base.name);
        copyTextN(info->subCategories, index == 0 ? "Instrument|Synth" : "", sizeof info->subCategories - 1);
        copyTextN(info->vendor, kVendor, sizeof info->vendor - 1);
        copyTextN(info->version, kVersion, sizeof info->version - 1);
        copyTextN(info->sdkVersion, kSdkVersion, sizeof info->sdkVersion - 1);
        return vst3::kResultOk;
    }

    vst3::tresult VST3_CALL getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override {
        vst3::PClassInfo2 narrow;
        if (info == nullptr || getClassInfo2(index, &narrow) != vst3::kResultOk) return vst3::kInvalidArgument;
        *info = {};
        std::memcpy(info->cid, narrow.cid, 16);
        info->cardinality = narrow.cardinality;
        std::memcpy(info->category, narrow.category, sizeof narrow.category);
        toWideText(info->name, narrow.name, 64);
        std::memcpy(info->subCategories, narrow.subCategories, sizeof narrow.subCategories);
        toWideText(info->vendor, narrow.vendor, 64);
        toWideText(info->version, narrow.version, 64);
        toWideText(info->sdkVersion, narrow.sdkVersion, 64);
        return vst3::kResultOk;
    }

    vst3::tresult VST3_CALL setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }

    vst3::tresult VST3_CALL createInstance(vst3::FIDString cid, vst3::FIDString iid, void** object) override {
        if (object == nullptr) return vst3::kInvalidArgument;
        *object = nullptr;
        vst3::FUnknown* made = nullptr;
        if (kProcessorClassId == cid)
            made = static_cast<vst3::IComponent*>(new (std::nothrow) Vst3Processor(ResourcesFolder().path));
        else if (kControllerClassId == cid)
            made = static_cast<vst3::IEditController*>(new (std::nothrow)
                                                           Vst3Controller(ResourcesFolder().path, makeEditor));
        else return vst3::kNoInterface;
        if (made == nullptr) return vst3::kOutOfMemory;
        const vst3::tresult result = made->queryInterface(iid, object);
        made->release();
        return result;
    }

private:
    const EditorFactory makeEditor;
};

}  // namespace

vst3::IPluginFactory* vst3PluginFactory(EditorFactory makeEditor) {
    static Vst3Factory factory(makeEditor);
    return &factory;
}
