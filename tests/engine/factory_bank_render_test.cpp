#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "patch/bank_file.h"

namespace {

// The factory bank as it stood when these hashes were recorded, kept apart from sounds/ so that new sounds
// there do not move it.
constexpr const char* kFixedBank = "engine/data/factory_bank_fixed.mkzb";

// FNV-1a over the bits of every sample, with the frames taken in blocks of changing size.
class PhraseHash {
public:
    explicit PhraseHash(SynthEngine& engine) : engine(engine) {}

    void render(int32_t frames) {
        constexpr int32_t kBlockSizes[] = {512, 37, 1000, 1, 256, 129};
        while (frames > 0) {
            const int32_t block = std::min(frames, kBlockSizes[blocks++ % std::size(kBlockSizes)]);
            std::vector<float> left(block), right(block);
            engine.renderBlock(left.data(), right.data(), block);
            for (int32_t i = 0; i < block; ++i)
                for (const float x : {left[i], right[i]}) add(x);
            frames -= block;
        }
    }
    uint64_t value() const { return hash; }

private:
    void add(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= static_cast<uint8_t>(bits >> (8 * byte));
            hash *= 0x100000001B3u;
        }
    }

    SynthEngine& engine;
    uint64_t hash = 0xCBF29CE484222325u;
    int blocks = 0;
};

// A program played as a host plays it: an 8-note chord with a filter move while it is held, then one note,
// then two, each released and left to ring.
uint64_t programHash(const std::vector<uint8_t>& bank, int program) {
    auto engine = std::make_unique<SynthEngine>();
    EXPECT_EQ(loadBankFromMemory(bank.data(), static_cast<uint32_t>(bank.size()), engine->programs()), 0);
    engine->handleMidiMessage(midiMessage(0xC0, program));
    PhraseHash phrase(*engine);
    auto play = [&](std::initializer_list<int> notes, int32_t held, int32_t ringing) {
        for (const int note : notes) engine->handleMidiMessage(noteOnMessage(note));
        phrase.render(held);
        for (const int note : notes) engine->handleMidiMessage(noteOffMessage(note));
        phrase.render(ringing);
    };
    for (int n = 0; n < 8; ++n) engine->handleMidiMessage(noteOnMessage(36 + (7 * n) % 84));
    phrase.render(24000);
    const int cutoff = engine->getParameterValue(param::kFilterFrequency, program);
    engine->setParameterValue(param::kFilterFrequency, (cutoff + 60) % 256, program);
    phrase.render(12000);
    for (int n = 0; n < 8; ++n) engine->handleMidiMessage(noteOffMessage(36 + (7 * n) % 84));
    phrase.render(24000);
    play({60}, 19200, 14400);
    play({48, 55}, 9600, 9600);
    return phrase.value();
}

