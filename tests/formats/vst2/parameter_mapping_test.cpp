#include <gtest/gtest.h>

#include <cmath>

#include "patch/parameter_table.h"
#include "plugin_fixture.h"
#include "instance/parameter_mapping.h"

namespace {

struct MappingCase {
    int index;
    float value;
    int step;
};

TEST(ParameterMapping, HostValuesLandOnTheirSteps) {
    const MappingCase cases[] = {
        {param::kNotelogic, 1.0f, 19},
        {param::kTranspose, 0.5f, 32},
        {param::kAmpOutput, 0.0f, 0},
        {param::kAmpOutput, 1.0f, 255},
        {param::kAmpOutput, 0.5f, 128},
        {param::kGlideSwitch, 0.5f, 1},
        {param::kGlideSwitch, 0.49f, 0},
        {param::kOscBCoarseTune, 0.25f, 16},
        {param::kRange, 0.625f, 3},
        {param::kAmpOutput, 1.0f / 510, 1},
        // A half step where the product kept in double precision would round down to 128.
        {param::kAmpOutput, 257.0f / 510, 129},
    };
    auto plugin = makePlugin();
    for (const MappingCase& c : cases) {
        plugin->setParameter(c.index, c.value);
        startBlock(*plugin);
        EXPECT_EQ(plugin->engine().getParameterValue(c.index, 0), c.step)
            << "index " << c.index << " value " << c.value;
    }
}

TEST(ParameterMapping, ValuesOutsideTheRangeAreHeldToItsEnds) {
    const MappingCase cases[] = {{param::kAmpOutput, -0.5f, 0},
                                 {param::kAmpOutput, 2.0f, 255},
                                 {param::kNotelogic, 7.0f, 19},
                                 {param::kAmpOutput, std::nanf(""), 0}};
    for (const MappingCase& c : cases)
        EXPECT_EQ(hostValueToStep(c.value, parameterSteps(c.index)), c.step) << "value " << c.value;
}

TEST(ParameterMapping, EveryStepOfEveryParameterRoundTrips) {
    for (int index = 0; index < kParamCount; ++index) {
        const int steps = parameterSteps(index);
        for (int step = 0; step < steps; ++step)
            ASSERT_EQ(hostValueToStep(stepToHostValue(step, steps), steps), step) << "index " << index;
    }
}

TEST(ParameterMapping, GetParameterDividesInSinglePrecision) {
    auto plugin = makePlugin();
    EXPECT_EQ(plugin->getParameter(param::kNotelogic), 11.0f / 19.0f);
    plugin->setParameter(param::kNotelogic, 1.0f);
    EXPECT_EQ(plugin->getParameter(param::kNotelogic), 1.0f);
    plugin->setParameter(param::kAmpOutput, 0.5f);
    EXPECT_EQ(plugin->getParameter(param::kAmpOutput), 128.0f / 255.0f);
}

TEST(ParameterMapping, ParameterCallsAddressTheHostProgramNotTheMidiOne) {
    auto plugin = makePlugin();
    sendEvents(*plugin, {midiEvent(0, 0xC0, 5, 0)});
    ASSERT_EQ(plugin->engine().currentProgram(), 5);
    plugin->setParameter(param::kAmpOutput, 0.0f);
    EXPECT_EQ(plugin->engine().programs().program(0).value(param::kAmpOutput), 0);
    EXPECT_EQ(plugin->engine().programs().program(5).value(param::kAmpOutput), 255);
    EXPECT_EQ(plugin->getParameter(param::kAmpOutput), 0.0f);
}

TEST(ParameterMapping, IndicesOutsideTheTableAreIgnored) {
    auto plugin = makePlugin();
    const uint8_t before = plugin->engine().programs().program(0).value(param::kAmpOutput);
    plugin->setParameter(-1, 0.0f);
    plugin->setParameter(kParamCount, 0.0f);
    EXPECT_EQ(plugin->engine().programs().program(0).value(param::kAmpOutput), before);
    EXPECT_EQ(plugin->getParameter(-1), 0.0f);
    EXPECT_EQ(plugin->getParameter(kParamCount), 0.0f);
}

}  // namespace
