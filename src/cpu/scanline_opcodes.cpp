#include "cpu/scanline_opcodes.h"

#include "cpu/opcode_info.h"
#include "cpu/opcode_semantics.h"
#include "cpu/scanline_access.h"

namespace quil::cpu {

namespace {

// ---- Addressing ------------------------------------------------------------------------------

constexpr bool IsZeroPage(Mode m) {
    return m == Mode::kZp || m == Mode::kZpx || m == Mode::kZpy;
}

// RAM index of a zero-page operand; the indexed forms wrap inside page 0.
template <Mode M>
inline uint32_t ZeroPageIndex(Console& c) {
    const uint32_t zp = FetchByte(c);
    if constexpr (M == Mode::kZp) return zp;
    if constexpr (M == Mode::kZpx) return (zp + c.cpu.X) & 0xFF;
    if constexpr (M == Mode::kZpy) return (zp + c.cpu.Y) & 0xFF;
}

inline uint16_t ZeroPagePointer(const Console& c, uint32_t zp) {
    return static_cast<uint16_t>(c.ram[zp & 0xFF] | (c.ram[(zp + 1) & 0xFF] << 8));
}

// Bus address of an absolute, indexed or indirect operand. Reads pass Penalty = true and pay a
// cycle when indexing carries into the high byte; stores and read-modify-writes never do.
template <Mode M, bool Penalty>
inline uint16_t BusAddress(Console& c) {
    CpuState& r = c.cpu;
    if constexpr (M == Mode::kAbs) {
        return FetchWord(c);
    } else if constexpr (M == Mode::kIzx) {
        return ZeroPagePointer(c, FetchByte(c) + r.X);
    } else {
        uint32_t base;
        if constexpr (M == Mode::kIzy) {
            base = ZeroPagePointer(c, FetchByte(c));
        } else {
            base = FetchWord(c);
        }
        const uint32_t ea = base + ((M == Mode::kAbx) ? r.X : r.Y);
        if constexpr (Penalty) {
            if ((ea ^ base) & 0x100) Tick(c, 1);
        }
        return static_cast<uint16_t>(ea);
    }
}

template <Mode M>
inline uint8_t ReadOperand(Console& c) {
    if constexpr (M == Mode::kImm) {
        return FetchByte(c);
    } else if constexpr (IsZeroPage(M)) {
        return c.ram[ZeroPageIndex<M>(c)];
    } else {
        return ReadBus(c, BusAddress<M, true>(c));
    }
}

// ---- Handler templates -----------------------------------------------------------------------

template <Mode M, void (*Op)(CpuState&, uint8_t), int N>
void ReadOp(Console& c) {
    Op(c.cpu, ReadOperand<M>(c));
    Tick(c, N);
}

template <Mode M, Register R, int N>
void Store(Console& c) {
    if constexpr (IsZeroPage(M)) {
        c.ram[ZeroPageIndex<M>(c)] = c.cpu.*R;
    } else {
        const uint16_t address = BusAddress<M, false>(c);
        WriteBus(c, address, c.cpu.*R);
    }
    Tick(c, N);
}

// Read-modify-write: one read and one write of the result, no dummy write of the old value.
template <Mode M, uint8_t (*Op)(CpuState&, uint8_t), int N>
void Modify(Console& c) {
    CpuState& r = c.cpu;
    if constexpr (M == Mode::kAcc) {
        r.A = Op(r, r.A);
    } else if constexpr (IsZeroPage(M)) {
        uint8_t& m = c.ram[ZeroPageIndex<M>(c)];
        m = Op(r, m);
    } else {
        const uint16_t address = BusAddress<M, false>(c);
        WriteBus(c, address, Op(r, ReadBus(c, address)));
    }
    Tick(c, N);
}

// 2 cycles not taken, 3 taken, 4 when the target is in another page than the next instruction.
template <uint8_t Flag, bool Set>
void Branch(Console& c) {
    CpuState& r = c.cpu;
    const int8_t offset = static_cast<int8_t>(FetchByte(c));
    if (((r.P & Flag) != 0) != Set) {
        Tick(c, 2);
        return;
    }
    const uint32_t target = (r.PC + static_cast<uint32_t>(offset)) & 0xFFFF;
    Tick(c, ((target ^ r.PC) & 0xFF00) ? 4 : 3);
    r.PC = target;
}

template <uint8_t Flag, bool Set>
void SetFlag(Console& c) {
    CpuState& r = c.cpu;
    r.P = Set ? static_cast<uint8_t>(r.P | Flag) : static_cast<uint8_t>(r.P & ~Flag);
    Tick(c, 2);
}

template <Register From, Register To>
void Transfer(Console& c) {
    Load<To>(c.cpu, c.cpu.*From);
    Tick(c, 2);
}

template <Register R, int Delta>
void Step(Console& c) {
    Load<R>(c.cpu, static_cast<uint8_t>(c.cpu.*R + Delta));
    Tick(c, 2);
}

// ---- Single handlers -------------------------------------------------------------------------

void Txs(Console& c) {
    c.cpu.S = c.cpu.X;
    Tick(c, 2);
}

void Pha(Console& c) {
    Push(c, c.cpu.A);
    Tick(c, 3);
}
void Php(Console& c) {
    Push(c, c.cpu.P | kFlagB);
    Tick(c, 3);
}
void Pla(Console& c) {
    Load<&CpuState::A>(c.cpu, Pull(c));
    Tick(c, 4);
}
inline void PullStatus(Console& c) {
    c.cpu.P = static_cast<uint8_t>((Pull(c) & ~kFlagB) | kFlagU);
}
void Plp(Console& c) {
    PullStatus(c);
    Tick(c, 4);
}

void JmpAbsolute(Console& c) {
    c.cpu.PC = FetchWord(c);
    Tick(c, 3);
}
// The pointer's high byte comes from the same page: JMP ($02FF) reads $02FF and $0200.
void JmpIndirect(Console& c) {
    const uint16_t pointer = FetchWord(c);
    const uint16_t next = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF));
    c.cpu.PC = PeekWindow(c, pointer) | (PeekWindow(c, next) << 8);
    Tick(c, 5);
}

