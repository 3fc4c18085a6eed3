#include "support/kaillera_test_server.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>

#include "netplay/kaillera_messages.h"
#include "netplay/message_link.h"
#include "netplay/udp_socket.h"

namespace quil::test {

using namespace quil::netplay;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr int kResendMs = 100;
constexpr int kResendWindowMs = 1000;
constexpr int kLoginAcks = 4;
constexpr uint8_t kMaxPlayers = 4;

struct Play {
    std::vector<uint8_t> inputs;  // every frame's values, in order
    size_t valueSize = 0;
    uint64_t framesSent = 0;  // frames relayed to this player
    bool ready = false;
    bool dropped = false;
};

struct User {
    sockaddr_in address{};
    UdpSocket* socket = nullptr;
    uint16_t id = 0;
    std::string name;
    std::string emulator;
    uint8_t connection = kLan;
    uint32_t ping = 0;
    bool loggedIn = false;
    int acks = 0;
    Clock::time_point ackSent{};
    IncomingLink in;
    OutgoingLink out;
    Clock::time_point lastNewSend{};
    Clock::time_point lastSend{};
    uint32_t game = 0;
    GameDataCache inCache;
    GameDataCache outCache;
    Play play;
};

struct Game {
    uint32_t id = 0;
    std::string name;
    std::string emulator;
    std::string owner;
    uint16_t ownerId = 0;
    std::vector<uint16_t> players;
    uint8_t status = kGameWaiting;
};

struct Held {
    UdpSocket* socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    Clock::time_point due;
};

}  // namespace

struct KailleraTestServer::State {
    mutable std::mutex mu;
    UdpSocket control;
    UdpSocket session;
    UdpSocket* sessionSocket = &session;
    uint16_t sessionPort = 0;
    std::map<uint16_t, User> users;
    std::map<uint32_t, Game> games;
    uint16_t nextUser = 1;
    uint32_t nextGame = 1;
    std::mt19937 random;
    std::vector<Held> held;
    KailleraServerOptions options;

    bool Chance(int percent) { return percent > 0 && static_cast<int>(random() % 100) < percent; }

    void Transmit(UdpSocket* socket, const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
        if (Chance(options.lossPercent)) return;
        if (Chance(options.reorderPercent)) {
            held.push_back({socket, to, bytes, Clock::now() + milliseconds(15)});
            return;
        }
        socket->SendTo(to, bytes);
    }

    void Send(User& u, const Message& m) {
        const auto& packet = u.out.Add(m.type, EncodeBody(Direction::kFromServer, m));
        Transmit(u.socket, u.address, packet);
        u.lastNewSend = u.lastSend = Clock::now();
    }

    void Broadcast(const Message& m) {
        for (auto& [id, u] : users) {
            if (u.loggedIn) Send(u, m);
        }
    }

    void ToGame(const Game& g, const Message& m) {
        for (uint16_t id : g.players) {
            if (auto it = users.find(id); it != users.end()) Send(it->second, m);
        }
    }

    User* FindUser(const sockaddr_in& from) {
        for (auto& [id, u] : users) {
            if (SameEndpoint(u.address, from)) return &u;
        }
        return nullptr;
    }

    Message GameStatusOf(const Game& g) {
        Message m;
        m.type = kGameStatus;
        m.gameId = g.id;
        m.status = g.status;
        m.players = static_cast<uint8_t>(g.players.size());
        m.maxPlayers = kMaxPlayers;
        return m;
    }

    // "u joined game g", to the player itself and to the game's other players.
    static Message JoinedMessage(const User& u, const Game& g) {
        Message m;
        m.type = kJoinGame;
        m.gameId = g.id;
        m.user = u.name;
        m.ping = u.ping;
        m.userId = u.id;
        m.connection = u.connection;
        return m;
    }

    void FinishLogin(User& u) {
        u.loggedIn = true;
        Message status;
        status.type = kServerStatus;
        for (auto& [id, other] : users) {
            if (!other.loggedIn || id == u.id) continue;
            status.users.push_back({other.name, other.ping,
                                    static_cast<uint8_t>(other.game ? kUserPlaying : kUserIdle),
                                    other.id, other.connection});
        }
        for (auto& [id, g] : games) {
            status.games.push_back(
                {g.name, g.id, g.emulator, g.owner,
                 std::to_string(g.players.size()) + "/" + std::to_string(kMaxPlayers), g.status});
        }
        Send(u, status);
        Message joined;
        joined.type = kUserJoined;
        joined.user = u.name;
        joined.userId = u.id;
        joined.ping = u.ping;
        joined.connection = u.connection;
        Broadcast(joined);
        Message info;
        info.type = kServerInfo;
        info.user = "Server";
        info.text = options.motd;
        Send(u, info);
    }

