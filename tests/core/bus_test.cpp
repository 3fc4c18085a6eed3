#include "core/bus.h"

#include <gtest/gtest.h>

#include <memory>

namespace quil {
namespace {

TEST(Bus, ControllerPortShiftsEightButtonsThenReadsFortyHex) {
    auto c = std::make_unique<Console>();
    InstallBusHandlers(*c, true);
    c->ports.padState[0] = 0b1010'0101;  // A, Select, Down, Right
    WriteBus(*c, 0x4016, 1);
    WriteBus(*c, 0x4016, 0);
    const uint8_t expected[9] = {0x41, 0x40, 0x41, 0x40, 0x40, 0x41, 0x40, 0x41, 0x40};
    for (uint8_t e : expected) EXPECT_EQ(ReadBus(*c, 0x4016), e);
}

}  // namespace
}  // namespace quil