// Pushes the address of its own last byte; RTS adds the one back.
void Jsr(Console& c) {
    CpuState& r = c.cpu;
    const uint16_t target = FetchWord(c);
    const uint32_t last = r.PC - 1;
    Push(c, static_cast<uint8_t>(last >> 8));
    Push(c, static_cast<uint8_t>(last));
    r.PC = target;
    Tick(c, 6);
}
void Rts(Console& c) {
    const uint8_t lo = Pull(c);
    const uint8_t hi = Pull(c);
    c.cpu.PC = static_cast<uint32_t>(lo | (hi << 8)) + 1;
    Tick(c, 6);
}
void Rti(Console& c) {
    PullStatus(c);
    const uint8_t lo = Pull(c);
    const uint8_t hi = Pull(c);
    c.cpu.PC = static_cast<uint32_t>(lo | (hi << 8));
    Tick(c, 6);
}
void Brk(Console& c) {
    c.cpu.PC++;  // the padding byte after the opcode
    EnterInterrupt(c, kIrqVector, c.cpu.P | kFlagB);
}

// Unofficial $07: ASL on a zero-page byte, then ORA with the result.
void SloZeroPage(Console& c) {
    uint8_t& m = c.ram[FetchByte(c)];
    m = cpu::Slo(c.cpu, m);
    Tick(c, 5);
}

// Unofficial $89 skips its operand; every other opcode without a handler is a one-byte NOP.
void NopImmediate(Console& c) {
    c.cpu.PC++;
    Tick(c, 4);
}
void Nop(Console& c) {
    Tick(c, 2);
}

