#include "cpu/cpu_trace.h"

#include <cinttypes>
#include <cstdio>

#include "core/bus.h"
#include "cpu/cpu.h"
#include "cpu/hardware_opcodes.h"
#include "cpu/opcode_info.h"

namespace quil {

namespace {

void FormatOperand(char* out, size_t size, Mode mode, uint32_t pc, uint8_t b1, uint8_t b2) {
    const unsigned word = b1 | (b2 << 8);
    switch (mode) {
        case Mode::kImp:
            out[0] = '\0';
            break;
        case Mode::kAcc:
            std::snprintf(out, size, "A");
            break;
        case Mode::kImm:
            std::snprintf(out, size, "#$%02X", b1);
            break;
        case Mode::kZp:
            std::snprintf(out, size, "$%02X", b1);
            break;
        case Mode::kZpx:
            std::snprintf(out, size, "$%02X,X", b1);
            break;
        case Mode::kZpy:
            std::snprintf(out, size, "$%02X,Y", b1);
            break;
        case Mode::kAbs:
            std::snprintf(out, size, "$%04X", word);
            break;
        case Mode::kAbx:
            std::snprintf(out, size, "$%04X,X", word);
            break;
        case Mode::kAby:
            std::snprintf(out, size, "$%04X,Y", word);
            break;
        case Mode::kIzx:
            std::snprintf(out, size, "($%02X,X)", b1);
            break;
        case Mode::kIzy:
            std::snprintf(out, size, "($%02X),Y", b1);
            break;
        case Mode::kInd:
            std::snprintf(out, size, "($%04X)", word);
            break;
        case Mode::kRel: {
            const unsigned target = (pc + 2 + static_cast<int8_t>(b1)) & 0xFFFF;
            std::snprintf(out, size, "$%04X", target);
            break;
        }
    }
}

}  // namespace

std::string FormatTraceLine(const Console& c, int64_t cycle) {
    const CpuState& r = c.cpu;
    const uint8_t opcode = PeekWindow(c, r.PC);
    // Each timing model's CPU disassembles as it runs: the cycle-stepped core runs the
    // unofficial opcodes as the chip does.
    OpcodeInfo info = GetOpcodeInfo(opcode);
    if (c.model == TimingModel::kCycleAccurate) {
        const cpu::HardwareOpcode& h = cpu::kHardwareOpcodes[opcode];
        info = {h.mnemonic, h.mode, h.official};
    }
    const int length = 1 + OperandLength(info.mode);
    const uint8_t b1 = length > 1 ? PeekWindow(c, r.PC + 1) : 0;
    const uint8_t b2 = length > 2 ? PeekWindow(c, r.PC + 2) : 0;

    char bytes[12];
    if (length == 1) {
        std::snprintf(bytes, sizeof bytes, "%02X", opcode);
    } else if (length == 2) {
        std::snprintf(bytes, sizeof bytes, "%02X %02X", opcode, b1);
    } else {
        std::snprintf(bytes, sizeof bytes, "%02X %02X %02X", opcode, b1, b2);
    }
    char operand[16];
    FormatOperand(operand, sizeof operand, info.mode, r.PC, b1, b2);
    char text[40];
    if (operand[0]) {
        std::snprintf(text, sizeof text, "%s %s", info.mnemonic, operand);
    } else {
        std::snprintf(text, sizeof text, "%s", info.mnemonic);
    }

    char line[128];
    std::snprintf(line, sizeof line,
                  "%04X  %-8s %c%-31s A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%" PRId64,
                  static_cast<unsigned>(r.PC & 0xFFFF), bytes, info.official ? ' ' : '*', text, r.A,
                  r.X, r.Y, r.P, r.S, cycle);
    return line;
}

}  // namespace quil