    void LeaveGame(User& u) {
        auto it = games.find(u.game);
        if (it == games.end()) {
            u.game = 0;
            return;
        }
        Game& g = it->second;
        if (!u.play.dropped && g.status != kGameWaiting) Drop(u, g);
        Message quit;
        quit.type = kQuitGame;
        quit.user = u.name;
        quit.userId = u.id;
        ToGame(g, quit);
        std::erase(g.players, u.id);
        u.game = 0;
        if (u.id == g.ownerId) {
            for (uint16_t id : g.players) {
                if (auto p = users.find(id); p != users.end()) {
                    Message q = quit;
                    q.user = p->second.name;
                    q.userId = id;
                    ToGame(g, q);
                    p->second.game = 0;
                }
            }
            Message close;
            close.type = kCloseGame;
            close.gameId = g.id;
            Broadcast(close);
            games.erase(it);
            return;
        }
        Broadcast(GameStatusOf(g));
    }

    void Drop(User& u, Game& g) {
        u.play.dropped = true;
        const auto at = std::find(g.players.begin(), g.players.end(), u.id);
        Message drop;
        drop.type = kDropGame;
        drop.user = u.name;
        drop.player = static_cast<uint8_t>(at - g.players.begin() + 1);
        ToGame(g, drop);
        const bool allDropped = std::all_of(g.players.begin(), g.players.end(), [&](uint16_t id) {
            auto p = users.find(id);
            return p == users.end() || p->second.play.dropped;
        });
        if (allDropped) {
            g.status = kGameWaiting;
            Broadcast(GameStatusOf(g));
        } else {
            Relay(g);
        }
    }

    // Sends each player every frame for which all players still in the game have values.
    void Relay(Game& g) {
        size_t valueSize = 0;
        for (uint16_t id : g.players) {
            const Play& p = users[id].play;
            if (p.dropped) continue;
            if (p.valueSize == 0) return;
            valueSize = p.valueSize;
        }
        if (valueSize == 0) return;
        for (uint16_t receiverId : g.players) {
            User& receiver = users[receiverId];
            if (receiver.play.dropped) continue;
            const uint64_t batch = receiver.connection;
            while (true) {
                const uint64_t end = receiver.play.framesSent + batch;
                const bool complete =
                    std::all_of(g.players.begin(), g.players.end(), [&](uint16_t id) {
                        const Play& p = users[id].play;
                        return p.dropped || p.inputs.size() / p.valueSize >= end;
                    });
                if (!complete) break;
                std::vector<uint8_t> data;
                for (uint64_t f = receiver.play.framesSent; f < end; ++f) {
                    for (uint16_t id : g.players) {
                        const Play& p = users[id].play;
                        const size_t at = f * valueSize;
                        for (size_t b = 0; b < valueSize; ++b) {
                            data.push_back(p.valueSize == valueSize && at + b < p.inputs.size()
                                               ? p.inputs[at + b]
                                               : 0);
                        }
                    }
                }
                receiver.play.framesSent = end;
                Message m;
                const int position = receiver.outCache.Find(data);
                if (position >= 0) {
                    m.type = kGameCache;
                    m.cachePosition = static_cast<uint8_t>(position);
                } else {
                    m.type = kGameData;
                    m.data = data;
                    receiver.outCache.Add(data);
                }
                Send(receiver, m);
            }
        }
    }

    void OnGameData(User& u, const Message& m) {
        auto it = games.find(u.game);
        if (it == games.end() || it->second.status != kGamePlaying || u.play.dropped) return;
        const std::vector<uint8_t>* data = &m.data;
        if (m.type == kGameCache) {
            data = u.inCache.At(m.cachePosition);
            if (!data) return;
        } else {
            u.inCache.Add(m.data);
        }
        if (data->empty() || data->size() % u.connection != 0) return;
        const size_t valueSize = data->size() / u.connection;
        if (u.play.valueSize == 0) u.play.valueSize = valueSize;
        if (valueSize != u.play.valueSize) return;
        u.play.inputs.insert(u.play.inputs.end(), data->begin(), data->end());
        Relay(it->second);
    }

