// What each 6502 operation does to the registers and flags, written once for both CPU cores.
//
// The cores differ only in how they reach memory (whole instructions with a cycle count, or one
// bus access per cycle); both call these for the meaning of an opcode. The 2A03 has no decimal
// mode: the D flag is stored but ADC and SBC always add in binary.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil::cpu {

inline constexpr uint8_t kFlagC = 0x01;
inline constexpr uint8_t kFlagZ = 0x02;
inline constexpr uint8_t kFlagI = 0x04;
inline constexpr uint8_t kFlagD = 0x08;
inline constexpr uint8_t kFlagB = 0x10;
inline constexpr uint8_t kFlagU = 0x20;
inline constexpr uint8_t kFlagV = 0x40;
inline constexpr uint8_t kFlagN = 0x80;

using Register = uint8_t CpuState::*;

inline void SetNZ(CpuState& r, uint8_t v) {
    r.P = static_cast<uint8_t>((r.P & ~(kFlagN | kFlagZ)) | (v & kFlagN) | (v ? 0 : kFlagZ));
}

inline void SetCarry(CpuState& r, bool carry) {
    r.P = static_cast<uint8_t>((r.P & ~kFlagC) | (carry ? kFlagC : 0));
}

// ---- Operations that read a value ---------------------------------------------------------------

template <Register R>
inline void Load(CpuState& r, uint8_t m) {
    r.*R = m;
    SetNZ(r, m);
}

inline void Ora(CpuState& r, uint8_t m) {
    Load<&CpuState::A>(r, r.A | m);
}
inline void And(CpuState& r, uint8_t m) {
    Load<&CpuState::A>(r, r.A & m);
}
inline void Eor(CpuState& r, uint8_t m) {
    Load<&CpuState::A>(r, r.A ^ m);
}

inline void Adc(CpuState& r, uint8_t m) {
    const uint32_t sum = r.A + m + (r.P & kFlagC);
    const uint8_t result = static_cast<uint8_t>(sum);
    uint8_t p = static_cast<uint8_t>(r.P & ~(kFlagC | kFlagV));
    if (sum > 0xFF) p |= kFlagC;
    if (~(r.A ^ m) & (r.A ^ result) & 0x80) p |= kFlagV;
    r.P = p;
    Load<&CpuState::A>(r, result);
}
inline void Sbc(CpuState& r, uint8_t m) {
    Adc(r, static_cast<uint8_t>(m ^ 0xFF));
}

template <Register R>
inline void Compare(CpuState& r, uint8_t m) {
    const uint8_t reg = r.*R;
    SetCarry(r, reg >= m);
    SetNZ(r, static_cast<uint8_t>(reg - m));
}

inline void Bit(CpuState& r, uint8_t m) {
    uint8_t p = static_cast<uint8_t>(r.P & ~(kFlagN | kFlagV | kFlagZ));
    p |= m & (kFlagN | kFlagV);
    if ((r.A & m) == 0) p |= kFlagZ;
    r.P = p;
}

// ---- Operations that change a value -------------------------------------------------------------

inline uint8_t Asl(CpuState& r, uint8_t m) {
    SetCarry(r, m & 0x80);
    const uint8_t v = static_cast<uint8_t>(m << 1);
    SetNZ(r, v);
    return v;
}
inline uint8_t Lsr(CpuState& r, uint8_t m) {
    SetCarry(r, m & 0x01);
    const uint8_t v = static_cast<uint8_t>(m >> 1);
    SetNZ(r, v);
    return v;
}
inline uint8_t Rol(CpuState& r, uint8_t m) {
    const uint8_t v = static_cast<uint8_t>((m << 1) | (r.P & kFlagC));
    SetCarry(r, m & 0x80);
    SetNZ(r, v);
    return v;
}
inline uint8_t Ror(CpuState& r, uint8_t m) {
    const uint8_t v = static_cast<uint8_t>((m >> 1) | ((r.P & kFlagC) << 7));
    SetCarry(r, m & 0x01);
    SetNZ(r, v);
    return v;
}
inline uint8_t Inc(CpuState& r, uint8_t m) {
    const uint8_t v = static_cast<uint8_t>(m + 1);
    SetNZ(r, v);
    return v;
}
inline uint8_t Dec(CpuState& r, uint8_t m) {
    const uint8_t v = static_cast<uint8_t>(m - 1);
    SetNZ(r, v);
    return v;
}

