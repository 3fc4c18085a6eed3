#include "netplay/kaillera_client.h"

#include <algorithm>
#include <cstring>

namespace quil::netplay {

namespace {

using std::chrono::milliseconds;

// The last packet goes out again every kResendMs for kResendWindowMs after a new message, so a
// lost packet costs a fraction of a second instead of the game.
constexpr int kResendMs = 100;
constexpr int kResendWindowMs = 1000;
constexpr int kKeepAliveMs = 20000;
constexpr int kHelloRetryMs = 1000;
constexpr size_t kMaxText = 1024;

std::string Clip(std::string s) {
    if (s.size() > kMaxText) s.resize(kMaxText);
    return s;
}

}  // namespace

KailleraClient::KailleraClient(ClientCallbacks callbacks) : callbacks_(std::move(callbacks)) {}

KailleraClient::~KailleraClient() {
    Disconnect();
}

bool KailleraClient::Connect(const std::string& server, const ClientOptions& options) {
    Disconnect();
    std::string host;
    uint16_t port = 0;
    sockaddr_in address{};
    if (!SplitHostPort(server, kDefaultServerPort, host, port) ||
        !ResolveHost(host, port, address)) {
        std::lock_guard lock(mu_);
        Event(ClientEvent::kError, "", "Unable to resolve the server address: " + Clip(server));
        return false;
    }
    {
        std::lock_guard lock(mu_);
        options_ = options;
        if (options_.nick.empty()) options_.nick = "Player";
        if (options_.connection < kLan || options_.connection > kBad) options_.connection = kLan;
        server_ = server;
        control_ = address;
        view_ = LobbyView{};
        haveMyId_ = false;
        view_.state = ClientState::kConnecting;
        view_.server = server;
        pendingPlayers_.clear();
        Changed();
    }
    bool opened = false;
    {
        std::lock_guard lock(sendMu_);
        out_ = OutgoingLink{};
        opened = socket_.Open();
    }
    if (!opened) {
        std::lock_guard lock(mu_);
        view_.state = ClientState::kDisconnected;
        Event(ClientEvent::kError, "", "Unable to open a network socket");
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void KailleraClient::Disconnect(const std::string& quitMessage) {
    if (!thread_.joinable()) return;
    const ClientState s = state();
    if (s != ClientState::kDisconnected && s != ClientState::kConnecting) {
        Message quit;
        quit.type = kUserQuit;
        quit.text = quitMessage;
        Send(quit);
    }
    stop_ = true;
    changed_.notify_all();
    thread_.join();
    {
        std::lock_guard sendLock(sendMu_);
        socket_.Close();
    }
    std::lock_guard lock(mu_);
    if (view_.state != ClientState::kDisconnected) {
        view_.state = ClientState::kDisconnected;
        view_.users.clear();
        view_.games.clear();
        view_.players.clear();
        Changed();
    }
}

ClientState KailleraClient::state() const {
    std::lock_guard lock(mu_);
    return view_.state;
}

LobbyView KailleraClient::View() const {
    std::lock_guard lock(mu_);
    return view_;
}

std::vector<ClientEvent> KailleraClient::TakeEvents() {
    std::lock_guard lock(mu_);
    std::vector<ClientEvent> taken(events_.begin(), events_.end());
    events_.clear();
    return taken;
}

bool KailleraClient::WaitFor(const std::function<bool(const LobbyView&)>& ready,
                             int timeoutMs) const {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, milliseconds(timeoutMs), [&] { return ready(view_); });
}

void KailleraClient::Event(ClientEvent::Kind kind, std::string who, std::string text) {
    if (events_.size() >= kMaxEvents) events_.pop_front();
    events_.push_back({kind, Clip(std::move(who)), Clip(std::move(text))});
    Changed();
}

void KailleraClient::Changed() {
    view_.revision = ++revision_;
    changed_.notify_all();
}

void KailleraClient::Send(const Message& m) {
    std::lock_guard lock(sendMu_);
    SendLocked(m);
}

void KailleraClient::SendLocked(const Message& m) {
    const std::vector<uint8_t>& packet = out_.Add(m.type, EncodeBody(Direction::kFromClient, m));
    socket_.Send(packet);
    lastNewSend_ = lastSend_ = Clock::now();
}

void KailleraClient::SendChat(const std::string& text) {
    Message m;
    m.type = kGlobalChat;
    m.text = Clip(text);
    if (state() != ClientState::kDisconnected) Send(m);
}

void KailleraClient::SendGameChat(const std::string& text) {
    Message m;
    m.type = kGameChat;
    m.text = Clip(text);
    const ClientState s = state();
    if (s == ClientState::kInGame || s == ClientState::kStarting || s == ClientState::kPlaying) {
        Send(m);
    }
}

void KailleraClient::CreateGame(const std::string& game) {
    if (state() != ClientState::kLobby) return;
    {
        std::lock_guard lock(mu_);
        view_.gameName = Clip(game);
    }
    Message m;
    m.type = kCreateGame;
    m.text = Clip(game);
    Send(m);
}

void KailleraClient::JoinGame(uint32_t gameId) {
    uint8_t connection = 0;
    {
        std::lock_guard lock(mu_);
        if (view_.state != ClientState::kLobby) return;
        if (GameEntry* g = FindGame(gameId)) view_.gameName = g->game;
        connection = options_.connection;
    }
    Message m;
    m.type = kJoinGame;
    m.gameId = gameId;
    m.connection = connection;
    Send(m);
}

void KailleraClient::LeaveGame() {
    const ClientState s = state();
    if (s != ClientState::kInGame && s != ClientState::kStarting && s != ClientState::kPlaying) {
        return;
    }
    if (s != ClientState::kInGame) DropGame();
    Message m;
    m.type = kQuitGame;
    Send(m);
}

void KailleraClient::StartGame() {
    {
        std::lock_guard lock(mu_);
        if (view_.state != ClientState::kInGame) return;
        if (view_.players.size() < 2) {
            Event(ClientEvent::kError, "", "A game needs two players at least");
            return;
        }
    }
    Message m;
    m.type = kStartGame;
    Send(m);
}

void KailleraClient::DropGame() {
    {
        std::lock_guard lock(mu_);
        if (view_.state != ClientState::kStarting && view_.state != ClientState::kPlaying) return;
        view_.state = ClientState::kInGame;
        Changed();
    }
    Message m;
    m.type = kDropGame;
    Send(m);
}

void KailleraClient::EndGame() {
    DropGame();
}

void KailleraClient::Kick(uint16_t userId) {
    Message m;
    m.type = kKickUser;
    m.userId = userId;
    if (state() == ClientState::kInGame) Send(m);
}

void KailleraClient::SendGameData() {
    // Called with mu_ held; a batch already cached goes out as its position.
    Message m;
    const int position = outCache_.Find(batch_);
    if (position >= 0) {
        m.type = kGameCache;
        m.cachePosition = static_cast<uint8_t>(position);
    } else {
        m.type = kGameData;
        m.data = batch_;
        outCache_.Add(batch_);
    }
    batch_.clear();
    Send(m);
}

int KailleraClient::ModifyPlayValues(uint8_t* values, int size, int capacity) {
    if (!values || size <= 0 || size > kMaxValueSize) return -1;
    std::unique_lock lock(mu_);
    const auto timeout = milliseconds(options_.serverTimeoutMs);
    // Values asked for before every player is ready wait for the server's go.
    changed_.wait_for(lock, timeout, [&] { return view_.state != ClientState::kStarting; });
    if (view_.state != ClientState::kPlaying) return -1;
    if (valueSize_ == 0) valueSize_ = size;
    const int total = size * view_.playerCount;
    if (size != valueSize_ || total > capacity || total <= 0) return -1;

    batch_.insert(batch_.end(), values, values + size);
    if (batch_.size() >= static_cast<size_t>(size) * options_.connection) SendGameData();

    if (framesPlayed_++ < lagFrames_) {
        // The first frames of the delay have no values yet: every player reads none.
        std::memset(values, 0, static_cast<size_t>(total));
        return total;
    }
    const bool arrived = changed_.wait_for(lock, timeout, [&] {
        return incoming_.size() >= static_cast<size_t>(total) ||
               view_.state != ClientState::kPlaying || stop_;
    });
    if (!arrived || incoming_.size() < static_cast<size_t>(total)) return -1;
    std::copy_n(incoming_.begin(), total, values);
    incoming_.erase(incoming_.begin(), incoming_.begin() + total);
    return total;
}

int KailleraClient::PingServer(const std::string& server, int timeoutMs) {
    std::string host;
    uint16_t port = 0;
    sockaddr_in address{};
    if (!SplitHostPort(server, kDefaultServerPort, host, port) ||
        !ResolveHost(host, port, address)) {
        return -1;
    }
    UdpSocket socket;
    if (!socket.Open() || !socket.Connect(address)) return -1;
    static constexpr uint8_t kPing[] = {'P', 'I', 'N', 'G', 0};
    const auto start = Clock::now();
    if (!socket.Send(kPing)) return -1;
    std::vector<uint8_t> buffer;
    sockaddr_in from{};
    while (true) {
        const int left =
            timeoutMs - static_cast<int>(
                            std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
        if (left <= 0) return -1;
        const int got = socket.Receive(buffer, from, left);
        if (got < 0) return -1;
        if (got >= 4 && std::memcmp(buffer.data(), "PONG", 4) == 0) {
            return static_cast<int>(
                std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
        }
    }
}

bool KailleraClient::Handshake() {
    static constexpr uint8_t kHelloBytes[] = {'H', 'E', 'L', 'L', 'O', '0', '.', '8', '3', 0};
    std::vector<uint8_t> buffer;
    const auto start = Clock::now();
    auto lastHello = start - milliseconds(kHelloRetryMs);
    int timeoutMs = 0;
    {
        std::lock_guard lock(mu_);
        timeoutMs = options_.connectTimeoutMs;
    }
    while (!stop_) {
        const auto now = Clock::now();
        if (now - start > milliseconds(timeoutMs)) {
            EndConnection("The server did not answer");
            return false;
        }
        if (now - lastHello >= milliseconds(kHelloRetryMs)) {
            std::lock_guard lock(sendMu_);
            socket_.SendTo(control_, kHelloBytes);
            lastHello = now;
        }
        sockaddr_in from{};
        const int got = socket_.Receive(buffer, from, 20);
        if (got <= 0 || !SameEndpoint(from, control_)) continue;
        uint16_t port = 0;
        switch (ParseHelloReply({buffer.data(), static_cast<size_t>(got)}, port)) {
            case HelloReply::kPort: {
                session_ = control_;
                session_.sin_port = htons(port);
                std::lock_guard lock(sendMu_);
                socket_.Connect(session_);
                return true;
            }
            case HelloReply::kTooManyUsers:
                EndConnection("The server is full: too many users");
                return false;
            case HelloReply::kProtocolError:
                EndConnection("Protocol error: the server does not speak this client's version");
                return false;
            case HelloReply::kUnknown:
                break;
        }
    }
    return false;
}

void KailleraClient::EndConnection(const std::string& error) {
    std::lock_guard lock(mu_);
    const bool wasPlaying =
        view_.state == ClientState::kPlaying || view_.state == ClientState::kStarting;
    view_.state = ClientState::kDisconnected;
    view_.users.clear();
    view_.games.clear();
    view_.players.clear();
    if (!error.empty()) Event(ClientEvent::kError, "", error);
    if (wasPlaying) Event(ClientEvent::kError, "", "Disconnected from Kaillera");
    Changed();
}

void KailleraClient::Run() {
    if (!Handshake()) return;
    {
        std::lock_guard lock(mu_);
        lastReceive_ = Clock::now();
        Message login;
        login.type = kUserLogin;
        login.user = options_.nick;
        login.emulator = options_.emulator;
        login.connection = options_.connection;
        Send(login);
    }
    const auto loginStart = Clock::now();
    IncomingLink in;
    std::vector<uint8_t> buffer;
    std::vector<RawMessage> raw, fresh;
    while (!stop_) {
        sockaddr_in from{};
        const int got = socket_.Receive(buffer, from, 5);
        const auto now = Clock::now();
        if (got < 0) {
            EndConnection("Disconnected from Kaillera");
            return;
        }
        if (got > 0 && ParsePacket({buffer.data(), static_cast<size_t>(got)}, raw)) {
            in.Accept(raw, fresh);
            std::unique_lock lock(mu_);
            lastReceive_ = now;
            for (const RawMessage& r : fresh) {
                Message m;
                if (!DecodeMessage(Direction::kFromServer, r, m)) continue;
                if (m.type == kStartGame || m.type == kGameData || m.type == kGameCache ||
                    m.type == kReady || m.type == kDropGame) {
                    HandleGame(m, lock);
                } else {
                    Handle(m);
                }
            }
        }
        std::unique_lock lock(mu_);
        const ClientState s = view_.state;
        if (s == ClientState::kConnecting &&
            now - loginStart > milliseconds(options_.connectTimeoutMs)) {
            lock.unlock();
            EndConnection("The server did not accept the login");
            return;
        }
        if ((s == ClientState::kPlaying || s == ClientState::kStarting) &&
            now - lastReceive_ > milliseconds(options_.serverTimeoutMs)) {
            lock.unlock();
            EndConnection("");
            return;
        }
        if (s == ClientState::kDisconnected) return;
        lock.unlock();
        std::lock_guard sendLock(sendMu_);
        if (now - lastNewSend_ < milliseconds(kResendWindowMs) &&
            now - lastSend_ >= milliseconds(kResendMs)) {
            socket_.Send(out_.lastPacket());
            lastSend_ = now;
        } else if (now - lastNewSend_ >= milliseconds(kKeepAliveMs)) {
            Message keepAlive;
            keepAlive.type = kKeepAlive;
            SendLocked(keepAlive);
        }
    }
}

GameEntry* KailleraClient::FindGame(uint32_t id) {
    for (GameEntry& g : view_.games) {
        if (g.id == id) return &g;
    }
    return nullptr;
}

void KailleraClient::LeaveRoom() {
    view_.gameId = 0;
    view_.owner = false;
    view_.players.clear();
    view_.player = 0;
    view_.playerCount = 0;
    view_.state = ClientState::kLobby;
}

void KailleraClient::Handle(const Message& m) {
    // Called on the network thread with mu_ held.
    switch (m.type) {
        case kServerAck: {
            Message ack;
            ack.type = kClientAck;
            Send(ack);
            break;
        }
        case kServerStatus:
            view_.users.assign(m.users.begin(),
                               m.users.begin() + std::min(m.users.size(), kMaxLobbyUsers));
            view_.games.assign(m.games.begin(),
                               m.games.begin() + std::min(m.games.size(), kMaxLobbyGames));
            if (view_.state == ClientState::kConnecting) view_.state = ClientState::kLobby;
            break;
        case kUserJoined: {
            auto it = std::find_if(view_.users.begin(), view_.users.end(),
                                   [&](const UserEntry& u) { return u.id == m.userId; });
            if (it == view_.users.end() && view_.users.size() < kMaxLobbyUsers) {
                it = view_.users.insert(view_.users.end(), UserEntry{});
            }
            if (it != view_.users.end()) {
                it->name = Clip(m.user);
                it->id = m.userId;
                it->ping = m.ping;
                it->connection = m.connection;
                it->status = kUserIdle;
            }
            // The server announces our own login like anyone's; the first one with our name
            // tells our user id.
            if (!haveMyId_ && m.user == options_.nick) {
                haveMyId_ = true;
                view_.myId = m.userId;
                if (view_.state == ClientState::kConnecting) view_.state = ClientState::kLobby;
            }
            Event(ClientEvent::kUserJoined, m.user, "");
            break;
        }
        case kUserQuit:
            std::erase_if(view_.users, [&](const UserEntry& u) { return u.id == m.userId; });
            Event(ClientEvent::kUserLeft, m.user, m.text);
            break;
        case kGlobalChat:
            Event(ClientEvent::kServerChat, m.user, m.text);
            break;
        case kGameChat:
            Event(ClientEvent::kGameChat, m.user, m.text);
            if (callbacks_.chat) callbacks_.chat(Clip(m.user), Clip(m.text));
            break;
        case kServerInfo:
            Event(ClientEvent::kInfo, m.user, m.text);
            break;
        case kConnectionRejected:
            Event(ClientEvent::kError, m.user, m.text);
            if (view_.state == ClientState::kConnecting) view_.state = ClientState::kDisconnected;
            break;
        case kCreateGame:
            if (!FindGame(m.gameId) && view_.games.size() < kMaxLobbyGames) {
                GameEntry g;
                g.game = Clip(m.text);
                g.id = m.gameId;
                g.emulator = Clip(m.emulator);
                g.owner = Clip(m.user);
                g.players = "1/2";
                g.status = kGameWaiting;
                view_.games.push_back(std::move(g));
            }
            if (m.user == options_.nick && view_.state == ClientState::kLobby) {
                view_.owner = true;
                view_.gameName = Clip(m.text);
            }
            break;
        case kGameStatus:
            if (GameEntry* g = FindGame(m.gameId)) {
                g->status = m.status;
                g->players = std::to_string(m.players) + "/" + std::to_string(m.maxPlayers);
            }
            break;
        case kCloseGame:
            std::erase_if(view_.games, [&](const GameEntry& g) { return g.id == m.gameId; });
            if (view_.gameId == m.gameId && view_.state != ClientState::kLobby) {
                LeaveRoom();
                Event(ClientEvent::kNotice, "", "The game was closed");
            }
            break;
        case kPlayerInfo:
            pendingPlayers_.assign(m.users.begin(),
                                   m.users.begin() + std::min<size_t>(m.users.size(), 255));
            break;
        case kJoinGame:
            if (haveMyId_ && m.userId == view_.myId && view_.state == ClientState::kLobby) {
                view_.state = ClientState::kInGame;
                view_.gameId = m.gameId;
                if (GameEntry* g = FindGame(m.gameId)) {
                    view_.gameName = g->game;
                    view_.owner = g->owner == options_.nick;
                }
                view_.players = pendingPlayers_;
                pendingPlayers_.clear();
                view_.players.push_back({m.user, m.ping, 0, m.userId, m.connection});
            } else if (view_.state != ClientState::kLobby && m.gameId == view_.gameId &&
                       view_.players.size() < 255) {
                view_.players.push_back({Clip(m.user), m.ping, 0, m.userId, m.connection});
                Event(ClientEvent::kNotice, m.user, "joined the game");
            }
            break;
        case kQuitGame:
            if (haveMyId_ && m.userId == view_.myId) {
                if (view_.state != ClientState::kLobby) LeaveRoom();
            } else if (view_.state != ClientState::kLobby) {
                std::erase_if(view_.players, [&](const UserEntry& u) { return u.id == m.userId; });
                Event(ClientEvent::kNotice, m.user, "left the game");
            }
            break;
        default:
            break;
    }
    Changed();
}

void KailleraClient::HandleGame(const Message& m, std::unique_lock<std::mutex>& lock) {
    switch (m.type) {
        case kStartGame: {
            if (view_.state != ClientState::kInGame) break;
            view_.state = ClientState::kStarting;
            view_.player = m.player;
            view_.playerCount = m.players;
            view_.frameDelay = m.frameDelay;
            inCache_.Clear();
            outCache_.Clear();
            incoming_.clear();
            batch_.clear();
            valueSize_ = 0;
            framesPlayed_ = 0;
            // Each player's values come back frameDelay batches of `connection` frames later.
            lagFrames_ =
                static_cast<uint64_t>(std::max<uint16_t>(m.frameDelay, 1)) * options_.connection;
            Changed();
            const std::string game = view_.gameName;
            lock.unlock();
            const int refused =
                callbacks_.gameStart ? callbacks_.gameStart(game, m.player, m.players) : 0;
            lock.lock();
            Message reply;
            reply.type = refused ? kDropGame : kReady;
            if (refused && view_.state == ClientState::kStarting) {
                view_.state = ClientState::kInGame;
            }
            if (!refused || view_.state == ClientState::kInGame) Send(reply);
            break;
        }
        case kReady:
            if (view_.state == ClientState::kStarting) view_.state = ClientState::kPlaying;
            break;
        case kGameData:
        case kGameCache: {
            if (view_.state != ClientState::kPlaying) break;
            const std::vector<uint8_t>* data = &m.data;
            if (m.type == kGameCache) {
                data = inCache_.At(m.cachePosition);
                if (!data) {
                    Event(ClientEvent::kError, "",
                          "The server sent a game cache entry it never "
                          "filled");
                    break;
                }
            } else {
                inCache_.Add(m.data);
            }
            if (incoming_.size() + data->size() > kMaxPendingGameBytes) {
                Event(ClientEvent::kError, "", "Too much game data from the server");
                break;
            }
            incoming_.insert(incoming_.end(), data->begin(), data->end());
            break;
        }
        case kDropGame:
            if (m.user == options_.nick && m.player == view_.player) {
                if (view_.state == ClientState::kPlaying || view_.state == ClientState::kStarting) {
                    view_.state = ClientState::kInGame;
                }
                break;
            }
            Event(ClientEvent::kNotice, m.user, "dropped from the game");
            if (view_.state == ClientState::kPlaying || view_.state == ClientState::kStarting) {
                const std::string user = Clip(m.user);
                lock.unlock();
                if (callbacks_.playerDropped) callbacks_.playerDropped(user, m.player);
                lock.lock();
            }
            break;
        default:
            break;
    }
    Changed();
}

}  // namespace quil::netplay
