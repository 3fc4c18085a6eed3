// Every opcode as the 2A03 runs it: mnemonic, addressing mode and operation, the unofficial ones
// included. The cycle-stepped core builds its handler table from this one, and traces of that
// core disassemble with it, so an opcode is described in exactly one place.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/opcode_info.h"

namespace quil::cpu {

// The operation of an opcode, independent of how it addresses memory.
enum class Op : uint8_t {
    kAdc,
    kAlr,
    kAnc,
    kAnd,
    kAne,
    kArr,
    kAsl,
    kBcc,
    kBcs,
    kBeq,
    kBit,
    kBmi,
    kBne,
    kBpl,
    kBrk,
    kBvc,
    kBvs,
    kClc,
    kCld,
    kCli,
    kClv,
    kCmp,
    kCpx,
    kCpy,
    kDcp,
    kDec,
    kDex,
    kDey,
    kEor,
    kInc,
    kInx,
    kIny,
    kIsc,
    kJam,
    kJmp,
    kJsr,
    kLas,
    kLax,
    kLda,
    kLdx,
    kLdy,
    kLsr,
    kLxa,
    kNop,
    kOra,
    kPha,
    kPhp,
    kPla,
    kPlp,
    kRla,
    kRol,
    kRor,
    kRra,
    kRti,
    kRts,
    kSax,
    kSbc,
    kSbx,
    kSec,
    kSed,
    kSei,
    kSha,
    kShx,
    kShy,
    kSlo,
    kSre,
    kSta,
    kStx,
    kSty,
    kTas,
    kTax,
    kTay,
    kTsx,
    kTxa,
    kTxs,
    kTya,
};

struct HardwareOpcode {
    const char* mnemonic;
    Mode mode;
    Op op;
    bool official;
};

// clang-format off
inline constexpr std::array<HardwareOpcode, 256> kHardwareOpcodes = {{
    {"BRK", Mode::kImp, Op::kBrk, true},  // 00
    {"ORA", Mode::kIzx, Op::kOra, true},  // 01
    {"JAM", Mode::kImp, Op::kJam, false},  // 02
    {"SLO", Mode::kIzx, Op::kSlo, false},  // 03
    {"NOP", Mode::kZp, Op::kNop, false},  // 04
    {"ORA", Mode::kZp, Op::kOra, true},  // 05
    {"ASL", Mode::kZp, Op::kAsl, true},  // 06
    {"SLO", Mode::kZp, Op::kSlo, false},  // 07
    {"PHP", Mode::kImp, Op::kPhp, true},  // 08
    {"ORA", Mode::kImm, Op::kOra, true},  // 09
    {"ASL", Mode::kAcc, Op::kAsl, true},  // 0A
    {"ANC", Mode::kImm, Op::kAnc, false},  // 0B
    {"NOP", Mode::kAbs, Op::kNop, false},  // 0C
    {"ORA", Mode::kAbs, Op::kOra, true},  // 0D
    {"ASL", Mode::kAbs, Op::kAsl, true},  // 0E
    {"SLO", Mode::kAbs, Op::kSlo, false},  // 0F
    {"BPL", Mode::kRel, Op::kBpl, true},  // 10
    {"ORA", Mode::kIzy, Op::kOra, true},  // 11
    {"JAM", Mode::kImp, Op::kJam, false},  // 12
    {"SLO", Mode::kIzy, Op::kSlo, false},  // 13
    {"NOP", Mode::kZpx, Op::kNop, false},  // 14
    {"ORA", Mode::kZpx, Op::kOra, true},  // 15
    {"ASL", Mode::kZpx, Op::kAsl, true},  // 16
    {"SLO", Mode::kZpx, Op::kSlo, false},  // 17
    {"CLC", Mode::kImp, Op::kClc, true},  // 18
    {"ORA", Mode::kAby, Op::kOra, true},  // 19
    {"NOP", Mode::kImp, Op::kNop, false},  // 1A
    {"SLO", Mode::kAby, Op::kSlo, false},  // 1B
    {"NOP", Mode::kAbx, Op::kNop, false},  // 1C
    {"ORA", Mode::kAbx, Op::kOra, true},  // 1D
    {"ASL", Mode::kAbx, Op::kAsl, true},  // 1E
    {"SLO", Mode::kAbx, Op::kSlo, false},  // 1F
    {"JSR", Mode::kAbs, Op::kJsr, true},  // 20
    {"AND", Mode::kIzx, Op::kAnd, true},  // 21
    {"JAM", Mode::kImp, Op::kJam, false},  // 22
    {"RLA", Mode::kIzx, Op::kRla, false},  // 23
    {"BIT", Mode::kZp, Op::kBit, true},  // 24
    {"AND", Mode::kZp, Op::kAnd, true},  // 25
    {"ROL", Mode::kZp, Op::kRol, true},  // 26
    {"RLA", Mode::kZp, Op::kRla, false},  // 27
    {"PLP", Mode::kImp, Op::kPlp, true},  // 28
    {"AND", Mode::kImm, Op::kAnd, true},  // 29
    {"ROL", Mode::kAcc, Op::kRol, true},  // 2A
    {"ANC", Mode::kImm, Op::kAnc, false},  // 2B
    {"BIT", Mode::kAbs, Op::kBit, true},  // 2C
    {"AND", Mode::kAbs, Op::kAnd, true},  // 2D
    {"ROL", Mode::kAbs, Op::kRol, true},  // 2E
    {"RLA", Mode::kAbs, Op::kRla, false},  // 2F
    {"BMI", Mode::kRel, Op::kBmi, true},  // 30
    {"AND", Mode::kIzy, Op::kAnd, true},  // 31
    {"JAM", Mode::kImp, Op::kJam, false},  // 32
    {"RLA", Mode::kIzy, Op::kRla, false},  // 33
    {"NOP", Mode::kZpx, Op::kNop, false},  // 34
    {"AND", Mode::kZpx, Op::kAnd, true},  // 35
    {"ROL", Mode::kZpx, Op::kRol, true},  // 36
    {"RLA", Mode::kZpx, Op::kRla, false},  // 37
    {"SEC", Mode::kImp, Op::kSec, true},  // 38
    {"AND", Mode::kAby, Op::kAnd, true},  // 39
    {"NOP", Mode::kImp, Op::kNop, false},  // 3A
    {"RLA", Mode::kAby, Op::kRla, false},  // 3B
    {"NOP", Mode::kAbx, Op::kNop, false},  // 3C
    {"AND", Mode::kAbx, Op::kAnd, true},  // 3D
    {"ROL", Mode::kAbx, Op::kRol, true},  // 3E
    {"RLA", Mode::kAbx, Op::kRla, false},  // 3F
    {"RTI", Mode::kImp, Op::kRti, true},  // 40
    {"EOR", Mode::kIzx, Op::kEor, true},  // 41
    {"JAM", Mode::kImp, Op::kJam, false},  // 42
    {"SRE", Mode::kIzx, Op::kSre, false},  // 43
    {"NOP", Mode::kZp, Op::kNop, false},  // 44
    {"EOR", Mode::kZp, Op::kEor, true},  // 45
    {"LSR", Mode::kZp, Op::kLsr, true},  // 46
    {"SRE", Mode::kZp, Op::kSre, false},  // 47
    {"PHA", Mode::kImp, Op::kPha, true},  // 48
    {"EOR", Mode::kImm, Op::kEor, true},  // 49
    {"LSR", Mode::kAcc, Op::kLsr, true},  // 4A
    {"ALR", Mode::kImm, Op::kAlr, false},  // 4B
    {"JMP", Mode::kAbs, Op::kJmp, true},  // 4C
    {"EOR", Mode::kAbs, Op::kEor, true},  // 4D
    {"LSR", Mode::kAbs, Op::kLsr, true},  // 4E
    {"SRE", Mode::kAbs, Op::kSre, false},  // 4F
    {"BVC", Mode::kRel, Op::kBvc, true},  // 50
    {"EOR", Mode::kIzy, Op::kEor, true},  // 51
    {"JAM", Mode::kImp, Op::kJam, false},  // 52
    {"SRE", Mode::kIzy, Op::kSre, false},  // 53
    {"NOP", Mode::kZpx, Op::kNop, false},  // 54
    {"EOR", Mode::kZpx, Op::kEor, true},  // 55
    {"LSR", Mode::kZpx, Op::kLsr, true},  // 56
    {"SRE", Mode::kZpx, Op::kSre, false},  // 57
    {"CLI", Mode::kImp, Op::kCli, true},  // 58
    {"EOR", Mode::kAby, Op::kEor, true},  // 59
    {"NOP", Mode::kImp, Op::kNop, false},  // 5A
    {"SRE", Mode::kAby, Op::kSre, false},  // 5B
    {"NOP", Mode::kAbx, Op::kNop, false},  // 5C
    {"EOR", Mode::kAbx, Op::kEor, true},  // 5D
    {"LSR", Mode::kAbx, Op::kLsr, true},  // 5E
    {"SRE", Mode::kAbx, Op::kSre, false},  // 5F
    {"RTS", Mode::kImp, Op::kRts, true},  // 60
    {"ADC", Mode::kIzx, Op::kAdc, true},  // 61
    {"JAM", Mode::kImp, Op::kJam, false},  // 62
    {"RRA", Mode::kIzx, Op::kRra, false},  // 63
    {"NOP", Mode::kZp, Op::kNop, false},  // 64
    {"ADC", Mode::kZp, Op::kAdc, true},  // 65
    {"ROR", Mode::kZp, Op::kRor, true},  // 66
    {"RRA", Mode::kZp, Op::kRra, false},  // 67
    {"PLA", Mode::kImp, Op::kPla, true},  // 68
    {"ADC", Mode::kImm, Op::kAdc, true},  // 69
    {"ROR", Mode::kAcc, Op::kRor, true},  // 6A
    {"ARR", Mode::kImm, Op::kArr, false},  // 6B
    {"JMP", Mode::kInd, Op::kJmp, true},  // 6C
    {"ADC", Mode::kAbs, Op::kAdc, true},  // 6D
    {"ROR", Mode::kAbs, Op::kRor, true},  // 6E
    {"RRA", Mode::kAbs, Op::kRra, false},  // 6F
    {"BVS", Mode::kRel, Op::kBvs, true},  // 70
    {"ADC", Mode::kIzy, Op::kAdc, true},  // 71
    {"JAM", Mode::kImp, Op::kJam, false},  // 72
    {"RRA", Mode::kIzy, Op::kRra, false},  // 73
    {"NOP", Mode::kZpx, Op::kNop, false},  // 74
    {"ADC", Mode::kZpx, Op::kAdc, true},  // 75
    {"ROR", Mode::kZpx, Op::kRor, true},  // 76
    {"RRA", Mode::kZpx, Op::kRra, false},  // 77
    {"SEI", Mode::kImp, Op::kSei, true},  // 78
    {"ADC", Mode::kAby, Op::kAdc, true},  // 79
    {"NOP", Mode::kImp, Op::kNop, false},  // 7A
    {"RRA", Mode::kAby, Op::kRra, false},  // 7B
    {"NOP", Mode::kAbx, Op::kNop, false},  // 7C
    {"ADC", Mode::kAbx, Op::kAdc, true},  // 7D
    {"ROR", Mode::kAbx, Op::kRor, true},  // 7E
    {"RRA", Mode::kAbx, Op::kRra, false},  // 7F
    {"NOP", Mode::kImm, Op::kNop, false},  // 80
    {"STA", Mode::kIzx, Op::kSta, true},  // 81
    {"NOP", Mode::kImm, Op::kNop, false},  // 82
    {"SAX", Mode::kIzx, Op::kSax, false},  // 83
    {"STY", Mode::kZp, Op::kSty, true},  // 84
    {"STA", Mode::kZp, Op::kSta, true},  // 85
    {"STX", Mode::kZp, Op::kStx, true},  // 86
    {"SAX", Mode::kZp, Op::kSax, false},  // 87
    {"DEY", Mode::kImp, Op::kDey, true},  // 88
    {"NOP", Mode::kImm, Op::kNop, false},  // 89
    {"TXA", Mode::kImp, Op::kTxa, true},  // 8A
    {"ANE", Mode::kImm, Op::kAne, false},  // 8B
    {"STY", Mode::kAbs, Op::kSty, true},  // 8C
    {"STA", Mode::kAbs, Op::kSta, true},  // 8D
    {"STX", Mode::kAbs, Op::kStx, true},  // 8E
    {"SAX", Mode::kAbs, Op::kSax, false},  // 8F
    {"BCC", Mode::kRel, Op::kBcc, true},  // 90
    {"STA", Mode::kIzy, Op::kSta, true},  // 91
    {"JAM", Mode::kImp, Op::kJam, false},  // 92
    {"SHA", Mode::kIzy, Op::kSha, false},  // 93
    {"STY", Mode::kZpx, Op::kSty, true},  // 94
    {"STA", Mode::kZpx, Op::kSta, true},  // 95
    {"STX", Mode::kZpy, Op::kStx, true},  // 96
    {"SAX", Mode::kZpy, Op::kSax, false},  // 97
    {"TYA", Mode::kImp, Op::kTya, true},  // 98
    {"STA", Mode::kAby, Op::kSta, true},  // 99
    {"TXS", Mode::kImp, Op::kTxs, true},  // 9A
    {"TAS", Mode::kAby, Op::kTas, false},  // 9B
    {"SHY", Mode::kAbx, Op::kShy, false},  // 9C
    {"STA", Mode::kAbx, Op::kSta, true},  // 9D
    {"SHX", Mode::kAby, Op::kShx, false},  // 9E
    {"SHA", Mode::kAby, Op::kSha, false},  // 9F
    {"LDY", Mode::kImm, Op::kLdy, true},  // A0
    {"LDA", Mode::kIzx, Op::kLda, true},  // A1
    {"LDX", Mode::kImm, Op::kLdx, true},  // A2
    {"LAX", Mode::kIzx, Op::kLax, false},  // A3
    {"LDY", Mode::kZp, Op::kLdy, true},  // A4
    {"LDA", Mode::kZp, Op::kLda, true},  // A5
    {"LDX", Mode::kZp, Op::kLdx, true},  // A6
    {"LAX", Mode::kZp, Op::kLax, false},  // A7
    {"TAY", Mode::kImp, Op::kTay, true},  // A8
    {"LDA", Mode::kImm, Op::kLda, true},  // A9
    {"TAX", Mode::kImp, Op::kTax, true},  // AA
    {"LXA", Mode::kImm, Op::kLxa, false},  // AB
    {"LDY", Mode::kAbs, Op::kLdy, true},  // AC
    {"LDA", Mode::kAbs, Op::kLda, true},  // AD
    {"LDX", Mode::kAbs, Op::kLdx, true},  // AE
    {"LAX", Mode::kAbs, Op::kLax, false},  // AF
    {"BCS", Mode::kRel, Op::kBcs, true},  // B0
    {"LDA", Mode::kIzy, Op::kLda, true},  // B1
    {"JAM", Mode::kImp, Op::kJam, false},  // B2
    {"LAX", Mode::kIzy, Op::kLax, false},  // B3
    {"LDY", Mode::kZpx, Op::kLdy, true},  // B4
    {"LDA", Mode::kZpx, Op::kLda, true},  // B5
    {"LDX", Mode::kZpy, Op::kLdx, true},  // B6
    {"LAX", Mode::kZpy, Op::kLax, false},  // B7
    {"CLV", Mode::kImp, Op::kClv, true},  // B8
    {"LDA", Mode::kAby, Op::kLda, true},  // B9
    {"TSX", Mode::kImp, Op::kTsx, true},  // BA
    {"LAS", Mode::kAby, Op::kLas, false},  // BB
    {"LDY", Mode::kAbx, Op::kLdy, true},  // BC
    {"LDA", Mode::kAbx, Op::kLda, true},  // BD
    {"LDX", Mode::kAby, Op::kLdx, true},  // BE
    {"LAX", Mode::kAby, Op::kLax, false},  // BF
    {"CPY", Mode::kImm, Op::kCpy, true},  // C0
    {"CMP", Mode::kIzx, Op::kCmp, true},  // C1
    {"NOP", Mode::kImm, Op::kNop, false},  // C2
    {"DCP", Mode::kIzx, Op::kDcp, false},  // C3
    {"CPY", Mode::kZp, Op::kCpy, true},  // C4
    {"CMP", Mode::kZp, Op::kCmp, true},  // C5
    {"DEC", Mode::kZp, Op::kDec, true},  // C6
    {"DCP", Mode::kZp, Op::kDcp, false},  // C7
    {"INY", Mode::kImp, Op::kIny, true},  // C8
    {"CMP", Mode::kImm, Op::kCmp, true},  // C9
    {"DEX", Mode::kImp, Op::kDex, true},  // CA
    {"SBX", Mode::kImm, Op::kSbx, false},  // CB
    {"CPY", Mode::kAbs, Op::kCpy, true},  // CC
    {"CMP", Mode::kAbs, Op::kCmp, true},  // CD
    {"DEC", Mode::kAbs, Op::kDec, true},  // CE
    {"DCP", Mode::kAbs, Op::kDcp, false},  // CF
    {"BNE", Mode::kRel, Op::kBne, true},  // D0
    {"CMP", Mode::kIzy, Op::kCmp, true},  // D1
    {"JAM", Mode::kImp, Op::kJam, false},  // D2
    {"DCP", Mode::kIzy, Op::kDcp, false},  // D3
    {"NOP", Mode::kZpx, Op::kNop, false},  // D4
    {"CMP", Mode::kZpx, Op::kCmp, true},  // D5
    {"DEC", Mode::kZpx, Op::kDec, true},  // D6
    {"DCP", Mode::kZpx, Op::kDcp, false},  // D7
    {"CLD", Mode::kImp, Op::kCld, true},  // D8
    {"CMP", Mode::kAby, Op::kCmp, true},  // D9
    {"NOP", Mode::kImp, Op::kNop, false},  // DA
    {"DCP", Mode::kAby, Op::kDcp, false},  // DB
    {"NOP", Mode::kAbx, Op::kNop, false},  // DC
    {"CMP", Mode::kAbx, Op::kCmp, true},  // DD
    {"DEC", Mode::kAbx, Op::kDec, true},  // DE
    {"DCP", Mode::kAbx, Op::kDcp, false},  // DF
    {"CPX", Mode::kImm, Op::kCpx, true},  // E0
    {"SBC", Mode::kIzx, Op::kSbc, true},  // E1
    {"NOP", Mode::kImm, Op::kNop, false},  // E2
    {"ISC", Mode::kIzx, Op::kIsc, false},  // E3
    {"CPX", Mode::kZp, Op::kCpx, true},  // E4
    {"SBC", Mode::kZp, Op::kSbc, true},  // E5
    {"INC", Mode::kZp, Op::kInc, true},  // E6
    {"ISC", Mode::kZp, Op::kIsc, false},  // E7
    {"INX", Mode::kImp, Op::kInx, true},  // E8
    {"SBC", Mode::kImm, Op::kSbc, true},  // E9
    {"NOP", Mode::kImp, Op::kNop, true},  // EA
    {"SBC", Mode::kImm, Op::kSbc, false},  // EB
    {"CPX", Mode::kAbs, Op::kCpx, true},  // EC
    {"SBC", Mode::kAbs, Op::kSbc, true},  // ED
    {"INC", Mode::kAbs, Op::kInc, true},  // EE
    {"ISC", Mode::kAbs, Op::kIsc, false},  // EF
    {"BEQ", Mode::kRel, Op::kBeq, true},  // F0
    {"SBC", Mode::kIzy, Op::kSbc, true},  // F1
    {"JAM", Mode::kImp, Op::kJam, false},  // F2
    {"ISC", Mode::kIzy, Op::kIsc, false},  // F3
    {"NOP", Mode::kZpx, Op::kNop, false},  // F4
    {"SBC", Mode::kZpx, Op::kSbc, true},  // F5
    {"INC", Mode::kZpx, Op::kInc, true},  // F6
    {"ISC", Mode::kZpx, Op::kIsc, false},  // F7
    {"SED", Mode::kImp, Op::kSed, true},  // F8
    {"SBC", Mode::kAby, Op::kSbc, true},  // F9
    {"NOP", Mode::kImp, Op::kNop, false},  // FA
    {"ISC", Mode::kAby, Op::kIsc, false},  // FB
    {"NOP", Mode::kAbx, Op::kNop, false},  // FC
    {"SBC", Mode::kAbx, Op::kSbc, true},  // FD
    {"INC", Mode::kAbx, Op::kInc, true},  // FE
    {"ISC", Mode::kAbx, Op::kIsc, false},  // FF
}};
// clang-format on

}  // namespace quil::cpu
