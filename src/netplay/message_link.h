// Numbered messages over a lossy datagram link: each packet repeats the last few messages
// sent, and the receiver keeps only messages it has not seen, in number order. Together with
// the 256-entry game data cache this is all the reliability the Kaillera protocol has.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "netplay/kaillera_messages.h"

namespace quil::netplay {

// How many of the latest messages each packet carries, and the size a packet of several
// messages stays within (the newest message always goes out, whatever its size).
inline constexpr size_t kRedundantMessages = 6;
inline constexpr size_t kPacketBudget = 1024;

class OutgoingLink {
public:
    // Numbers the message, remembers it and returns the packet to send: the newest message
    // first, then older ones while they fit.
    const std::vector<uint8_t>& Add(uint8_t type, std::vector<uint8_t> body);
    // The last packet built, to send again when the link has gone quiet.
    const std::vector<uint8_t>& lastPacket() const { return packet_; }

private:
    uint16_t next_ = 0;
    std::deque<RawMessage> recent_;
    std::vector<uint8_t> packet_;
};

class IncomingLink {
public:
    // Moves the messages of one packet that come after the newest one seen (numbers wrap at
    // 65536) into fresh, oldest first; repeats and stale messages are dropped.
    void Accept(std::vector<RawMessage>& messages, std::vector<RawMessage>& fresh);

private:
    bool started_ = false;
    uint16_t last_ = 0;
};

// The game data cache: both ends of a direction keep the last 256 distinct payloads in the
// same order, so a repeated payload travels as its one-byte position.
class GameDataCache {
public:
    // Position of an equal payload, or -1.
    int Find(std::span<const uint8_t> data) const;
    void Add(std::span<const uint8_t> data);
    // The payload at a position; null for a position never filled (a broken peer).
    const std::vector<uint8_t>* At(uint8_t position) const;
    void Clear();

private:
    std::array<std::vector<uint8_t>, 256> entries_{};
    std::array<bool, 256> filled_{};
    uint8_t next_ = 0;
};

}  // namespace quil::netplay
