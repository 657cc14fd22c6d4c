/*
 * Covers the store that the file and text code builds on: its starting state, how program numbers
 * and parameter indices outside their range are handled, and who owns a name.
 */
#include <gtest/gtest.h>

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
    // Writing past the 72 values hits one spare byte instead of memory beyond them, so 75, 90 and
    // the largest 32-bit index all read 200.
    program.value(kProgramParamCount + 3) = 200;
    EXPECT_EQ(program.value(90), 200);
    EXPECT_EQ(program.value(0xFFFFFFFFu), 200);
    for (int i = 0; i < kProgramParamCount; ++i) EXPECT_EQ(program.value(i), parameterDefault(i)) << i;
}

TEST(ProgramStore, ProgramNumbersWrapAt128) {
    ProgramStore store;
    // Comparing addresses proves that 129 and 1 are the same program, not equal copies.
    EXPECT_EQ(&store.program(129), &store.program(1));
    EXPECT_EQ(&store.program(-1), &store.program(127));

    store.program(129).setName("Bass");
    EXPECT_STREQ(store.program(1).name(), "Bass");
    store.program(1).value(param::kAmpOutput) = 7;
    store.initProgram(129);
    EXPECT_STREQ(store.program(1).name(), "Square");
    EXPECT_EQ(store.program(1).value(param::kAmpOutput), parameterDefault(param::kAmpOutput));
}

TEST(ProgramStore, NamesAreCopiedAndCutTo127) {
    ProgramStore store;
    std::string longName(200, 'x');
    store.program(0).setName(longName.c_str());
    EXPECT_EQ(std::string(store.program(0).name()), std::string(127, 'x'));
    // Changing the source afterwards shows that the program holds its own copy.
    longName[0] = 'y';
    EXPECT_EQ(store.program(0).name()[0], 'x');
    store.program(0).setName("");
    EXPECT_STREQ(store.program(0).name(), "");
}

}  // namespace
