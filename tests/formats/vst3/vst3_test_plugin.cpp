#include "vst3_test_plugin.h"

TestPlugin::TestPlugin(EditorFactory makeEditor)
    : processor(new Vst3Processor("")), controller(new Vst3Controller("", makeEditor)) {
    processor->initialize(&host);
    controller->initialize(&host);
    processor->connect(controller);
    controller->connect(processor);
    vst3::ProcessSetup setup{0, vst3::kSample32, 4096, kSampleRate};
    processor->setupProcessing(setup);
    processor->setActive(1);
    processor->setProcessing(1);
}

TestPlugin::~TestPlugin() {
    processor->terminate();
    controller->terminate();
    processor->release();
    controller->release();
}

void TestPlugin::setParameter(vst3::ParamID id, double value) {
    ParameterChanges changes;
    changes.add(id, 0, value);
    process(0, nullptr, nullptr, nullptr, &changes);
}
