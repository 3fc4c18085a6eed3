// What each opcode looks like to a reader: mnemonic, addressing mode, operand length.
// The handlers in cpu_opcodes.cpp follow the same table; traces and disassembly use this one.
#pragma once

#include <cstdint>

namespace quil {

enum class Mode : uint8_t {
    kImp,  // implied
    kAcc,  // accumulator
    kImm,  // #nn
    kZp,   // nn
    kZpx,  // nn,X
    kZpy,  // nn,Y
    kAbs,  // nnnn
    kAbx,  // nnnn,X
    kAby,  // nnnn,Y
    kIzx,  // (nn,X)
    kIzy,  // (nn),Y
    kInd,  // (nnnn), JMP only
    kRel,  // branch offset
};

struct OpcodeInfo {
    const char* mnemonic;
    Mode mode;
    bool official;  // false for the opcodes that run as the shared 2-cycle no-op, $07 and $89
};

const OpcodeInfo& GetOpcodeInfo(uint8_t opcode);
int OperandLength(Mode mode);

}  // namespace quil
