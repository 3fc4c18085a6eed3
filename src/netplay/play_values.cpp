#include "netplay/play_values.h"

#include <cstring>

namespace quil::netplay {

std::array<uint8_t, kValueRecordSize> LocalValueRecord(const Console& c, uint8_t buttons) {
    const auto whole = static_cast<int16_t>(c.cpu.cycles >> 16);
    const auto check = static_cast<uint16_t>(static_cast<uint16_t>(whole) ^ c.cpu.PC);
    return {buttons, static_cast<uint8_t>(check), static_cast<uint8_t>(check >> 8), 0};
}

bool ApplyPlayValues(Console& c, const uint8_t* values, int result) {
    if (result < kValueRecordSize) {
        c.ports.padState = {0, 0};
        return false;
    }
    c.ports.padState[0] = values[0];
    if (result < 2 * kValueRecordSize) {
        c.ports.padState[1] = 0;
        return false;
    }
    c.ports.padState[1] = values[kValueRecordSize];
    return std::memcmp(values + 1, values + kValueRecordSize + 1, 2) != 0;
}

void ExchangeFrame(Console& c, NetplayFrame& n, uint8_t localButtons) {
    const auto record = LocalValueRecord(c, localButtons);
    std::memcpy(n.buffer.data(), record.data(), record.size());
    const int result = n.exchange ? n.exchange(n.buffer.data(), kValueRecordSize,
                                               static_cast<int>(n.buffer.size()))
                                  : -1;
    if (ApplyPlayValues(c, n.buffer.data(), result) && n.status) n.status(kSyncErrorText);
    if (result < 0 && n.stillPlaying && !n.stillPlaying()) {
        n.active = kNetplayDropped;
        c.ports.padState[0] = localButtons;
        if (n.status) n.status(kDisconnectedText);
    }
}

void PlayerDropped(NetplayFrame& n, const std::string& nick) {
    if (n.message) n.message(nick + " disconnected");
    n.active = kNetplayDropped;
}

std::string ChatStatusText(const std::string& nick, const std::string& text) {
    std::string line = "[" + nick + "] " + text;
    if (line.size() > 1024) line.resize(1024);
    return line;
}

}  // namespace quil::netplay
