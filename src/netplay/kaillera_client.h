// A Kaillera 0.83 client: connects to a server, keeps the lobby (users, games, chat), creates,
// joins and starts games, and exchanges every frame's controller values with the other players.
//
// A network thread owns the socket's receiving side and the timers; commands from the window
// and the per-frame exchange of the emulation thread send directly. Everything the client keeps
// for the server is bounded: the lobby lists, the event queue and the game data waiting to be
// played have fixed limits, and anything beyond them is dropped.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netplay/kaillera_messages.h"
#include "netplay/message_link.h"
#include "netplay/udp_socket.h"

namespace quil::netplay {

inline constexpr uint16_t kDefaultServerPort = 27888;
inline constexpr size_t kMaxLobbyUsers = 4096;
inline constexpr size_t kMaxLobbyGames = 4096;
inline constexpr size_t kMaxEvents = 512;
inline constexpr size_t kMaxPendingGameBytes = 65536;
inline constexpr int kMaxValueSize = 64;

struct ClientOptions {
    std::string nick;
    std::string emulator = "Quil 1.2";
    uint8_t connection = kLan;
    int connectTimeoutMs = 5000;
    // During a game: no word from the server for this long ends it ("Disconnected from
    // Kaillera"); also the longest one frame waits for the other players' values.
    int serverTimeoutMs = 15000;
};

struct ClientCallbacks {
    // A game starts: returns 0 when the emulator started it, 1 when not.
    std::function<int(const std::string& game, int player, int players)> gameStart;
    std::function<void(const std::string& nick, const std::string& text)> chat;  // game chat
    std::function<void(const std::string& nick, int player)> playerDropped;
};

enum class ClientState {
    kDisconnected,
    kConnecting,
    kLobby,
    kInGame,    // in a game's room, not playing
    kStarting,  // the server started the game; waiting for every player to be ready
    kPlaying,
};

struct ClientEvent {
    enum Kind { kServerChat, kGameChat, kInfo, kUserJoined, kUserLeft, kError, kNotice };
    Kind kind = kNotice;
    std::string who;
    std::string text;
};

// What the window shows; a copy taken under the client's lock.
struct LobbyView {
    ClientState state = ClientState::kDisconnected;
    std::string server;
    uint16_t myId = 0;
    std::vector<UserEntry> users;
    std::vector<GameEntry> games;
    std::vector<UserEntry> players;  // of the game we are in
    uint32_t gameId = 0;
    std::string gameName;
    bool owner = false;
    int player = 0;  // our player number once a game started
    int playerCount = 0;
    int frameDelay = 0;
    uint64_t revision = 0;  // changes whenever anything above changes
};

class KailleraClient {
public:
    explicit KailleraClient(ClientCallbacks callbacks);
    ~KailleraClient();
    KailleraClient(const KailleraClient&) = delete;
    KailleraClient& operator=(const KailleraClient&) = delete;

    // Starts connecting to "host[:port]" in the background; false (with an error event) when
    // the address is not usable. A running connection is ended first.
    bool Connect(const std::string& server, const ClientOptions& options);
    // Leaves the server (with a quit message) and stops the network thread.
    void Disconnect(const std::string& quitMessage = "");

    void SendChat(const std::string& text);
    void SendGameChat(const std::string& text);
    void CreateGame(const std::string& game);
    void JoinGame(uint32_t gameId);
    void LeaveGame();
    void StartGame();
    void DropGame();
    void Kick(uint16_t userId);

    // The per-frame exchange: sends `size` bytes of local values and replaces the buffer with
    // every player's values for this frame, player 1 first. Returns the bytes written
    // (size x players), or -1 when no values are available (no game, a broken link, or a
    // buffer of less than `capacity` bytes for all players).
    int ModifyPlayValues(uint8_t* values, int size, int capacity);
    // Ends our part in the running game (the server is told we dropped).
    void EndGame();

    ClientState state() const;
    LobbyView View() const;
    uint64_t revision() const { return revision_.load(); }
    std::vector<ClientEvent> TakeEvents();
    // Waits until `ready` holds for the view or the time is up; for tools and tests.
    bool WaitFor(const std::function<bool(const LobbyView&)>& ready, int timeoutMs) const;

    // Asks a server's control port for "PONG"; the round trip in ms, or -1.
    static int PingServer(const std::string& server, int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    bool Handshake();
    void Handle(const Message& m);
    void HandleGame(const Message& m, std::unique_lock<std::mutex>& lock);
    void Send(const Message& m);
    void SendLocked(const Message& m);
    void SendGameData();
    void Event(ClientEvent::Kind kind, std::string who, std::string text);
    void Changed();
    void EndConnection(const std::string& error);
    GameEntry* FindGame(uint32_t id);
    void LeaveRoom();

    ClientCallbacks callbacks_;
    ClientOptions options_;
    std::string server_;
    sockaddr_in control_{};
    sockaddr_in session_{};

    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    std::atomic<uint64_t> revision_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;

    // Guarded by sendMu_ (taken after mu_ when both are held).
    std::mutex sendMu_;
    UdpSocket socket_;
    OutgoingLink out_;
    Clock::time_point lastNewSend_{};
    Clock::time_point lastSend_{};

    // Guarded by mu_.
    LobbyView view_;
    std::deque<ClientEvent> events_;
    std::vector<UserEntry> pendingPlayers_;
    bool haveMyId_ = false;
    GameDataCache inCache_;
    GameDataCache outCache_;
    std::deque<uint8_t> incoming_;  // every player's values, frame after frame
    std::vector<uint8_t> batch_;    // local values not yet sent
    int valueSize_ = 0;
    uint64_t framesPlayed_ = 0;
    uint64_t lagFrames_ = 0;
    Clock::time_point lastReceive_{};
};

}  // namespace quil::netplay
