// Saving and restoring at once returns the console to the same frame: our busy test program on
// NROM (CHR ROM) and on UNROM (CHR RAM, PRG banks switched every frame).
#include <gtest/gtest.h>

#include <ostream>

#include "support/state_rig.h"
#include "support/test_consoles.h"

namespace quil::test {
namespace {

constexpr uint16_t kFrameCounter = 0x0000;  // the program's frame count (zero page)

struct Program {
    const char* rom;
    bool switchesPrg;
    bool chrRam;
};
void PrintTo(const Program& value, std::ostream* out) {
    *out << value.rom;
}

class StateRoundTrip : public ::testing::TestWithParam<Program> {};

TEST_P(StateRoundTrip, ProgramIsBusy) {
    // The round trip means something only if the program moves the picture, plays sound and
    // (on UNROM) switches banks and rewrites CHR RAM.
    FrameRig rig(TestRomPath(GetParam().rom));
    ASSERT_TRUE(rig.ok());
    rig.Run(30);
    Console& c = rig.console();
    const uint8_t frame = c.ram[kFrameCounter];
    const uint8_t* window4 = c.bankTable[4];
    const std::vector<uint8_t> chrRam = c.cart.chrRam;
    const uint64_t a = rig.Run(1);
    const uint64_t b = rig.Run(1);
    EXPECT_NE(a, b);
    EXPECT_NE(frame, 0);
    EXPECT_EQ(c.ram[kFrameCounter], frame + 2) << "the NMI counts frames";
    bool sound = false;
    for (uint8_t byte : rig.sound()) sound |= byte != 0;
    EXPECT_TRUE(sound);
    if (GetParam().switchesPrg) {
        EXPECT_NE(c.bankTable[4], window4);
    }
    if (GetParam().chrRam) {
        EXPECT_FALSE(c.ppu.hasChrRom);
        EXPECT_NE(c.cart.chrRam, chrRam);
    }
}

TEST_P(StateRoundTrip, RestoreReplaysTheSameFrames) {
    ExpectStateRoundTrip(TestRomPath(GetParam().rom), 37, 45);
}

INSTANTIATE_TEST_SUITE_P(Boards, StateRoundTrip,
                         ::testing::Values(Program{"state_nrom.nes", false, false},
                                           Program{"state_unrom.nes", true, true}),
                         [](const auto& info) {
                             std::string name = info.param.rom;
                             return name.substr(6, name.find('.') - 6);
                         });

}  // namespace
}  // namespace quil::test
