#include "cpu/opcode_info.h"

#include <array>

#include "cpu/cpu.h"

namespace quil {

namespace {

// Opcodes without a handler of their own run as a one-byte NOP, so they disassemble as one.
constexpr std::array<OpcodeInfo, 256> kOpcodeInfo = {{
    {"BRK", Mode::kImp, true},   // 00
    {"ORA", Mode::kIzx, true},   // 01
    {"NOP", Mode::kImp, false},  // 02
    {"NOP", Mode::kImp, false},  // 03
    {"NOP", Mode::kImp, false},  // 04
    {"ORA", Mode::kZp, true},    // 05
    {"ASL", Mode::kZp, true},    // 06
    {"SLO", Mode::kZp, false},   // 07
    {"PHP", Mode::kImp, true},   // 08
    {"ORA", Mode::kImm, true},   // 09
    {"ASL", Mode::kAcc, true},   // 0A
    {"NOP", Mode::kImp, false},  // 0B
    {"NOP", Mode::kImp, false},  // 0C
    {"ORA", Mode::kAbs, true},   // 0D
    {"ASL", Mode::kAbs, true},   // 0E
    {"NOP", Mode::kImp, false},  // 0F
    {"BPL", Mode::kRel, true},   // 10
    {"ORA", Mode::kIzy, true},   // 11
    {"NOP", Mode::kImp, false},  // 12
    {"NOP", Mode::kImp, false},  // 13
    {"NOP", Mode::kImp, false},  // 14
    {"ORA", Mode::kZpx, true},   // 15
    {"ASL", Mode::kZpx, true},   // 16
    {"NOP", Mode::kImp, false},  // 17
    {"CLC", Mode::kImp, true},   // 18
    {"ORA", Mode::kAby, true},   // 19
    {"NOP", Mode::kImp, false},  // 1A
    {"NOP", Mode::kImp, false},  // 1B
    {"NOP", Mode::kImp, false},  // 1C
    {"ORA", Mode::kAbx, true},   // 1D
    {"ASL", Mode::kAbx, true},   // 1E
    {"NOP", Mode::kImp, false},  // 1F
    {"JSR", Mode::kAbs, true},   // 20
    {"AND", Mode::kIzx, true},   // 21
    {"NOP", Mode::kImp, false},  // 22
    {"NOP", Mode::kImp, false},  // 23
    {"BIT", Mode::kZp, true},    // 24
    {"AND", Mode::kZp, true},    // 25
    {"ROL", Mode::kZp, true},    // 26
    {"NOP", Mode::kImp, false},  // 27
    {"PLP", Mode::kImp, true},   // 28
    {"AND", Mode::kImm, true},   // 29
    {"ROL", Mode::kAcc, true},   // 2A
    {"NOP", Mode::kImp, false},  // 2B
    {"BIT", Mode::kAbs, true},   // 2C
    {"AND", Mode::kAbs, true},   // 2D
    {"ROL", Mode::kAbs, true},   // 2E
    {"NOP", Mode::kImp, false},  // 2F
    {"BMI", Mode::kRel, true},   // 30
    {"AND", Mode::kIzy, true},   // 31
    {"NOP", Mode::kImp, false},  // 32
    {"NOP", Mode::kImp, false},  // 33
    {"NOP", Mode::kImp, false},  // 34
    {"AND", Mode::kZpx, true},   // 35
    {"ROL", Mode::kZpx, true},   // 36
    {"NOP", Mode::kImp, false},  // 37
    {"SEC", Mode::kImp, true},   // 38
    {"AND", Mode::kAby, true},   // 39
    {"NOP", Mode::kImp, false},  // 3A
    {"NOP", Mode::kImp, false},  // 3B
    {"NOP", Mode::kImp, false},  // 3C
    {"AND", Mode::kAbx, true},   // 3D
    {"ROL", Mode::kAbx, true},   // 3E
    {"NOP", Mode::kImp, false},  // 3F
    {"RTI", Mode::kImp, true},   // 40
    {"EOR", Mode::kIzx, true},   // 41
    {"NOP", Mode::kImp, false},  // 42
    {"NOP", Mode::kImp, false},  // 43
    {"NOP", Mode::kImp, false},  // 44
    {"EOR", Mode::kZp, true},    // 45
    {"LSR", Mode::kZp, true},    // 46
    {"NOP", Mode::kImp, false},  // 47
    {"PHA", Mode::kImp, true},   // 48
    {"EOR", Mode::kImm, true},   // 49
    {"LSR", Mode::kAcc, true},   // 4A
    {"NOP", Mode::kImp, false},  // 4B
    {"JMP", Mode::kAbs, true},   // 4C
    {"EOR", Mode::kAbs, true},   // 4D
    {"LSR", Mode::kAbs, true},   // 4E
    {"NOP", Mode::kImp, false},  // 4F
    {"BVC", Mode::kRel, true},   // 50
    {"EOR", Mode::kIzy, true},   // 51
    {"NOP", Mode::kImp, false},  // 52
    {"NOP", Mode::kImp, false},  // 53
    {"NOP", Mode::kImp, false},  // 54
    {"EOR", Mode::kZpx, true},   // 55
    {"LSR", Mode::kZpx, true},   // 56
    {"NOP", Mode::kImp, false},  // 57
    {"CLI", Mode::kImp, true},   // 58
    {"EOR", Mode::kAby, true},   // 59
    {"NOP", Mode::kImp, false},  // 5A
    {"NOP", Mode::kImp, false},  // 5B
    {"NOP", Mode::kImp, false},  // 5C
    {"EOR", Mode::kAbx, true},   // 5D
    {"LSR", Mode::kAbx, true},   // 5E
    {"NOP", Mode::kImp, false},  // 5F
    {"RTS", Mode::kImp, true},   // 60
    {"ADC", Mode::kIzx, true},   // 61
    {"NOP", Mode::kImp, false},  // 62
    {"NOP", Mode::kImp, false},  // 63
    {"NOP", Mode::kImp, false},  // 64
    {"ADC", Mode::kZp, true},    // 65
    {"ROR", Mode::kZp, true},    // 66
    {"NOP", Mode::kImp, false},  // 67
    {"PLA", Mode::kImp, true},   // 68
    {"ADC", Mode::kImm, true},   // 69
    {"ROR", Mode::kAcc, true},   // 6A
    {"NOP", Mode::kImp, false},  // 6B
    {"JMP", Mode::kInd, true},   // 6C
    {"ADC", Mode::kAbs, true},   // 6D
    {"ROR", Mode::kAbs, true},   // 6E
    {"NOP", Mode::kImp, false},  // 6F
    {"BVS", Mode::kRel, true},   // 70
    {"ADC", Mode::kIzy, true},   // 71
    {"NOP", Mode::kImp, false},  // 72
    {"NOP", Mode::kImp, false},  // 73
    {"NOP", Mode::kImp, false},  // 74
    {"ADC", Mode::kZpx, true},   // 75
    {"ROR", Mode::kZpx, true},   // 76
    {"NOP", Mode::kImp, false},  // 77
    {"SEI", Mode::kImp, true},   // 78
    {"ADC", Mode::kAby, true},   // 79
    {"NOP", Mode::kImp, false},  // 7A
    {"NOP", Mode::kImp, false},  // 7B
    {"NOP", Mode::kImp, false},  // 7C
    {"ADC", Mode::kAbx, true},   // 7D
    {"ROR", Mode::kAbx, true},   // 7E
    {"NOP", Mode::kImp, false},  // 7F
    {"NOP", Mode::kImp, false},  // 80
    {"STA", Mode::kIzx, true},   // 81
    {"NOP", Mode::kImp, false},  // 82
    {"NOP", Mode::kImp, false},  // 83
    {"STY", Mode::kZp, true},    // 84
    {"STA", Mode::kZp, true},    // 85
    {"STX", Mode::kZp, true},    // 86
    {"NOP", Mode::kImp, false},  // 87
    {"DEY", Mode::kImp, true},   // 88
    {"NOP", Mode::kImm, false},  // 89
    {"TXA", Mode::kImp, true},   // 8A
    {"NOP", Mode::kImp, false},  // 8B
    {"STY", Mode::kAbs, true},   // 8C
    {"STA", Mode::kAbs, true},   // 8D
    {"STX", Mode::kAbs, true},   // 8E
    {"NOP", Mode::kImp, false},  // 8F
    {"BCC", Mode::kRel, true},   // 90
    {"STA", Mode::kIzy, true},   // 91
    {"NOP", Mode::kImp, false},  // 92
    {"NOP", Mode::kImp, false},  // 93
    {"STY", Mode::kZpx, true},   // 94
    {"STA", Mode::kZpx, true},   // 95
    {"STX", Mode::kZpy, true},   // 96
    {"NOP", Mode::kImp, false},  // 97
    {"TYA", Mode::kImp, true},   // 98
    {"STA", Mode::kAby, true},   // 99
    {"TXS", Mode::kImp, true},   // 9A
    {"NOP", Mode::kImp, false},  // 9B
    {"NOP", Mode::kImp, false},  // 9C
    {"STA", Mode::kAbx, true},   // 9D
    {"NOP", Mode::kImp, false},  // 9E
    {"NOP", Mode::kImp, false},  // 9F
    {"LDY", Mode::kImm, true},   // A0
    {"LDA", Mode::kIzx, true},   // A1
    {"LDX", Mode::kImm, true},   // A2
    {"NOP", Mode::kImp, false},  // A3
    {"LDY", Mode::kZp, true},    // A4
    {"LDA", Mode::kZp, true},    // A5
    {"LDX", Mode::kZp, true},    // A6
    {"NOP", Mode::kImp, false},  // A7
    {"TAY", Mode::kImp, true},   // A8
    {"LDA", Mode::kImm, true},   // A9
    {"TAX", Mode::kImp, true},   // AA
    {"NOP", Mode::kImp, false},  // AB
    {"LDY", Mode::kAbs, true},   // AC
    {"LDA", Mode::kAbs, true},   // AD
    {"LDX", Mode::kAbs, true},   // AE
    {"NOP", Mode::kImp, false},  // AF
    {"BCS", Mode::kRel, true},   // B0
    {"LDA", Mode::kIzy, true},   // B1
    {"NOP", Mode::kImp, false},  // B2
    {"NOP", Mode::kImp, false},  // B3
    {"LDY", Mode::kZpx, true},   // B4
    {"LDA", Mode::kZpx, true},   // B5
    {"LDX", Mode::kZpy, true},   // B6
    {"NOP", Mode::kImp, false},  // B7
    {"CLV", Mode::kImp, true},   // B8
    {"LDA", Mode::kAby, true},   // B9
    {"TSX", Mode::kImp, true},   // BA
    {"NOP", Mode::kImp, false},  // BB
    {"LDY", Mode::kAbx, true},   // BC
    {"LDA", Mode::kAbx, true},   // BD
    {"LDX", Mode::kAby, true},   // BE
    {"NOP", Mode::kImp, false},  // BF
    {"CPY", Mode::kImm, true},   // C0
    {"CMP", Mode::kIzx, true},   // C1
    {"NOP", Mode::kImp, false},  // C2
    {"NOP", Mode::kImp, false},  // C3
    {"CPY", Mode::kZp, true},    // C4
    {"CMP", Mode::kZp, true},    // C5
    {"DEC", Mode::kZp, true},    // C6
    {"NOP", Mode::kImp, false},  // C7
    {"INY", Mode::kImp, true},   // C8
    {"CMP", Mode::kImm, true},   // C9
    {"DEX", Mode::kImp, true},   // CA
    {"NOP", Mode::kImp, false},  // CB
    {"CPY", Mode::kAbs, true},   // CC
    {"CMP", Mode::kAbs, true},   // CD
    {"DEC", Mode::kAbs, true},   // CE
    {"NOP", Mode::kImp, false},  // CF
    {"BNE", Mode::kRel, true},   // D0
    {"CMP", Mode::kIzy, true},   // D1
    {"NOP", Mode::kImp, false},  // D2
    {"NOP", Mode::kImp, false},  // D3
    {"NOP", Mode::kImp, false},  // D4
    {"CMP", Mode::kZpx, true},   // D5
    {"DEC", Mode::kZpx, true},   // D6
    {"NOP", Mode::kImp, false},  // D7
    {"CLD", Mode::kImp, true},   // D8
    {"CMP", Mode::kAby, true},   // D9
    {"NOP", Mode::kImp, false},  // DA
    {"NOP", Mode::kImp, false},  // DB
    {"NOP", Mode::kImp, false},  // DC
    {"CMP", Mode::kAbx, true},   // DD
    {"DEC", Mode::kAbx, true},   // DE
    {"NOP", Mode::kImp, false},  // DF
    {"CPX", Mode::kImm, true},   // E0
    {"SBC", Mode::kIzx, true},   // E1
    {"NOP", Mode::kImp, false},  // E2
    {"NOP", Mode::kImp, false},  // E3
    {"CPX", Mode::kZp, true},    // E4
    {"SBC", Mode::kZp, true},    // E5
    {"INC", Mode::kZp, true},    // E6
    {"NOP", Mode::kImp, false},  // E7
    {"INX", Mode::kImp, true},   // E8
    {"SBC", Mode::kImm, true},   // E9
    {"NOP", Mode::kImp, true},   // EA
    {"NOP", Mode::kImp, false},  // EB
    {"CPX", Mode::kAbs, true},   // EC
    {"SBC", Mode::kAbs, true},   // ED
    {"INC", Mode::kAbs, true},   // EE
    {"NOP", Mode::kImp, false},  // EF
    {"BEQ", Mode::kRel, true},   // F0
    {"SBC", Mode::kIzy, true},   // F1
    {"NOP", Mode::kImp, false},  // F2
    {"NOP", Mode::kImp, false},  // F3
    {"NOP", Mode::kImp, false},  // F4
    {"SBC", Mode::kZpx, true},   // F5
    {"INC", Mode::kZpx, true},   // F6
    {"NOP", Mode::kImp, false},  // F7
    {"SED", Mode::kImp, true},   // F8
    {"SBC", Mode::kAby, true},   // F9
    {"NOP", Mode::kImp, false},  // FA
    {"NOP", Mode::kImp, false},  // FB
    {"NOP", Mode::kImp, false},  // FC
    {"SBC", Mode::kAbx, true},   // FD
    {"INC", Mode::kAbx, true},   // FE
    {"NOP", Mode::kImp, false},  // FF
}};

}  // namespace

const OpcodeInfo& GetOpcodeInfo(uint8_t opcode) {
    return kOpcodeInfo[opcode];
}

int OperandLength(Mode mode) {
    switch (mode) {
        case Mode::kImp:
        case Mode::kAcc:
            return 0;
        case Mode::kAbs:
        case Mode::kAbx:
        case Mode::kAby:
        case Mode::kInd:
            return 2;
        default:
            return 1;
    }
}

int InstructionLength(uint8_t opcode) {
    return 1 + OperandLength(kOpcodeInfo[opcode].mode);
}

const char* OpcodeMnemonic(uint8_t opcode) {
    return kOpcodeInfo[opcode].mnemonic;
}

}  // namespace quil