constexpr std::array<OpcodeHandler, 256> BuildTable() {
    std::array<OpcodeHandler, 256> t{};
    t.fill(&Nop);
    t[0x00] = &Brk;                                           // BRK imp 7
    t[0x01] = &ReadOp<Mode::kIzx, Ora, 6>;                    // ORA izx 6
    t[0x05] = &ReadOp<Mode::kZp, Ora, 3>;                     // ORA zp 3
    t[0x06] = &Modify<Mode::kZp, Asl, 5>;                     // ASL zp 5
    t[0x07] = &SloZeroPage;                                   // SLO zp 5
    t[0x08] = &Php;                                           // PHP imp 3
    t[0x09] = &ReadOp<Mode::kImm, Ora, 2>;                    // ORA imm 2
    t[0x0A] = &Modify<Mode::kAcc, Asl, 2>;                    // ASL acc 2
    t[0x0D] = &ReadOp<Mode::kAbs, Ora, 4>;                    // ORA abs 4
    t[0x0E] = &Modify<Mode::kAbs, Asl, 6>;                    // ASL abs 6
    t[0x10] = &Branch<kFlagN, false>;                         // BPL rel 2/3+
    t[0x11] = &ReadOp<Mode::kIzy, Ora, 5>;                    // ORA izy 5+
    t[0x15] = &ReadOp<Mode::kZpx, Ora, 4>;                    // ORA zpx 4
    t[0x16] = &Modify<Mode::kZpx, Asl, 6>;                    // ASL zpx 6
    t[0x18] = &SetFlag<kFlagC, false>;                        // CLC imp 2
    t[0x19] = &ReadOp<Mode::kAby, Ora, 4>;                    // ORA aby 4+
    t[0x1D] = &ReadOp<Mode::kAbx, Ora, 4>;                    // ORA abx 4+
    t[0x1E] = &Modify<Mode::kAbx, Asl, 7>;                    // ASL abx 7
    t[0x20] = &Jsr;                                           // JSR abs 6
    t[0x21] = &ReadOp<Mode::kIzx, And, 6>;                    // AND izx 6
    t[0x24] = &ReadOp<Mode::kZp, Bit, 3>;                     // BIT zp 3
    t[0x25] = &ReadOp<Mode::kZp, And, 3>;                     // AND zp 3
    t[0x26] = &Modify<Mode::kZp, Rol, 5>;                     // ROL zp 5
    t[0x28] = &Plp;                                           // PLP imp 4
    t[0x29] = &ReadOp<Mode::kImm, And, 2>;                    // AND imm 2
    t[0x2A] = &Modify<Mode::kAcc, Rol, 2>;                    // ROL acc 2
    t[0x2C] = &ReadOp<Mode::kAbs, Bit, 4>;                    // BIT abs 4
    t[0x2D] = &ReadOp<Mode::kAbs, And, 4>;                    // AND abs 4
    t[0x2E] = &Modify<Mode::kAbs, Rol, 6>;                    // ROL abs 6
    t[0x30] = &Branch<kFlagN, true>;                          // BMI rel 2/3+
    t[0x31] = &ReadOp<Mode::kIzy, And, 5>;                    // AND izy 5+
    t[0x35] = &ReadOp<Mode::kZpx, And, 4>;                    // AND zpx 4
    t[0x36] = &Modify<Mode::kZpx, Rol, 6>;                    // ROL zpx 6
    t[0x38] = &SetFlag<kFlagC, true>;                         // SEC imp 2
    t[0x39] = &ReadOp<Mode::kAby, And, 4>;                    // AND aby 4+
    t[0x3D] = &ReadOp<Mode::kAbx, And, 4>;                    // AND abx 4+
    t[0x3E] = &Modify<Mode::kAbx, Rol, 7>;                    // ROL abx 7
    t[0x40] = &Rti;                                           // RTI imp 6
    t[0x41] = &ReadOp<Mode::kIzx, Eor, 6>;                    // EOR izx 6
    t[0x45] = &ReadOp<Mode::kZp, Eor, 3>;                     // EOR zp 3
    t[0x46] = &Modify<Mode::kZp, Lsr, 5>;                     // LSR zp 5
    t[0x48] = &Pha;                                           // PHA imp 3
    t[0x49] = &ReadOp<Mode::kImm, Eor, 2>;                    // EOR imm 2
    t[0x4A] = &Modify<Mode::kAcc, Lsr, 2>;                    // LSR acc 2
    t[0x4C] = &JmpAbsolute;                                   // JMP abs 3
    t[0x4D] = &ReadOp<Mode::kAbs, Eor, 4>;                    // EOR abs 4
    t[0x4E] = &Modify<Mode::kAbs, Lsr, 6>;                    // LSR abs 6
    t[0x50] = &Branch<kFlagV, false>;                         // BVC rel 2/3+
    t[0x51] = &ReadOp<Mode::kIzy, Eor, 5>;                    // EOR izy 5+
    t[0x55] = &ReadOp<Mode::kZpx, Eor, 4>;                    // EOR zpx 4
    t[0x56] = &Modify<Mode::kZpx, Lsr, 6>;                    // LSR zpx 6
    t[0x58] = &SetFlag<kFlagI, false>;                        // CLI imp 2
    t[0x59] = &ReadOp<Mode::kAby, Eor, 4>;                    // EOR aby 4+
    t[0x5D] = &ReadOp<Mode::kAbx, Eor, 4>;                    // EOR abx 4+
    t[0x5E] = &Modify<Mode::kAbx, Lsr, 7>;                    // LSR abx 7
    t[0x60] = &Rts;                                           // RTS imp 6
    t[0x61] = &ReadOp<Mode::kIzx, Adc, 6>;                    // ADC izx 6
    t[0x65] = &ReadOp<Mode::kZp, Adc, 3>;                     // ADC zp 3
    t[0x66] = &Modify<Mode::kZp, Ror, 5>;                     // ROR zp 5
    t[0x68] = &Pla;                                           // PLA imp 4
    t[0x69] = &ReadOp<Mode::kImm, Adc, 2>;                    // ADC imm 2
    t[0x6A] = &Modify<Mode::kAcc, Ror, 2>;                    // ROR acc 2
    t[0x6C] = &JmpIndirect;                                   // JMP ind 5
    t[0x6D] = &ReadOp<Mode::kAbs, Adc, 4>;                    // ADC abs 4
    t[0x6E] = &Modify<Mode::kAbs, Ror, 6>;                    // ROR abs 6
    t[0x70] = &Branch<kFlagV, true>;                          // BVS rel 2/3+
    t[0x71] = &ReadOp<Mode::kIzy, Adc, 5>;                    // ADC izy 5+
    t[0x75] = &ReadOp<Mode::kZpx, Adc, 4>;                    // ADC zpx 4
    t[0x76] = &Modify<Mode::kZpx, Ror, 6>;                    // ROR zpx 6
    t[0x78] = &SetFlag<kFlagI, true>;                         // SEI imp 2
    t[0x79] = &ReadOp<Mode::kAby, Adc, 4>;                    // ADC aby 4+
    t[0x7D] = &ReadOp<Mode::kAbx, Adc, 4>;                    // ADC abx 4+
    t[0x7E] = &Modify<Mode::kAbx, Ror, 7>;                    // ROR abx 7
    t[0x81] = &Store<Mode::kIzx, &CpuState::A, 6>;            // STA izx 6
    t[0x84] = &Store<Mode::kZp, &CpuState::Y, 3>;             // STY zp 3
    t[0x85] = &Store<Mode::kZp, &CpuState::A, 3>;             // STA zp 3
    t[0x86] = &Store<Mode::kZp, &CpuState::X, 3>;             // STX zp 3
    t[0x88] = &Step<&CpuState::Y, -1>;                        // DEY imp 2
    t[0x89] = &NopImmediate;                                  // NOP imm 4
    t[0x8A] = &Transfer<&CpuState::X, &CpuState::A>;          // TXA imp 2
    t[0x8C] = &Store<Mode::kAbs, &CpuState::Y, 4>;            // STY abs 4
    t[0x8D] = &Store<Mode::kAbs, &CpuState::A, 4>;            // STA abs 4
    t[0x8E] = &Store<Mode::kAbs, &CpuState::X, 4>;            // STX abs 4
    t[0x90] = &Branch<kFlagC, false>;                         // BCC rel 2/3+
    t[0x91] = &Store<Mode::kIzy, &CpuState::A, 6>;            // STA izy 6
    t[0x94] = &Store<Mode::kZpx, &CpuState::Y, 4>;            // STY zpx 4
    t[0x95] = &Store<Mode::kZpx, &CpuState::A, 4>;            // STA zpx 4
    t[0x96] = &Store<Mode::kZpy, &CpuState::X, 4>;            // STX zpy 4
    t[0x98] = &Transfer<&CpuState::Y, &CpuState::A>;          // TYA imp 2
    t[0x99] = &Store<Mode::kAby, &CpuState::A, 5>;            // STA aby 5
    t[0x9A] = &Txs;                                           // TXS imp 2
    t[0x9D] = &Store<Mode::kAbx, &CpuState::A, 5>;            // STA abx 5
    t[0xA0] = &ReadOp<Mode::kImm, Load<&CpuState::Y>, 2>;     // LDY imm 2
    t[0xA1] = &ReadOp<Mode::kIzx, Load<&CpuState::A>, 6>;     // LDA izx 6
    t[0xA2] = &ReadOp<Mode::kImm, Load<&CpuState::X>, 2>;     // LDX imm 2
    t[0xA4] = &ReadOp<Mode::kZp, Load<&CpuState::Y>, 3>;      // LDY zp 3
    t[0xA5] = &ReadOp<Mode::kZp, Load<&CpuState::A>, 3>;      // LDA zp 3
    t[0xA6] = &ReadOp<Mode::kZp, Load<&CpuState::X>, 3>;      // LDX zp 3
    t[0xA8] = &Transfer<&CpuState::A, &CpuState::Y>;          // TAY imp 2
    t[0xA9] = &ReadOp<Mode::kImm, Load<&CpuState::A>, 2>;     // LDA imm 2
    t[0xAA] = &Transfer<&CpuState::A, &CpuState::X>;          // TAX imp 2
    t[0xAC] = &ReadOp<Mode::kAbs, Load<&CpuState::Y>, 4>;     // LDY abs 4
    t[0xAD] = &ReadOp<Mode::kAbs, Load<&CpuState::A>, 4>;     // LDA abs 4
    t[0xAE] = &ReadOp<Mode::kAbs, Load<&CpuState::X>, 4>;     // LDX abs 4
    t[0xB0] = &Branch<kFlagC, true>;                          // BCS rel 2/3+
    t[0xB1] = &ReadOp<Mode::kIzy, Load<&CpuState::A>, 5>;     // LDA izy 5+
    t[0xB4] = &ReadOp<Mode::kZpx, Load<&CpuState::Y>, 4>;     // LDY zpx 4
    t[0xB5] = &ReadOp<Mode::kZpx, Load<&CpuState::A>, 4>;     // LDA zpx 4
    t[0xB6] = &ReadOp<Mode::kZpy, Load<&CpuState::X>, 4>;     // LDX zpy 4
    t[0xB8] = &SetFlag<kFlagV, false>;                        // CLV imp 2
    t[0xB9] = &ReadOp<Mode::kAby, Load<&CpuState::A>, 4>;     // LDA aby 4+
    t[0xBA] = &Transfer<&CpuState::S, &CpuState::X>;          // TSX imp 2
    t[0xBC] = &ReadOp<Mode::kAbx, Load<&CpuState::Y>, 4>;     // LDY abx 4+
    t[0xBD] = &ReadOp<Mode::kAbx, Load<&CpuState::A>, 4>;     // LDA abx 4+
    t[0xBE] = &ReadOp<Mode::kAby, Load<&CpuState::X>, 4>;     // LDX aby 4+
    t[0xC0] = &ReadOp<Mode::kImm, Compare<&CpuState::Y>, 2>;  // CPY imm 2
    t[0xC1] = &ReadOp<Mode::kIzx, Compare<&CpuState::A>, 6>;  // CMP izx 6
    t[0xC4] = &ReadOp<Mode::kZp, Compare<&CpuState::Y>, 3>;   // CPY zp 3
    t[0xC5] = &ReadOp<Mode::kZp, Compare<&CpuState::A>, 3>;   // CMP zp 3
    t[0xC6] = &Modify<Mode::kZp, Dec, 5>;                     // DEC zp 5
    t[0xC8] = &Step<&CpuState::Y, 1>;                         // INY imp 2
    t[0xC9] = &ReadOp<Mode::kImm, Compare<&CpuState::A>, 2>;  // CMP imm 2
    t[0xCA] = &Step<&CpuState::X, -1>;                        // DEX imp 2
    t[0xCC] = &ReadOp<Mode::kAbs, Compare<&CpuState::Y>, 4>;  // CPY abs 4
    t[0xCD] = &ReadOp<Mode::kAbs, Compare<&CpuState::A>, 4>;  // CMP abs 4
    t[0xCE] = &Modify<Mode::kAbs, Dec, 6>;                    // DEC abs 6
    t[0xD0] = &Branch<kFlagZ, false>;                         // BNE rel 2/3+
    t[0xD1] = &ReadOp<Mode::kIzy, Compare<&CpuState::A>, 5>;  // CMP izy 5+
    t[0xD5] = &ReadOp<Mode::kZpx, Compare<&CpuState::A>, 4>;  // CMP zpx 4
    t[0xD6] = &Modify<Mode::kZpx, Dec, 6>;                    // DEC zpx 6
    t[0xD8] = &SetFlag<kFlagD, false>;                        // CLD imp 2
    t[0xD9] = &ReadOp<Mode::kAby, Compare<&CpuState::A>, 4>;  // CMP aby 4+
    t[0xDD] = &ReadOp<Mode::kAbx, Compare<&CpuState::A>, 4>;  // CMP abx 4+
    t[0xDE] = &Modify<Mode::kAbx, Dec, 7>;                    // DEC abx 7
    t[0xE0] = &ReadOp<Mode::kImm, Compare<&CpuState::X>, 2>;  // CPX imm 2
    t[0xE1] = &ReadOp<Mode::kIzx, Sbc, 6>;                    // SBC izx 6
    t[0xE4] = &ReadOp<Mode::kZp, Compare<&CpuState::X>, 3>;   // CPX zp 3
    t[0xE5] = &ReadOp<Mode::kZp, Sbc, 3>;                     // SBC zp 3
    t[0xE6] = &Modify<Mode::kZp, Inc, 5>;                     // INC zp 5
    t[0xE8] = &Step<&CpuState::X, 1>;                         // INX imp 2
    t[0xE9] = &ReadOp<Mode::kImm, Sbc, 2>;                    // SBC imm 2
    t[0xEC] = &ReadOp<Mode::kAbs, Compare<&CpuState::X>, 4>;  // CPX abs 4
    t[0xED] = &ReadOp<Mode::kAbs, Sbc, 4>;                    // SBC abs 4
    t[0xEE] = &Modify<Mode::kAbs, Inc, 6>;                    // INC abs 6
    t[0xF0] = &Branch<kFlagZ, true>;                          // BEQ rel 2/3+
    t[0xF1] = &ReadOp<Mode::kIzy, Sbc, 5>;                    // SBC izy 5+
    t[0xF5] = &ReadOp<Mode::kZpx, Sbc, 4>;                    // SBC zpx 4
    t[0xF6] = &Modify<Mode::kZpx, Inc, 6>;                    // INC zpx 6
    t[0xF8] = &SetFlag<kFlagD, true>;                         // SED imp 2
    t[0xF9] = &ReadOp<Mode::kAby, Sbc, 4>;                    // SBC aby 4+
    t[0xFD] = &ReadOp<Mode::kAbx, Sbc, 4>;                    // SBC abx 4+
    t[0xFE] = &Modify<Mode::kAbx, Inc, 7>;                    // INC abx 7
    return t;
}

}  // namespace

constinit const std::array<OpcodeHandler, 256> kOpcodeTable = BuildTable();

}  // namespace quil::cpu
