#include "boards/eeprom_24c0x.h"

namespace quil {

namespace {

// Byte offsets of the bus state from the base.
enum : int { kScl, kSda, kPhase, kShift, kBits, kAddress, kOutput, kKind };

enum Phase : uint8_t {
    kIdle,
    kDeviceByte,   // 24C02: 1010xxx and the direction
    kWordAddress,  // 24C02: the byte address
    kAddressByte,  // 24C01: 7-bit address and the direction
    kWriting,
    kReading,
};

uint8_t* State(Console& c, int base) {
    return c.board.registers.data() + base;
}

uint32_t Size(const uint8_t* s) {
    return s[kKind] == static_cast<uint8_t>(EepromKind::k24C01) ? 128 : 256;
}

uint32_t PageMask(const uint8_t* s) {
    return s[kKind] == static_cast<uint8_t>(EepromKind::k24C01) ? 3 : 7;
}

uint8_t Memory(Console& c, const uint8_t* s) {
    return c.cart.saveRam[s[kAddress] & (Size(s) - 1)];
}

// Ninth clock of a byte the game sent: act on it.
void TakeByte(Console& c, uint8_t* s) {
    const uint8_t byte = s[kShift];
    switch (s[kPhase]) {
        case kDeviceByte:
            if ((byte & 0xF0) != 0xA0) {
                s[kPhase] = kIdle;
            } else {
                s[kPhase] = (byte & 1) ? kReading : kWordAddress;
            }
            break;
        case kWordAddress:
            s[kAddress] = byte;
            s[kPhase] = kWriting;
            break;
        case kAddressByte:
            s[kAddress] = byte >> 1;
            s[kPhase] = (byte & 1) ? kReading : kWriting;
            break;
        case kWriting: {
            c.cart.saveRam[s[kAddress] & (Size(s) - 1)] = byte;
            // Writes wrap within their page.
            const uint8_t mask = static_cast<uint8_t>(PageMask(s));
            s[kAddress] = static_cast<uint8_t>((s[kAddress] & ~mask) | ((s[kAddress] + 1) & mask));
            break;
        }
        default:
            break;
    }
    s[kBits] = 0;
    s[kShift] = 0;
}

void ClockRises(Console& c, uint8_t* s, bool sda) {
    switch (s[kPhase]) {
        case kIdle:
            break;
        case kReading:
            if (s[kBits] < 8) {
                ++s[kBits];
            } else if (!sda) {  // the game acknowledged: the next byte follows
                s[kAddress] = static_cast<uint8_t>((s[kAddress] + 1) & (Size(s) - 1));
                s[kBits] = 0;
            } else {
                s[kPhase] = kIdle;
            }
            break;
        default:
            if (s[kBits] < 8) {
                s[kShift] = static_cast<uint8_t>((s[kShift] << 1) | (sda ? 1 : 0));
                ++s[kBits];
            } else {
                TakeByte(c, s);
            }
            break;
    }
}

// While the clock is low the chip sets up its data line: a data bit when reading, the
// acknowledge after eight received bits, otherwise released.
void ClockFalls(Console& c, uint8_t* s) {
    switch (s[kPhase]) {
        case kIdle:
            s[kOutput] = 1;
            break;
        case kReading:
            s[kOutput] = s[kBits] < 8 ? (Memory(c, s) >> (7 - s[kBits])) & 1 : 1;
            break;
        case kDeviceByte:  // only a byte naming this chip (1010xxxx) is acknowledged
            s[kOutput] = s[kBits] == 8 && (s[kShift] & 0xF0) == 0xA0 ? 0 : 1;
            break;
        default:
            s[kOutput] = s[kBits] == 8 ? 0 : 1;
            break;
    }
}

}  // namespace

void ResetEeprom(Console& c, int base, EepromKind kind) {
    uint8_t* s = State(c, base);
    for (int i = 0; i < kEepromStateBytes; ++i) s[i] = 0;
    s[kOutput] = 1;
    s[kKind] = static_cast<uint8_t>(kind);
}

void DriveEeprom(Console& c, int base, bool scl, bool sda) {
    uint8_t* s = State(c, base);
    const bool oldScl = s[kScl] != 0;
    const bool oldSda = s[kSda] != 0;
    s[kScl] = scl;
    s[kSda] = sda;
    if (oldScl && scl) {
        if (oldSda && !sda) {  // start
            s[kPhase] =
                s[kKind] == static_cast<uint8_t>(EepromKind::k24C01) ? kAddressByte : kDeviceByte;
            s[kBits] = 0;
            s[kShift] = 0;
            s[kOutput] = 1;
        } else if (!oldSda && sda) {  // stop
            s[kPhase] = kIdle;
            s[kOutput] = 1;
        }
    } else if (!oldScl && scl) {
        ClockRises(c, s, sda);
    } else if (oldScl && !scl) {
        ClockFalls(c, s);
    }
}

bool EepromOutput(const Console& c, int base) {
    return c.board.registers[base + kOutput] != 0;
}

}  // namespace quil
