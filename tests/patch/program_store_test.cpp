#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "patch/parameter_table.h"
#include "patch/program_store.h"

namespace {

TEST(ProgramStore, StartsWithSquareEverywhere) {
    ProgramStore store;
    for (int n = 0; n < kProgramCount; ++n) {
        EXPECT_STREQ(store.program(n).name(), "Square") << n;
        for (int i = 0; i < kProgramParamCount; ++i)
            ASSERT_EQ(store.program(n).value(i), parameterDefault(i)) << "program " << n << " index " << i;
    }
}

TEST(ProgramStore, IndicesBeyondTheValuesShareTheFallbackByte) {
    ProgramStore store;
    Program& program = store.program(3);
    program.value(75) = 200;
    EXPECT_EQ(program.value(90), 200);
    EXPECT_EQ(program.value(0xFFFFFFFFu), 200);
    for (int i = 0; i < kProgramParamCount; ++i) EXPECT_EQ(program.value(i), parameterDefault(i)) << i;
}

TEST(ProgramStore, ProgramNumbersWrapAt128) {
    ProgramStore store;
    EXPECT_EQ(&store.program(129), &store.program(1));
    EXPECT_EQ(&store.program(-1), &store.program(127));

    char name[128] = "Bass";
    store.programName(name, 1, 129, true);
    EXPECT_STREQ(store.program(1).name(), "Bass");
    store.program(1).value(0) = 7;
    store.initProgram(129);
    EXPECT_STREQ(store.program(1).name(), "Square");
    EXPECT_EQ(store.program(1).value(0), parameterDefault(0));
}

TEST(ProgramStore, ProgramNameSelectors) {
    ProgramStore store;
    store.program(5).setName("Lead");
    char text[128] = "unchanged";
    store.programName(text, 0, 77, false);
    EXPECT_STREQ(text, "brel");
    store.programName(text, 1, 5, false);
    EXPECT_STREQ(text, "Lead");

    std::strcpy(text, "kept");
    store.programName(text, 2, 5, false);
    EXPECT_STREQ(text, "kept");
    store.programName(nullptr, 1, 5, true);
    EXPECT_STREQ(store.program(5).name(), "Lead");
}

TEST(ProgramStore, NamesAreCopiedAndCutTo127) {
    ProgramStore store;
    std::string longName(200, 'x');
    store.program(0).setName(longName.c_str());
    EXPECT_EQ(std::string(store.program(0).name()), std::string(127, 'x'));
    longName[0] = 'y';
    EXPECT_EQ(store.program(0).name()[0], 'x');
    store.program(0).setName("");
    EXPECT_STREQ(store.program(0).name(), "");
}

}  // namespace
