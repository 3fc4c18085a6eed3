#include "cpu/cycle_opcodes.h"

#include <utility>

#include "cpu/cycle_access.h"
#include "cpu/hardware_opcodes.h"
#include "cpu/opcode_semantics.h"

namespace quil::cpu::cycle {

namespace {

using ReadFn = void (*)(CpuState&, uint8_t);
using ModifyFn = uint8_t (*)(CpuState&, uint8_t);
using ImpliedFn = void (*)(CpuState&);

constexpr bool IsZeroPage(Mode m) {
    return m == Mode::kZp || m == Mode::kZpx || m == Mode::kZpy;
}

template <Mode M>
inline uint8_t IndexOf(const CpuState& r) {
    return (M == Mode::kAbx || M == Mode::kZpx || M == Mode::kIzx) ? r.X : r.Y;
}

// ---- Addressing, cycle by cycle
// ------------------------------------------------------------------

// The zero-page address of a zp, zp,X or zp,Y operand; the indexed forms read the unindexed
// address first while they add.
template <Mode M>
inline uint8_t ZeroPageAddress(Console& c) {
    const uint8_t zp = Fetch(c);
    if constexpr (M == Mode::kZp) {
        return zp;
    } else {
        ReadRam(c, zp);
        return static_cast<uint8_t>(zp + IndexOf<M>(c.cpu));
    }
}

// The base address and the index of an absolute-indexed or (zp),Y operand, read up to the point
// where the low byte has been added (the carry into the high byte still to come).
struct Indexed {
    uint16_t base;
    uint8_t index;
    uint16_t Uncorrected() const {
        return static_cast<uint16_t>((base & 0xFF00) | ((base + index) & 0xFF));
    }
    uint16_t Target() const { return static_cast<uint16_t>(base + index); }
    bool Crossed() const { return ((base & 0xFF) + index) > 0xFF; }
};

template <Mode M>
inline Indexed IndexedBase(Console& c) {
    if constexpr (M == Mode::kIzy) {
        const uint8_t zp = Fetch(c);
        const uint8_t lo = ReadRam(c, zp);
        const uint8_t hi = ReadRam(c, static_cast<uint8_t>(zp + 1));
        return {static_cast<uint16_t>(lo | (hi << 8)), c.cpu.Y};
    } else {
        return {FetchWord(c), IndexOf<M>(c.cpu)};
    }
}

inline uint16_t IndirectX(Console& c) {
    const uint8_t zp = Fetch(c);
    ReadRam(c, zp);
    const uint8_t p = static_cast<uint8_t>(zp + c.cpu.X);
    const uint8_t lo = ReadRam(c, p);
    const uint8_t hi = ReadRam(c, static_cast<uint8_t>(p + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
}

// The operand of a reading instruction. Indexed reads that carry into the high byte first read
// the address without the carry (a dummy read) and pay a cycle.
template <Mode M>
inline uint8_t ReadOperand(Console& c) {
    if constexpr (M == Mode::kImm) {
        return Fetch(c);
    } else if constexpr (IsZeroPage(M)) {
        return ReadRam(c, ZeroPageAddress<M>(c));
    } else if constexpr (M == Mode::kAbs) {
        return Read(c, FetchWord(c));
    } else if constexpr (M == Mode::kIzx) {
        return Read(c, IndirectX(c));
    } else {
        const Indexed a = IndexedBase<M>(c);
        if (a.Crossed()) Read(c, a.Uncorrected());
        return Read(c, a.Target());
    }
}

// The address a store or read-modify-write instruction writes. Indexed forms always take the
// dummy read at the uncorrected address.
template <Mode M>
inline uint16_t WriteAddress(Console& c) {
    if constexpr (IsZeroPage(M)) {
        return ZeroPageAddress<M>(c);
    } else if constexpr (M == Mode::kAbs) {
        return FetchWord(c);
    } else if constexpr (M == Mode::kIzx) {
        return IndirectX(c);
    } else {
        const Indexed a = IndexedBase<M>(c);
        Read(c, a.Uncorrected());
        return a.Target();
    }
}

template <Mode M>
inline uint8_t ReadAt(Console& c, uint16_t address) {
    if constexpr (IsZeroPage(M)) {
        return ReadRam(c, address);
    } else {
        return Read(c, address);
    }
}

template <Mode M>
inline void WriteAt(Console& c, uint16_t address, uint8_t value) {
    if constexpr (IsZeroPage(M)) {
        WriteRam(c, address, value);
    } else {
        Write(c, address, value);
    }
}

// ---- Instruction shapes
// --------------------------------------------------------------------------

template <Mode M, ReadFn F>
void ReadInstruction(Console& c) {
    F(c.cpu, ReadOperand<M>(c));
}

template <Mode M, Register R>
void StoreInstruction(Console& c) {
    const uint16_t address = WriteAddress<M>(c);
    WriteAt<M>(c, address, c.cpu.*R);
}

template <Mode M>
void SaxInstruction(Console& c) {
    const uint16_t address = WriteAddress<M>(c);
    WriteAt<M>(c, address, Sax(c.cpu));
}

// Read, write the old value back while the ALU works, write the result.
template <Mode M, ModifyFn F>
void ModifyInstruction(Console& c) {
    CpuState& r = c.cpu;
    if constexpr (M == Mode::kAcc) {
        DummyFetch(c);
        r.A = F(r, r.A);
    } else {
        const uint16_t address = WriteAddress<M>(c);
        const uint8_t old = ReadAt<M>(c, address);
        WriteAt<M>(c, address, old);
        WriteAt<M>(c, address, F(r, old));
    }
}

// Two cycles: the opcode and a read of the next byte, which is not consumed.
template <ImpliedFn F>
void ImpliedInstruction(Console& c) {
    DummyFetch(c);
    F(c.cpu);
}

// SHA, SHX, SHY and TAS store a register ANDed with the high byte of the base address plus one;
// when the index carries into the high byte, that value also replaces the high byte of the
// address written.
template <Mode M, uint8_t (*Value)(CpuState&)>
void HighByteStore(Console& c) {
    const Indexed a = IndexedBase<M>(c);
    Read(c, a.Uncorrected());
    const uint8_t value = static_cast<uint8_t>(Value(c.cpu) & ((a.base >> 8) + 1));
    uint16_t address = a.Target();
    if (a.Crossed()) address = static_cast<uint16_t>((value << 8) | (address & 0xFF));
    Write(c, address, value);
}
inline uint8_t ShaValue(CpuState& r) {
    return r.A & r.X;
}
inline uint8_t ShxValue(CpuState& r) {
    return r.X;
}
inline uint8_t ShyValue(CpuState& r) {
    return r.Y;
}
inline uint8_t TasValue(CpuState& r) {
    r.S = r.A & r.X;
    return r.S;
}

// 2 cycles not taken, 3 taken, 4 taken into another page. A taken branch that stays in its page
// polls interrupts only before its operand fetch, so an interrupt arriving during its last two
// cycles waits one more instruction.
template <uint8_t Flag, bool Set>
void BranchInstruction(Console& c) {
    CpuState& r = c.cpu;
    const auto offset = static_cast<int8_t>(Fetch(c));
    if (((r.P & Flag) != 0) != Set) return;
    const bool polledBeforeOperand = c.clock.pollPrevious;
    DummyFetch(c);
    const uint16_t pc = static_cast<uint16_t>(r.PC);
    const auto target = static_cast<uint16_t>(pc + offset);
    if ((target ^ pc) & 0xFF00) {
        Read(c, static_cast<uint16_t>((pc & 0xFF00) | (target & 0xFF)));
    } else {
        c.clock.pollPrevious = polledBeforeOperand;
    }
    r.PC = target;
}

// ---- Single instructions
// -------------------------------------------------------------------------

void Brk(Console& c);  // in cycle_cpu.cpp through EnterInterrupt

void Php(Console& c) {
    DummyFetch(c);
    Push(c, c.cpu.P | kFlagB | kFlagU);
}
void Pha(Console& c) {
    DummyFetch(c);
    Push(c, c.cpu.A);
}
void Plp(Console& c) {
    DummyFetch(c);
    DummyStackRead(c);
    c.cpu.P = static_cast<uint8_t>((Pull(c) & ~kFlagB) | kFlagU);
}
void Pla(Console& c) {
    DummyFetch(c);
    DummyStackRead(c);
    Load<&CpuState::A>(c.cpu, Pull(c));
}

// Pushes the address of its own last byte, between fetching the two bytes of the target.
void Jsr(Console& c) {
    CpuState& r = c.cpu;
    const uint8_t lo = Fetch(c);
    DummyStackRead(c);
    Push(c, static_cast<uint8_t>(r.PC >> 8));
    Push(c, static_cast<uint8_t>(r.PC));
    const uint8_t hi = Read(c, static_cast<uint16_t>(r.PC));
    r.PC = static_cast<uint16_t>(lo | (hi << 8));
}
void Rts(Console& c) {
    CpuState& r = c.cpu;
    DummyFetch(c);
    DummyStackRead(c);
    const uint8_t lo = Pull(c);
    const uint8_t hi = Pull(c);
    r.PC = static_cast<uint16_t>(lo | (hi << 8));
    DummyFetch(c);
    r.PC = static_cast<uint16_t>(r.PC + 1);
}
void Rti(Console& c) {
    CpuState& r = c.cpu;
    DummyFetch(c);
    DummyStackRead(c);
    r.P = static_cast<uint8_t>((Pull(c) & ~kFlagB) | kFlagU);
    const uint8_t lo = Pull(c);
    const uint8_t hi = Pull(c);
    r.PC = static_cast<uint16_t>(lo | (hi << 8));
}
void JmpAbsolute(Console& c) {
    c.cpu.PC = FetchWord(c);
}
// The pointer's high byte comes from the same page: JMP ($02FF) reads $02FF and $0200.
void JmpIndirect(Console& c) {
    const uint16_t pointer = FetchWord(c);
    const uint8_t lo = Read(c, pointer);
    const uint8_t hi = Read(c, static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF)));
    c.cpu.PC = static_cast<uint16_t>(lo | (hi << 8));
}
// The halting opcodes: the CPU stops fetching until the next reset.
void Jam(Console& c) {
    Read(c, static_cast<uint16_t>(c.cpu.PC));
    c.clock.halted = true;
}

// ---- Register operations of the implied instructions
// ----------------------------------------------

template <uint8_t Flag, bool Set>
void SetFlag(CpuState& r) {
    r.P = Set ? static_cast<uint8_t>(r.P | Flag) : static_cast<uint8_t>(r.P & ~Flag);
}
template <Register From, Register To>
void Transfer(CpuState& r) {
    Load<To>(r, r.*From);
}
template <Register R, int Delta>
void Step(CpuState& r) {
    Load<R>(r, static_cast<uint8_t>(r.*R + Delta));
}
void Txs(CpuState& r) {
    r.S = r.X;
}
void NoOperation(CpuState&) {}
void NoRead(CpuState&, uint8_t) {}

// ---- The table
// -----------------------------------------------------------------------------------

// An operation of the table, or none (found = false) when the opcode is of another shape.
template <typename Fn>
struct Found {
    bool found;
    Fn fn;
};
template <typename Fn>
constexpr Found<Fn> Some(Fn fn) {
    return {true, fn};
}

constexpr Found<ReadFn> ReadOperation(Op op) {
    switch (op) {
        case Op::kAdc:
            return Some<ReadFn>(Adc);
        case Op::kAnd:
            return Some<ReadFn>(And);
        case Op::kBit:
            return Some<ReadFn>(Bit);
        case Op::kCmp:
            return Some<ReadFn>(Compare<&CpuState::A>);
        case Op::kCpx:
            return Some<ReadFn>(Compare<&CpuState::X>);
        case Op::kCpy:
            return Some<ReadFn>(Compare<&CpuState::Y>);
        case Op::kEor:
            return Some<ReadFn>(Eor);
        case Op::kLda:
            return Some<ReadFn>(Load<&CpuState::A>);
        case Op::kLdx:
            return Some<ReadFn>(Load<&CpuState::X>);
        case Op::kLdy:
            return Some<ReadFn>(Load<&CpuState::Y>);
        case Op::kOra:
            return Some<ReadFn>(Ora);
        case Op::kSbc:
            return Some<ReadFn>(Sbc);
        case Op::kLax:
            return Some<ReadFn>(Lax);
        case Op::kAnc:
            return Some<ReadFn>(Anc);
        case Op::kAlr:
            return Some<ReadFn>(Alr);
        case Op::kArr:
            return Some<ReadFn>(Arr);
        case Op::kSbx:
            return Some<ReadFn>(Sbx);
        case Op::kAne:
            return Some<ReadFn>(Ane);
        case Op::kLxa:
            return Some<ReadFn>(Lxa);
        case Op::kLas:
            return Some<ReadFn>(Las);
        case Op::kNop:
            return Some<ReadFn>(NoRead);
        default:
            return {false, nullptr};
    }
}

constexpr Found<ModifyFn> ModifyOperation(Op op) {
    switch (op) {
        case Op::kAsl:
            return Some<ModifyFn>(Asl);
        case Op::kLsr:
            return Some<ModifyFn>(Lsr);
        case Op::kRol:
            return Some<ModifyFn>(Rol);
        case Op::kRor:
            return Some<ModifyFn>(Ror);
        case Op::kInc:
            return Some<ModifyFn>(Inc);
        case Op::kDec:
            return Some<ModifyFn>(Dec);
        case Op::kSlo:
            return Some<ModifyFn>(Slo);
        case Op::kRla:
            return Some<ModifyFn>(Rla);
        case Op::kSre:
            return Some<ModifyFn>(Sre);
        case Op::kRra:
            return Some<ModifyFn>(Rra);
        case Op::kDcp:
            return Some<ModifyFn>(Dcp);
        case Op::kIsc:
            return Some<ModifyFn>(Isc);
        default:
            return {false, nullptr};
    }
}

constexpr Found<ImpliedFn> ImpliedOperation(Op op) {
    switch (op) {
        case Op::kClc:
            return Some<ImpliedFn>(SetFlag<kFlagC, false>);
        case Op::kSec:
            return Some<ImpliedFn>(SetFlag<kFlagC, true>);
        case Op::kCli:
            return Some<ImpliedFn>(SetFlag<kFlagI, false>);
        case Op::kSei:
            return Some<ImpliedFn>(SetFlag<kFlagI, true>);
        case Op::kClv:
            return Some<ImpliedFn>(SetFlag<kFlagV, false>);
        case Op::kCld:
            return Some<ImpliedFn>(SetFlag<kFlagD, false>);
        case Op::kSed:
            return Some<ImpliedFn>(SetFlag<kFlagD, true>);
        case Op::kTax:
            return Some<ImpliedFn>(Transfer<&CpuState::A, &CpuState::X>);
        case Op::kTay:
            return Some<ImpliedFn>(Transfer<&CpuState::A, &CpuState::Y>);
        case Op::kTxa:
            return Some<ImpliedFn>(Transfer<&CpuState::X, &CpuState::A>);
        case Op::kTya:
            return Some<ImpliedFn>(Transfer<&CpuState::Y, &CpuState::A>);
        case Op::kTsx:
            return Some<ImpliedFn>(Transfer<&CpuState::S, &CpuState::X>);
        case Op::kTxs:
            return Some<ImpliedFn>(Txs);
        case Op::kInx:
            return Some<ImpliedFn>(Step<&CpuState::X, 1>);
        case Op::kIny:
            return Some<ImpliedFn>(Step<&CpuState::Y, 1>);
        case Op::kDex:
            return Some<ImpliedFn>(Step<&CpuState::X, -1>);
        case Op::kDey:
            return Some<ImpliedFn>(Step<&CpuState::Y, -1>);
        case Op::kNop:
            return Some<ImpliedFn>(NoOperation);
        default:
            return {false, nullptr};
    }
}

template <uint8_t Code>
constexpr OpcodeHandler HandlerFor() {
    constexpr HardwareOpcode o = kHardwareOpcodes[Code];
    constexpr Mode m = o.mode;
    if constexpr (m == Mode::kRel) {
        switch (o.op) {
            case Op::kBpl:
                return BranchInstruction<kFlagN, false>;
            case Op::kBmi:
                return BranchInstruction<kFlagN, true>;
            case Op::kBvc:
                return BranchInstruction<kFlagV, false>;
            case Op::kBvs:
                return BranchInstruction<kFlagV, true>;
            case Op::kBcc:
                return BranchInstruction<kFlagC, false>;
            case Op::kBcs:
                return BranchInstruction<kFlagC, true>;
            case Op::kBne:
                return BranchInstruction<kFlagZ, false>;
            default:
                return BranchInstruction<kFlagZ, true>;
        }
    } else if constexpr (m == Mode::kImp && ImpliedOperation(o.op).found) {
        return ImpliedInstruction<ImpliedOperation(o.op).fn>;
    } else if constexpr (m != Mode::kImp && ReadOperation(o.op).found) {
        return ReadInstruction<m, ReadOperation(o.op).fn>;
    } else if constexpr (ModifyOperation(o.op).found) {
        return ModifyInstruction<m, ModifyOperation(o.op).fn>;
    } else {
        switch (o.op) {
            case Op::kSta:
                return StoreInstruction<m, &CpuState::A>;
            case Op::kStx:
                return StoreInstruction<m, &CpuState::X>;
            case Op::kSty:
                return StoreInstruction<m, &CpuState::Y>;
            case Op::kSax:
                return SaxInstruction<m>;
            case Op::kSha:
                return HighByteStore<m, ShaValue>;
            case Op::kShx:
                return HighByteStore<m, ShxValue>;
            case Op::kShy:
                return HighByteStore<m, ShyValue>;
            case Op::kTas:
                return HighByteStore<m, TasValue>;
            case Op::kBrk:
                return Brk;
            case Op::kJsr:
                return Jsr;
            case Op::kRti:
                return Rti;
            case Op::kRts:
                return Rts;
            case Op::kPha:
                return Pha;
            case Op::kPhp:
                return Php;
            case Op::kPla:
                return Pla;
            case Op::kPlp:
                return Plp;
            case Op::kJmp:
                return m == Mode::kInd ? JmpIndirect : JmpAbsolute;
            default:
                return Jam;
        }
    }
}

template <size_t... Codes>
constexpr std::array<OpcodeHandler, 256> BuildTable(std::index_sequence<Codes...>) {
    return {HandlerFor<static_cast<uint8_t>(Codes)>()...};
}

void Brk(Console& c) {
    Fetch(c);  // the padding byte after the opcode
    EnterInterrupt(c, true);
}

}  // namespace

constinit const std::array<OpcodeHandler, 256> kCycleOpcodeTable =
    BuildTable(std::make_index_sequence<256>());

}  // namespace quil::cpu::cycle
