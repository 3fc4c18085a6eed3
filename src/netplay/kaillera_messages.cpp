#include "netplay/kaillera_messages.h"

#include <cstring>

namespace quil::netplay {

namespace {

// Reads a message body front to back; every read checks the bytes left and latches a failure.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    size_t left() const { return ok_ ? bytes_.size() - pos_ : 0; }

    std::string Text() {
        if (!ok_) return {};
        const void* end = std::memchr(bytes_.data() + pos_, 0, bytes_.size() - pos_);
        if (!end) return Fail<std::string>();
        const size_t length = static_cast<const uint8_t*>(end) - (bytes_.data() + pos_);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length + 1;
        return s;
    }
    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return Number(4); }
    std::vector<uint8_t> Bytes(size_t n) {
        if (!ok_ || bytes_.size() - pos_ < n) return Fail<std::vector<uint8_t>>();
        std::vector<uint8_t> v(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
        pos_ += n;
        return v;
    }

private:
    template <typename T>
    T Fail() {
        ok_ = false;
        return T{};
    }
    uint32_t Number(size_t n) {
        if (!ok_ || bytes_.size() - pos_ < n) return Fail<uint32_t>();
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class Writer {
public:
    void Text(const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    void U8(uint32_t v) { Number(v, 1); }
    void U16(uint32_t v) { Number(v, 2); }
    void U32(uint32_t v) { Number(v, 4); }
    void Bytes(std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
    std::vector<uint8_t> out;

private:
    void Number(uint32_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// The four numbers of both acknowledgements.
constexpr uint32_t kAckNumbers = 4;

bool DecodeFromClient(Reader& r, Message& m) {
    switch (m.type) {
        case kUserQuit:
            r.Text();
            r.U16();
            m.text = r.Text();
            break;
        case kUserLogin:
            m.user = r.Text();
            m.emulator = r.Text();
            m.connection = r.U8();
            break;
        case kClientAck:
        case kServerAck:
            r.Text();
            for (uint32_t i = 0; i < kAckNumbers; ++i) r.U32();
            break;
        case kGlobalChat:
        case kGameChat:
            r.Text();
            m.text = r.Text();
            break;
        case kKeepAlive:
        case kReady:
            r.Text();
            break;
        case kCreateGame:
            r.Text();
            m.text = r.Text();
            r.Text();
            r.U32();
            break;
        case kQuitGame:
            r.Text();
            r.U16();
            break;
        case kJoinGame:
            r.Text();
            m.gameId = r.U32();
            r.Text();
            r.U32();
            r.U16();
            m.connection = r.U8();
            break;
        case kKickUser:
            r.Text();
            m.userId = r.U16();
            break;
        case kStartGame:
            r.Text();
            r.U16();
            r.U8();
            r.U8();
            break;
        case kDropGame:
            r.Text();
            r.U8();
            break;
        default:
            return false;
    }
    return true;
}

bool DecodeFromServer(Reader& r, Message& m) {
    switch (m.type) {
        case kUserQuit:
        case kConnectionRejected:
            m.user = r.Text();
            m.userId = r.U16();
            m.text = r.Text();
            break;
        case kUserJoined:
            m.user = r.Text();
            m.userId = r.U16();
            m.ping = r.U32();
            m.connection = r.U8();
            break;
        case kServerStatus: {
            r.Text();
            const uint32_t userCount = r.U32();
            const uint32_t gameCount = r.U32();
            // Counts come from the network: entries are read while bytes remain, never
            // reserved ahead, so a huge count fails at the end of the body.
            for (uint32_t i = 0; i < userCount && r.ok(); ++i) {
                UserEntry u;
                u.name = r.Text();
                u.ping = r.U32();
                u.status = r.U8();
                u.id = r.U16();
                u.connection = r.U8();
                if (r.ok()) m.users.push_back(std::move(u));
            }
            for (uint32_t i = 0; i < gameCount && r.ok(); ++i) {
                GameEntry g;
                g.game = r.Text();
                g.id = r.U32();
                g.emulator = r.Text();
                g.owner = r.Text();
                g.players = r.Text();
                g.status = r.U8();
                if (r.ok()) m.games.push_back(std::move(g));
            }
            break;
        }
        case kServerAck:
            r.Text();
            for (uint32_t i = 0; i < kAckNumbers; ++i) r.U32();
            break;
        case kGlobalChat:
        case kGameChat:
        case kServerInfo:
            m.user = r.Text();
            m.text = r.Text();
            break;
        case kCreateGame:
            m.user = r.Text();
            m.text = r.Text();
            m.emulator = r.Text();
            m.gameId = r.U32();
            break;
        case kQuitGame:
            m.user = r.Text();
            m.userId = r.U16();
            break;
        case kJoinGame:
            r.Text();
            m.gameId = r.U32();
            m.user = r.Text();
            m.ping = r.U32();
            m.userId = r.U16();
            m.connection = r.U8();
            break;
        case kPlayerInfo: {
            r.Text();
            const uint32_t count = r.U32();
            for (uint32_t i = 0; i < count && r.ok(); ++i) {
                UserEntry u;
                u.name = r.Text();
                u.ping = r.U32();
                u.id = r.U16();
                u.connection = r.U8();
                if (r.ok()) m.users.push_back(std::move(u));
            }
            break;
        }
        case kGameStatus:
            r.Text();
            m.gameId = r.U32();
            m.status = r.U8();
            m.players = r.U8();
            m.maxPlayers = r.U8();
            break;
        case kCloseGame:
            r.Text();
            m.gameId = r.U32();
            break;
        case kStartGame:
            r.Text();
            m.frameDelay = r.U16();
            m.player = r.U8();
            m.players = r.U8();
            break;
        case kDropGame:
            m.user = r.Text();
            m.player = r.U8();
            break;
        case kReady:
        case kKeepAlive:
            r.Text();
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

const char* ConnectionName(uint8_t type) {
    static const char* const kNames[] = {"LAN", "Excellent", "Good", "Average", "Low", "Bad"};
    return type >= kLan && type <= kBad ? kNames[type - 1] : "?";
}

const char* GameStatusName(uint8_t status) {
    switch (status) {
        case kGameWaiting:
            return "Waiting";
        case kGamePlaying:
            return "Playing";
        case kGameNetsync:
            return "Netsync";
        default:
            return "?";
    }
}

const char* UserStatusName(uint8_t status) {
    switch (status) {
        case kUserPlaying:
            return "Playing";
        case kUserIdle:
            return "Idle";
        default:
            return "?";
    }
}

bool ParsePacket(std::span<const uint8_t> packet, std::vector<RawMessage>& out) {
    out.clear();
    if (packet.empty()) return false;
    const size_t count = packet[0];
    size_t pos = 1;
    for (size_t i = 0; i < count; ++i) {
        if (packet.size() - pos < 5) {
            out.clear();
            return false;
        }
        RawMessage m;
        m.number = static_cast<uint16_t>(packet[pos] | packet[pos + 1] << 8);
        const size_t length = static_cast<size_t>(packet[pos + 2] | packet[pos + 3] << 8);
        // The length counts the type byte and the body.
        if (length < 1 || packet.size() - (pos + 4) < length) {
            out.clear();
            return false;
        }
        m.type = packet[pos + 4];
        m.body.assign(packet.begin() + pos + 5, packet.begin() + pos + 4 + length);
        pos += 4 + length;
        out.push_back(std::move(m));
    }
    return true;
}

void AppendMessage(std::vector<uint8_t>& packet, uint16_t number, uint8_t type,
                   std::span<const uint8_t> body) {
    const size_t length = body.size() + 1;
    packet.push_back(static_cast<uint8_t>(number));
    packet.push_back(static_cast<uint8_t>(number >> 8));
    packet.push_back(static_cast<uint8_t>(length));
    packet.push_back(static_cast<uint8_t>(length >> 8));
    packet.push_back(type);
    packet.insert(packet.end(), body.begin(), body.end());
}

bool DecodeMessage(Direction from, const RawMessage& raw, Message& out) {
    out = Message{};
    out.type = raw.type;
    Reader r(raw.body);
    if (raw.type == kGameData) {
        r.Text();
        const uint16_t length = r.U16();
        out.data = r.Bytes(length);
    } else if (raw.type == kGameCache) {
        r.Text();
        out.cachePosition = r.U8();
    } else {
        const bool known =
            from == Direction::kFromClient ? DecodeFromClient(r, out) : DecodeFromServer(r, out);
        if (!known) return false;
    }
    return r.ok();
}

std::vector<uint8_t> EncodeBody(Direction from, const Message& m) {
    Writer w;
    const bool server = from == Direction::kFromServer;
    switch (m.type) {
        case kUserQuit:
        case kConnectionRejected:
            w.Text(server ? m.user : "");
            w.U16(server ? m.userId : 0xFFFF);
            w.Text(m.text);
            break;
        case kUserJoined:
            w.Text(m.user);
            w.U16(m.userId);
            w.U32(m.ping);
            w.U8(m.connection);
            break;
        case kUserLogin:
            w.Text(m.user);
            w.Text(m.emulator);
            w.U8(m.connection);
            break;
        case kServerStatus:
            w.Text("");
            w.U32(static_cast<uint32_t>(m.users.size()));
            w.U32(static_cast<uint32_t>(m.games.size()));
            for (const UserEntry& u : m.users) {
                w.Text(u.name);
                w.U32(u.ping);
                w.U8(u.status);
                w.U16(u.id);
                w.U8(u.connection);
            }
            for (const GameEntry& g : m.games) {
                w.Text(g.game);
                w.U32(g.id);
                w.Text(g.emulator);
                w.Text(g.owner);
                w.Text(g.players);
                w.U8(g.status);
            }
            break;
        case kServerAck:
        case kClientAck:
            w.Text("");
            for (uint32_t i = 0; i < kAckNumbers; ++i) w.U32(i);
            break;
        case kGlobalChat:
        case kGameChat:
        case kServerInfo:
            w.Text(server ? m.user : "");
            w.Text(m.text);
            break;
        case kKeepAlive:
        case kReady:
            w.Text("");
            break;
        case kCreateGame:
            w.Text(server ? m.user : "");
            w.Text(m.text);
            w.Text(server ? m.emulator : "");
            w.U32(server ? m.gameId : 0xFFFFFFFFu);
            break;
        case kQuitGame:
            w.Text(server ? m.user : "");
            w.U16(server ? m.userId : 0xFFFF);
            break;
        case kJoinGame:
            w.Text("");
            w.U32(m.gameId);
            w.Text(server ? m.user : "");
            w.U32(server ? m.ping : 0);
            w.U16(server ? m.userId : 0xFFFF);
            w.U8(m.connection);
            break;
        case kPlayerInfo:
            w.Text("");
            w.U32(static_cast<uint32_t>(m.users.size()));
            for (const UserEntry& u : m.users) {
                w.Text(u.name);
                w.U32(u.ping);
                w.U16(u.id);
                w.U8(u.connection);
            }
            break;
        case kGameStatus:
            w.Text("");
            w.U32(m.gameId);
            w.U8(m.status);
            w.U8(m.players);
            w.U8(m.maxPlayers);
            break;
        case kKickUser:
            w.Text("");
            w.U16(m.userId);
            break;
        case kCloseGame:
            w.Text("");
            w.U32(m.gameId);
            break;
        case kStartGame:
            w.Text("");
            w.U16(server ? m.frameDelay : 0xFFFF);
            w.U8(server ? m.player : 0xFF);
            w.U8(server ? m.players : 0xFF);
            break;
        case kGameData:
            w.Text("");
            w.U16(static_cast<uint32_t>(m.data.size()));
            w.Bytes(m.data);
            break;
        case kGameCache:
            w.Text("");
            w.U8(m.cachePosition);
            break;
        case kDropGame:
            w.Text(server ? m.user : "");
            w.U8(server ? m.player : 0);
            break;
        default:
            break;
    }
    return std::move(w.out);
}

HelloReply ParseHelloReply(std::span<const uint8_t> reply, uint16_t& port) {
    // The reply is NUL-terminated text; anything after the NUL is ignored.
    std::string text(reinterpret_cast<const char*>(reply.data()), reply.size());
    text = text.substr(0, text.find('\0'));
    const size_t prefix = sizeof(kHelloReplyPrefix) - 1;
    if (text.compare(0, prefix, kHelloReplyPrefix) == 0 && text.size() > prefix &&
        text.size() <= prefix + 5) {
        uint32_t value = 0;
        for (size_t i = prefix; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return HelloReply::kUnknown;
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        }
        if (value == 0 || value > 65535) return HelloReply::kUnknown;
        port = static_cast<uint16_t>(value);
        return HelloReply::kPort;
    }
    if (text == "TOO") return HelloReply::kTooManyUsers;
    if (text == "VER") return HelloReply::kProtocolError;
    return HelloReply::kUnknown;
}

}  // namespace quil::netplay