// Recorded from the render of the commit that fixed the bank above.
constexpr uint64_t kProgramHashes[128] = {
    0xFCB8153C34B22AB5, 0x773EE9A841154E75, 0x053D4139E433F649, 0x397C2506DEB1C7C5, 0xBFDC87A0F5B29471,
    0xBCEA101D114B56C5, 0x9BB84A5FD31E1C45, 0x9E0CC8CFB4742E95, 0x74824E23D32203FD, 0xDD750B999934E16D,
    0xD0026441C5D66C09, 0xE8162F79BCEC9FF1, 0x5B710C922EF9EE7D, 0xAA1031585AFAEE19, 0xE5130444DDC3B145,
    0x2CC0300D430171A9, 0x0DD10BDE5C65E5CD, 0xC5F45B8699D445ED, 0xE409819C034E366D, 0x6C495462C232F0E5,
    0x600735355C278541, 0x982087A7C8C5EB5D, 0x0E4587E5F21E2F91, 0x9765FA1450A4F171, 0x70D678C7DD8785D5,
    0x14493A4194378FE5, 0x951FF72DA36D13B1, 0x8E92705C0910B3CD, 0x1159DDCB0430B1B5, 0xE1A888A2EB12E519,
    0x9D54C2A87F3F0325, 0x92C886D0C1FDD971, 0xF9ECAD3942677B9D, 0xBFBECAC1639D0EFC, 0x6AAB997225CDF295,
    0xD4D830418640747D, 0x04112C791F0445F5, 0x91804BB428799C21, 0xB453A09DB0525065, 0xCF530A663C0E1C79,
    0x411CB66EB92A30D5, 0x5AE88242125774B5, 0x1DBF4C684E518611, 0xC1449EC5FCC3132B, 0xC0722C1146493DC9,
    0x2F6324488095DE01, 0xD37ED13BD2367D0D, 0xF2E2044F11D927EF, 0x64B6D48A06B149C7, 0x04CBE7AC71AA4F21,
    0x17315399C146DF9D, 0x1DF843A4EE538EF1, 0xD81AF15393CE8CC1, 0x391562B725636449, 0xD5AB153B43E32941,
    0xEC74C07B95F0F895, 0x3C11457480E513B1, 0x0361B687FB4AFE09, 0x8F310FF35C85158D, 0x38E153872CCE9FED,
    0x1146825C8B2597D5, 0x553132724E1C1189, 0xB5C77E9C256171B1, 0xE77FC691F0FDBD6D, 0xA53807A30F67678D,
    0x29B54757BBA7C4A5, 0x3F551261B4FDF155, 0xC077A2325EB214BD, 0x7429AB35C79A0CD1, 0x62E6F6EEC737B809,
    0xBB1BFE7E2B294C29, 0xA783DD60A25DE465, 0x252893B92C2FEA8A, 0x4FC5AF0C135E41D9, 0x4D4D99F0A7C87C99,
    0x1600917574B4D095, 0x32764A30F4ACE625, 0x05CABD0E124FE7C5, 0xF3846CD1194891AD, 0xD4B1378D7CF4DE6D,
    0x4AB9AE2ADAAF3B75, 0x8E15069BD8824F01, 0xCE1D349B10D1AE55, 0x238681DACC8C9491, 0x52A2D1A330BADC4D,
    0xD8FA637F75FF2921, 0xD6F599C6AF6FD05D, 0xEAE1576AF424F1B5, 0xFE861EEE294AB359, 0xB4DD0E113BEB0BC9,
    0x15B6CBB16E328EB1, 0x1776A1205E852E88, 0x69FA74E96DCA4A61, 0xCDE4B4E6C7014D01, 0xB4DC8B483CB21651,
    0xD5EF0AD0464E98C3, 0x7BAC27DE3664D64D, 0xF75A629834F59B8D, 0x5B87DE0F207D5019, 0xD64CF4026AB119ED,
    0xF6016D6DFF515F4D, 0xFD37E36D2BF331E5, 0xB814ECFC036C3FC9, 0x33F9FEC35ECD63F5, 0x6F92843EAC941AC9,
    0x9E3667B9CA7D0985, 0x1A73AC8037CC4C11, 0x58AF289369B17C15, 0xEAB0D33FBB3E04D5, 0x83D991A7D5968061,
    0x24CA98E0F57FFBFD, 0xBE3E85C976D58A39, 0x5D3CAA3EDD9E47F5, 0x20711275C8C2DE0D, 0x84C887E765F62F61,
    0xAF998CE274300F39, 0x0A19DD55E16C254D, 0x322E47A83F891251, 0xAE71AC80918B0C79, 0xB247BACD8C5F6D15,
    0xBB5E7945A7D89399, 0x81FB222860964545, 0x7CBE579B3FFAFE35, 0xD2C92A74F70CB46D, 0xACF97991678294E5,
    0xAF1CA9E1B09B6A41, 0x6E4AB7F5A5AF90CD, 0x10FAD5D26C822BFD,
};

TEST(FactoryBankRender, EveryProgramMatchesTheRecordedRender) {
    std::ifstream file(kFixedBank, std::ios::binary);
    ASSERT_TRUE(file) << kFixedBank;
    const std::vector<uint8_t> bank{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (int program = 0; program < 128; ++program) {
        const uint64_t hash = programHash(bank, program);
        EXPECT_EQ(hash, kProgramHashes[program]) << "program " << program << ": 0x" << std::hex << hash;
    }
}

}  // namespace
