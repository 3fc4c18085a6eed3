// A small Kaillera server for tests: loopback only (127.0.0.1, an ephemeral port), one thread,
// ending by itself after a bounded time. It speaks the server side of the 0.83 protocol: the
// HELLO handshake and PING, login with its acknowledgements, the lobby lists, chat, creating,
// joining, starting, dropping and leaving games, and the relay of every player's game data
// with the game data cache. A switch makes it lose or reorder a share of the packets in both
// directions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quil::test {

struct KailleraServerOptions {
    // Some servers keep the session on the control port, others announce another one.
    bool sessionOnControlPort = false;
    int lossPercent = 0;     // packets lost, each way
    int reorderPercent = 0;  // packets held back and sent after a later one
    uint32_t seed = 1;
    size_t maxUsers = 16;       // beyond it HELLO is answered "TOO"
    bool versionError = false;  // answer HELLO with "VER"
    int lifetimeMs = 120000;
    std::string motd = "Welcome to the Quil test server";
    uint16_t controlPort = 0;  // 0: ephemeral
};

class KailleraTestServer {
public:
    explicit KailleraTestServer(KailleraServerOptions options = {});
    ~KailleraTestServer();
    KailleraTestServer(const KailleraTestServer&) = delete;
    KailleraTestServer& operator=(const KailleraTestServer&) = delete;

    // Binds and starts the thread; false when the sockets cannot be opened.
    bool Start();
    // Stops at once, without telling the clients (a server that vanishes).
    void Stop();
    uint16_t port() const { return controlPort_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(controlPort_); }
    // Names of the users logged in now.
    std::vector<std::string> UserNames() const;

    struct State;

private:
    void Run();

    KailleraServerOptions options_;
    uint16_t controlPort_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::unique_ptr<State> state_;
};

}  // namespace quil::test
