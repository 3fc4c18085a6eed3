#include "netplay/message_link.h"

#include <algorithm>

namespace quil::netplay {

const std::vector<uint8_t>& OutgoingLink::Add(uint8_t type, std::vector<uint8_t> body) {
    RawMessage m;
    m.number = next_++;
    m.type = type;
    m.body = std::move(body);
    recent_.push_front(std::move(m));
    if (recent_.size() > kRedundantMessages) recent_.pop_back();

    packet_.assign(1, 0);
    size_t count = 0;
    for (const RawMessage& r : recent_) {
        const size_t size = 5 + r.body.size();
        if (count > 0 && packet_.size() + size > kPacketBudget) break;
        AppendMessage(packet_, r.number, r.type, r.body);
        ++count;
    }
    packet_[0] = static_cast<uint8_t>(count);
    return packet_;
}

void IncomingLink::Accept(std::vector<RawMessage>& messages, std::vector<RawMessage>& fresh) {
    fresh.clear();
    // Distance after the newest number seen, in the wrapping sense: 1..32767 is new.
    auto after = [this](uint16_t n) { return static_cast<int16_t>(n - last_); };
    for (RawMessage& m : messages) {
        if (started_ && after(m.number) <= 0) continue;
        const bool repeat = std::any_of(fresh.begin(), fresh.end(),
                                        [&](const RawMessage& f) { return f.number == m.number; });
        if (!repeat) fresh.push_back(std::move(m));
    }
    if (fresh.empty()) return;
    if (!started_) {
        // The first packet seen sets the reference: its oldest message counts as new.
        uint16_t oldest = fresh[0].number;
        for (const RawMessage& m : fresh) {
            if (static_cast<int16_t>(m.number - oldest) < 0) oldest = m.number;
        }
        last_ = static_cast<uint16_t>(oldest - 1);
        started_ = true;
    }
    std::sort(fresh.begin(), fresh.end(), [&](const RawMessage& a, const RawMessage& b) {
        return after(a.number) < after(b.number);
    });
    last_ = fresh.back().number;
}

int GameDataCache::Find(std::span<const uint8_t> data) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (filled_[i] &&
            std::equal(entries_[i].begin(), entries_[i].end(), data.begin(), data.end())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void GameDataCache::Add(std::span<const uint8_t> data) {
    entries_[next_].assign(data.begin(), data.end());
    filled_[next_] = true;
    ++next_;
}

const std::vector<uint8_t>* GameDataCache::At(uint8_t position) const {
    return filled_[position] ? &entries_[position] : nullptr;
}

void GameDataCache::Clear() {
    for (auto& e : entries_) e.clear();
    filled_.fill(false);
    next_ = 0;
}

}  // namespace quil::netplay