    void Handle(User& u, const Message& m) {
        switch (m.type) {
            case kClientAck:
                if (u.loggedIn) break;
                u.ping = static_cast<uint32_t>(
                    std::chrono::duration_cast<milliseconds>(Clock::now() - u.ackSent).count());
                if (++u.acks < kLoginAcks) {
                    Message ack;
                    ack.type = kServerAck;
                    u.ackSent = Clock::now();
                    Send(u, ack);
                } else {
                    FinishLogin(u);
                }
                break;
            case kGlobalChat: {
                Message chat;
                chat.type = kGlobalChat;
                chat.user = u.name;
                chat.text = m.text;
                Broadcast(chat);
                break;
            }
            case kGameChat:
                if (auto it = games.find(u.game); it != games.end()) {
                    Message chat;
                    chat.type = kGameChat;
                    chat.user = u.name;
                    chat.text = m.text;
                    ToGame(it->second, chat);
                }
                break;
            case kCreateGame: {
                if (u.game) break;
                Game g;
                g.id = nextGame++;
                g.name = m.text;
                g.emulator = u.emulator;
                g.owner = u.name;
                g.ownerId = u.id;
                g.players.push_back(u.id);
                u.game = g.id;
                u.play = Play{};
                Message created;
                created.type = kCreateGame;
                created.user = u.name;
                created.text = g.name;
                created.emulator = g.emulator;
                created.gameId = g.id;
                Broadcast(created);
                Broadcast(GameStatusOf(g));
                Message info;
                info.type = kPlayerInfo;
                Send(u, info);
                Send(u, JoinedMessage(u, g));
                games[g.id] = std::move(g);
                break;
            }
            case kJoinGame: {
                auto it = games.find(m.gameId);
                if (u.game || it == games.end() || it->second.status != kGameWaiting ||
                    it->second.players.size() >= kMaxPlayers) {
                    break;
                }
                Game& g = it->second;
                Message info;
                info.type = kPlayerInfo;
                for (uint16_t id : g.players) {
                    const User& p = users[id];
                    info.users.push_back({p.name, p.ping, 0, p.id, p.connection});
                }
                Send(u, info);
                g.players.push_back(u.id);
                u.game = g.id;
                u.play = Play{};
                Broadcast(GameStatusOf(g));
                ToGame(g, JoinedMessage(u, g));
                break;
            }
            case kQuitGame:
                LeaveGame(u);
                break;
            case kKickUser: {
                auto it = games.find(u.game);
                if (it == games.end() || it->second.ownerId != u.id || m.userId == u.id) break;
                auto target = users.find(m.userId);
                if (target != users.end() && target->second.game == u.game) {
                    LeaveGame(target->second);
                }
                break;
            }
            case kStartGame: {
                auto it = games.find(u.game);
                if (it == games.end() || it->second.ownerId != u.id ||
                    it->second.status != kGameWaiting || it->second.players.size() < 2) {
                    break;
                }
                Game& g = it->second;
                g.status = kGamePlaying;
                // One frame delay for every player: the largest any player's ping asks for.
                uint16_t delay = 1;
                for (uint16_t id : g.players) {
                    const User& p = users[id];
                    const uint32_t perSecond = 60 / std::max<uint8_t>(p.connection, 1);
                    delay = std::max<uint16_t>(
                        delay, static_cast<uint16_t>(p.ping * perSecond / 1000 + 1));
                }
                for (size_t i = 0; i < g.players.size(); ++i) {
                    User& p = users[g.players[i]];
                    p.play = Play{};
                    p.inCache.Clear();
                    p.outCache.Clear();
                    Message start;
                    start.type = kStartGame;
                    start.frameDelay = delay;
                    start.player = static_cast<uint8_t>(i + 1);
                    start.players = static_cast<uint8_t>(g.players.size());
                    Send(p, start);
                }
                Broadcast(GameStatusOf(g));
                break;
            }
            case kReady: {
                auto it = games.find(u.game);
                if (it == games.end() || it->second.status != kGamePlaying) break;
                u.play.ready = true;
                Game& g = it->second;
                const bool all = std::all_of(g.players.begin(), g.players.end(),
                                             [&](uint16_t id) { return users[id].play.ready; });
                if (all) {
                    Message ready;
                    ready.type = kReady;
                    ToGame(g, ready);
                }
                break;
            }
            case kGameData:
            case kGameCache:
                OnGameData(u, m);
                break;
            case kDropGame:
                if (auto it = games.find(u.game);
                    it != games.end() && it->second.status != kGameWaiting && !u.play.dropped) {
                    Drop(u, it->second);
                }
                break;
            case kUserQuit: {
                LeaveGame(u);
                Message quit;
                quit.type = kUserQuit;
                quit.user = u.name;
                quit.userId = u.id;
                quit.text = m.text;
                const uint16_t id = u.id;
                users.erase(id);  // u is gone from here on
                Broadcast(quit);
                break;
            }
            default:
                break;
        }
    }

    void OnLogin(UdpSocket* socket, const sockaddr_in& from, const Message& m, IncomingLink link) {
        User u;
        u.address = from;
        u.socket = socket;
        u.id = nextUser++;
        u.name = m.user;
        u.emulator = m.emulator;
        u.connection = m.connection >= kLan && m.connection <= kBad ? m.connection : uint8_t{kLan};
        u.in = link;
        const uint16_t id = u.id;
        users[id] = std::move(u);
        Message ack;
        ack.type = kServerAck;
        users[id].ackSent = Clock::now();
        Send(users[id], ack);
    }