// ---- Unofficial combinations: a shift or step of memory, then an operation on A -----------------

inline uint8_t Slo(CpuState& r, uint8_t m) {  // ASL, then ORA
    const uint8_t v = Asl(r, m);
    Ora(r, v);
    return v;
}
inline uint8_t Rla(CpuState& r, uint8_t m) {  // ROL, then AND
    const uint8_t v = Rol(r, m);
    And(r, v);
    return v;
}
inline uint8_t Sre(CpuState& r, uint8_t m) {  // LSR, then EOR
    const uint8_t v = Lsr(r, m);
    Eor(r, v);
    return v;
}
inline uint8_t Rra(CpuState& r, uint8_t m) {  // ROR, then ADC with the carry it shifted out
    const uint8_t v = Ror(r, m);
    Adc(r, v);
    return v;
}
inline uint8_t Dcp(CpuState& r, uint8_t m) {  // DEC, then CMP
    const uint8_t v = static_cast<uint8_t>(m - 1);
    Compare<&CpuState::A>(r, v);
    return v;
}
inline uint8_t Isc(CpuState& r, uint8_t m) {  // INC, then SBC
    const uint8_t v = static_cast<uint8_t>(m + 1);
    Sbc(r, v);
    return v;
}

// ---- Unofficial operations on registers ---------------------------------------------------------

inline void Lax(CpuState& r, uint8_t m) {  // LDA and LDX at once
    r.X = m;
    Load<&CpuState::A>(r, m);
}
inline void Anc(CpuState& r, uint8_t m) {  // AND, then bit 7 into the carry
    And(r, m);
    SetCarry(r, r.A & 0x80);
}
inline void Alr(CpuState& r, uint8_t m) {  // AND, then LSR A
    r.A = Lsr(r, r.A & m);
}
// AND, then ROR A; the carry comes from bit 6 of the result and V from bit 6 xor bit 5.
inline void Arr(CpuState& r, uint8_t m) {
    const uint8_t v = static_cast<uint8_t>(((r.A & m) >> 1) | ((r.P & kFlagC) << 7));
    Load<&CpuState::A>(r, v);
    uint8_t p = static_cast<uint8_t>(r.P & ~(kFlagC | kFlagV));
    if (v & 0x40) p |= kFlagC;
    if (((v >> 6) ^ (v >> 5)) & 1) p |= kFlagV;
    r.P = p;
}
// X = (A and X) - operand, with the carry of a compare and no borrow in.
inline void Sbx(CpuState& r, uint8_t m) {
    const uint8_t ax = r.A & r.X;
    SetCarry(r, ax >= m);
    Load<&CpuState::X>(r, static_cast<uint8_t>(ax - m));
}
inline void Las(CpuState& r, uint8_t m) {  // A, X and S all become S and the operand
    const uint8_t v = r.S & m;
    r.S = v;
    r.X = v;
    Load<&CpuState::A>(r, v);
}
// The two opcodes whose result depends on the chip's analogue state, by their commonly documented
// formulas: ANE ($8B) with the "magic" constant $EE; LXA ($AB) with $FF, which makes it LDA
// and TAX at once as the 2A03 shows it.
inline constexpr uint8_t kAneMagic = 0xEE;
inline constexpr uint8_t kLxaMagic = 0xFF;
inline void Ane(CpuState& r, uint8_t m) {
    Load<&CpuState::A>(r, static_cast<uint8_t>((r.A | kAneMagic) & r.X & m));
}
inline void Lxa(CpuState& r, uint8_t m) {
    const uint8_t v = static_cast<uint8_t>((r.A | kLxaMagic) & m);
    r.X = v;
    Load<&CpuState::A>(r, v);
}
inline uint8_t Sax(const CpuState& r) {  // the value SAX stores
    return r.A & r.X;
}

}  // namespace quil::cpu
