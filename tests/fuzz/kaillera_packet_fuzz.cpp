// Fuzzes the Kaillera packet reader: the input is one datagram as a hostile server or client
// might send it. It must be refused or split into messages that lie inside it; each message
// decodes in both directions or is refused; a decoded message encodes back into a body that
// decodes to the same message; the receiving link and the game data cache take any numbers and
// positions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netplay/kaillera_messages.h"
#include "netplay/message_link.h"

using namespace quil::netplay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IncomingLink link;
    static GameDataCache cache;
    std::vector<RawMessage> raw, fresh;
    if (!ParsePacket({data, size}, raw)) {
        if (!raw.empty()) __builtin_trap();
        return 0;
    }
    size_t bytes = 1;
    for (const RawMessage& r : raw) bytes += 5 + r.body.size();
    if (bytes > size) __builtin_trap();

    for (const RawMessage& r : raw) {
        for (Direction from : {Direction::kFromClient, Direction::kFromServer}) {
            Message m;
            if (!DecodeMessage(from, r, m)) continue;
            RawMessage again{r.number, r.type, EncodeBody(from, m)};
            Message back;
            if (!DecodeMessage(from, again, back)) __builtin_trap();
            if (EncodeBody(from, back) != again.body) __builtin_trap();
            if (m.type == kGameData) cache.Add(m.data);
            if (m.type == kGameCache) {
                const std::vector<uint8_t>* entry = cache.At(m.cachePosition);
                if (entry && cache.Find(*entry) < 0) __builtin_trap();
            }
        }
    }
    link.Accept(raw, fresh);
    uint16_t previous = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (i > 0 && static_cast<int16_t>(fresh[i].number - previous) <= 0) __builtin_trap();
        previous = fresh[i].number;
    }
    return 0;
}