    void OnSessionPacket(UdpSocket* socket, const sockaddr_in& from,
                         std::span<const uint8_t> bytes) {
        std::vector<RawMessage> raw, fresh;
        if (!ParsePacket(bytes, raw)) return;
        User* u = FindUser(from);
        if (!u) {
            // A new address: only a login opens a session.
            IncomingLink link;
            link.Accept(raw, fresh);
            for (const RawMessage& r : fresh) {
                Message m;
                if (r.type == kUserLogin && DecodeMessage(Direction::kFromClient, r, m)) {
                    OnLogin(socket, from, m, link);
                    break;
                }
            }
            return;
        }
        u->in.Accept(raw, fresh);
        if (fresh.empty()) {
            // The client repeats itself: it may have missed our last packet.
            Transmit(u->socket, u->address, u->out.lastPacket());
            u->lastSend = Clock::now();
            return;
        }
        const uint16_t id = u->id;
        for (const RawMessage& r : fresh) {
            auto it = users.find(id);
            if (it == users.end()) break;
            Message m;
            if (DecodeMessage(Direction::kFromClient, r, m)) Handle(it->second, m);
        }
    }

    void OnControlPacket(UdpSocket* socket, const sockaddr_in& from,
                         std::span<const uint8_t> bytes) {
        auto is = [&](const char* text) {
            const size_t n = std::strlen(text) + 1;
            return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
        };
        std::string reply;
        if (is("PING")) {
            reply = "PONG";
        } else if (is(kHello)) {
            if (options.versionError) {
                reply = "VER";
            } else if (users.size() >= options.maxUsers) {
                reply = "TOO";
            } else {
                reply = std::string(kHelloReplyPrefix) + std::to_string(sessionPort);
            }
        } else {
            return;
        }
        std::vector<uint8_t> out(reply.begin(), reply.end());
        out.push_back(0);
        Transmit(socket, from, out);
    }

    void Timers() {
        const auto now = Clock::now();
        for (auto& [id, u] : users) {
            if (now - u.lastNewSend < milliseconds(kResendWindowMs) &&
                now - u.lastSend >= milliseconds(kResendMs)) {
                Transmit(u.socket, u.address, u.out.lastPacket());
                u.lastSend = now;
            }
        }
        for (size_t i = 0; i < held.size();) {
            if (held[i].due <= now) {
                held[i].socket->SendTo(held[i].to, held[i].bytes);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
};

KailleraTestServer::KailleraTestServer(KailleraServerOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>()) {}

KailleraTestServer::~KailleraTestServer() {
    Stop();
}

bool KailleraTestServer::Start() {
    State& s = *state_;
    s.options = options_;
    s.random.seed(options_.seed);
    if (!s.control.Open("127.0.0.1", options_.controlPort)) return false;
    controlPort_ = s.control.localPort();
    if (options_.sessionOnControlPort) {
        s.sessionSocket = &s.control;
        s.sessionPort = controlPort_;
    } else {
        if (!s.session.Open("127.0.0.1", 0)) return false;
        s.sessionPort = s.session.localPort();
    }
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void KailleraTestServer::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    state_->control.Close();
    state_->session.Close();
}

std::vector<std::string> KailleraTestServer::UserNames() const {
    std::lock_guard lock(state_->mu);
    std::vector<std::string> names;
    for (const auto& [id, u] : state_->users) {
        if (u.loggedIn) names.push_back(u.name);
    }
    return names;
}

void KailleraTestServer::Run() {
    State& s = *state_;
    const auto end = Clock::now() + milliseconds(options_.lifetimeMs);
    std::vector<uint8_t> buffer;
    while (!stop_ && Clock::now() < end) {
        // One wait for both sockets, so neither waits on the other.
        pollfd fds[2] = {{s.control.fd(), POLLIN, 0}, {s.session.fd(), POLLIN, 0}};
        poll(fds, s.session.open() ? 2 : 1, 5);
        for (UdpSocket* socket : {&s.control, &s.session}) {
            if (!socket->open()) continue;
            sockaddr_in from{};
            const int got = socket->Receive(buffer, from, 0);
            std::lock_guard lock(s.mu);
            if (got > 0 && !s.Chance(options_.lossPercent)) {
                const std::span<const uint8_t> bytes(buffer.data(), static_cast<size_t>(got));
                const bool hello =
                    bytes.size() >= 5 && (std::memcmp(bytes.data(), "HELLO", 5) == 0 ||
                                          std::memcmp(bytes.data(), "PING", 4) == 0);
                if (socket == &s.control && (hello || !options_.sessionOnControlPort)) {
                    s.OnControlPacket(socket, from, bytes);
                } else {
                    s.OnSessionPacket(socket, from, bytes);
                }
            }
            s.Timers();
        }
    }
}

}  // namespace quil::test
