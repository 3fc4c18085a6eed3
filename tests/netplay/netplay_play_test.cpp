// Netplay through a loopback Kaillera server: two clients in this process meet in the lobby,
// start a game and each runs its own console on the exchanged controller values. The consoles
// must show the same picture on every frame, also when the link loses and reorders packets; a
// dropped player, a desynchronised machine, a vanished server and a hostile server are each
// handled the way a player would expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/frame_loop.h"
#include "netplay/kaillera_client.h"
#include "netplay/play_values.h"
#include "netplay/udp_socket.h"
#include "runner/frame_report.h"
#include "support/kaillera_test_server.h"
#include "support/test_consoles.h"

namespace quil::netplay {
namespace {

constexpr char kGame[] = "netplay_pads.nes";
constexpr int kWaitMs = 10000;

struct Player {
    explicit Player(std::string name, uint8_t connection = kLan) : nick(std::move(name)) {
        options.nick = nick;
        options.connection = connection;
        options.serverTimeoutMs = 3000;
        ClientCallbacks callbacks;
        callbacks.gameStart = [this](const std::string& game, int player, int players) {
            std::lock_guard lock(mu);
            startedGame = game;
            number = player;
            count = players;
            frame.active = kNetplayGame;
            return 0;
        };
        callbacks.playerDropped = [this](const std::string& who, int player) {
            {
                std::lock_guard lock(mu);
                drops.emplace_back(who, player);
            }
            PlayerDropped(frame, who);
        };
        client = std::make_unique<KailleraClient>(std::move(callbacks));
        frame.exchange = [this](void* values, int size, int capacity) {
            return client->ModifyPlayValues(static_cast<uint8_t*>(values), size, capacity);
        };
        frame.stillPlaying = [this] { return client->state() == ClientState::kPlaying; };
        frame.status = [this](const char* text) {
            std::lock_guard lock(mu);
            statuses.emplace_back(text);
        };
        frame.message = [this](const std::string& text) {
            std::lock_guard lock(mu);
            messages.push_back(text);
        };
        console = test::LoadCartridgeConsole(test::TestRomPath(kGame));
        PrepareFrameLoop(*console, loop);
    }

    bool WaitState(ClientState s) {
        return client->WaitFor([s](const LobbyView& v) { return v.state == s; }, kWaitMs);
    }

    // Runs frames from `first` to `last` with the given local buttons; `poke` may change the
    // console before a frame.
    void Play(int first, int last, uint8_t (*buttons)(int), void (*poke)(Console&, int) = nullptr) {
        Console& c = *console;
        for (int f = first; f < last; ++f) {
            if (poke) poke(c, f);
            RunFrame(c, loop);
            const size_t syncErrorsBefore = SyncErrors();
            if (frame.active == kNetplayGame) {
                ExchangeFrame(c, frame, buttons(f));
            } else {
                c.ports.padState = {buttons(f), 0};
            }
            hashes.push_back(run::FrameHash(c));
            if (SyncErrors() > syncErrorsBefore) syncFrames.push_back(f);
        }
    }

    size_t SyncErrors() {
        std::lock_guard lock(mu);
        return static_cast<size_t>(
            std::count(statuses.begin(), statuses.end(), std::string(kSyncErrorText)));
    }

    std::string nick;
    ClientOptions options;
    std::unique_ptr<KailleraClient> client;
    std::unique_ptr<Console> console;
    FrameLoop loop;
    NetplayFrame frame;
    std::mutex mu;
    std::string startedGame;
    int number = 0;
    int count = 0;
    std::vector<std::pair<std::string, int>> drops;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<uint64_t> hashes;
    std::vector<int> syncFrames;
};

uint8_t ButtonsA(int f) {
    return static_cast<uint8_t>((f / 7) * 37 + (f % 3));
}
uint8_t ButtonsB(int f) {
    return static_cast<uint8_t>(0xC3 ^ ((f / 5) * 11));
}

// Both players log in; `a` creates the game, `b` joins it from the lobby list, `a` starts it.
void Meet(const test::KailleraTestServer& server, Player& a, Player& b) {
    ASSERT_TRUE(a.client->Connect(server.address(), a.options));
    ASSERT_TRUE(b.client->Connect(server.address(), b.options));
    ASSERT_TRUE(a.WaitState(ClientState::kLobby));
    ASSERT_TRUE(b.WaitState(ClientState::kLobby));
    a.client->CreateGame(kGame);
    ASSERT_TRUE(a.WaitState(ClientState::kInGame));
    uint32_t id = 0;
    ASSERT_TRUE(b.client->WaitFor(
        [&](const LobbyView& v) {
            for (const GameEntry& g : v.games) {
                if (g.game == kGame && g.owner == a.nick) id = g.id;
            }
            return id != 0;
        },
        kWaitMs));
    b.client->JoinGame(id);
    ASSERT_TRUE(b.WaitState(ClientState::kInGame));
    ASSERT_TRUE(
        a.client->WaitFor([](const LobbyView& v) { return v.players.size() == 2; }, kWaitMs));
    a.client->StartGame();
    ASSERT_TRUE(a.WaitState(ClientState::kPlaying));
    ASSERT_TRUE(b.WaitState(ClientState::kPlaying));
}

void PlayBoth(Player& a, Player& b, int first, int last) {
    std::thread ta([&] { a.Play(first, last, ButtonsA); });
    b.Play(first, last, ButtonsB);
    ta.join();
}

TEST(NetplayPlayTest, TwoPlayersSeeTheSameGameFrameForFrame) {
    struct Case {
        const char* name;
        int loss;
        int reorder;
        uint8_t connection;
        bool sessionOnControlPort;
    };
    const Case cases[] = {
        {"clean link, LAN, session on another port", 0, 0, kLan, false},
        {"10% loss and reordering, session on the control port", 10, 10, kLan, true},
        {"10% loss, Good connection (three frames a packet)", 10, 0, kGood, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::KailleraServerOptions options;
        options.lossPercent = c.loss;
        options.reorderPercent = c.reorder;
        options.sessionOnControlPort = c.sessionOnControlPort;
        test::KailleraTestServer server(options);
        ASSERT_TRUE(server.Start());
        Player a("alice", c.connection), b("bob", c.connection);
        Meet(server, a, b);
        EXPECT_EQ(a.startedGame, kGame);
        EXPECT_EQ(a.number, 1);
        EXPECT_EQ(b.number, 2);
        EXPECT_EQ(b.count, 2);

        PlayBoth(a, b, 0, 600);
        ASSERT_EQ(a.hashes.size(), 600u);
        EXPECT_EQ(a.hashes, b.hashes);
        EXPECT_TRUE(a.syncFrames.empty());
        EXPECT_TRUE(b.syncFrames.empty());
        // Both players' buttons reached both machines: the pads of the last frame are there.
        EXPECT_EQ(a.console->ports.padState, b.console->ports.padState);
        EXPECT_NE(a.console->ports.padState[1], 0);
        EXPECT_NE(a.hashes[100], a.hashes[599]);
        a.client->Disconnect();
        b.client->Disconnect();
    }
}

TEST(NetplayPlayTest, ADroppedPlayerLeavesTheOtherPlayingAlone) {
    test::KailleraTestServer server;
    ASSERT_TRUE(server.Start());
    Player a("alice"), b("bob");
    Meet(server, a, b);
    PlayBoth(a, b, 0, 120);
    EXPECT_EQ(a.hashes, b.hashes);

    b.client->EndGame();
    a.Play(120, 300, ButtonsA);
    ASSERT_EQ(a.hashes.size(), 300u);
    std::lock_guard lock(a.mu);
    ASSERT_EQ(a.drops.size(), 1u);
    EXPECT_EQ(a.drops[0], std::make_pair(std::string("bob"), 2));
    EXPECT_EQ(a.frame.active, kNetplayDropped);
    EXPECT_EQ(a.messages, std::vector<std::string>{"bob disconnected"});
    // Local play from then on: controller 1 is alice's own button byte.
    EXPECT_EQ(a.console->ports.padState[0], ButtonsA(299));
}

TEST(NetplayPlayTest, ADesynchronisedMachineShowsTheSyncMessageAndGoesOn) {
    test::KailleraTestServer server;
    ASSERT_TRUE(server.Start());
    Player a("alice"), b("bob");
    Meet(server, a, b);
    // At frame 100 bob's machine gets a different running mix in RAM.
    std::thread ta([&] { a.Play(0, 300, ButtonsA); });
    b.Play(0, 300, ButtonsB, [](Console& c, int f) {
        if (f == 100) c.ram[2] ^= 0x55;
    });
    ta.join();
    ASSERT_EQ(a.hashes.size(), 300u);
    ASSERT_EQ(b.hashes.size(), 300u);
    EXPECT_EQ(std::vector(a.hashes.begin(), a.hashes.begin() + 100),
              std::vector(b.hashes.begin(), b.hashes.begin() + 100));
    EXPECT_NE(a.hashes[299], b.hashes[299]);
    ASSERT_FALSE(a.syncFrames.empty());
    EXPECT_GE(a.syncFrames.front(), 100);
    EXPECT_EQ(a.syncFrames, b.syncFrames);
    EXPECT_EQ(a.frame.active, kNetplayGame);
}

TEST(NetplayPlayTest, AVanishedServerEndsTheGameWithItsMessage) {
    test::KailleraTestServer server;
    ASSERT_TRUE(server.Start());
    Player a("alice"), b("bob");
    Meet(server, a, b);
    PlayBoth(a, b, 0, 60);
    server.Stop();
    a.Play(60, 120, ButtonsA);
    ASSERT_EQ(a.hashes.size(), 120u);
    EXPECT_EQ(a.frame.active, kNetplayDropped);
    {
        std::lock_guard lock(a.mu);
        EXPECT_NE(std::find(a.statuses.begin(), a.statuses.end(), kDisconnectedText),
                  a.statuses.end());
    }
    EXPECT_EQ(a.client->state(), ClientState::kDisconnected);
    bool shown = false;
    for (const ClientEvent& e : a.client->TakeEvents()) shown |= e.text == kDisconnectedText;
    EXPECT_TRUE(shown);
}

TEST(NetplayPlayTest, ServerAnswersToTheHandshakeAreShown) {
    struct Case {
        const char* name;
        test::KailleraServerOptions options;
        const char* expected;
    };
    test::KailleraServerOptions full;
    full.maxUsers = 0;
    test::KailleraServerOptions version;
    version.versionError = true;
    const Case cases[] = {
        {"full", full, "The server is full: too many users"},
        {"other version", version,
         "Protocol error: the server does not speak this client's version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::KailleraTestServer server(c.options);
        ASSERT_TRUE(server.Start());
        Player a("alice");
        ASSERT_TRUE(a.client->Connect(server.address(), a.options));
        ASSERT_TRUE(a.WaitState(ClientState::kDisconnected));
        const auto events = a.client->TakeEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().text, c.expected);
    }
    // PING is answered with PONG on the control port.
    test::KailleraTestServer server;
    ASSERT_TRUE(server.Start());
    EXPECT_GE(KailleraClient::PingServer(server.address(), 2000), 0);
}

TEST(NetplayPlayTest, HostileServerPacketsAreRefusedSafely) {
    // A fake server: answers the handshake, then sends the fuzz corpus and packets built to
    // overrun lists, the cache and the texts, and at last a sane lobby.
    UdpSocket fake;
    ASSERT_TRUE(fake.Open("127.0.0.1", 0));
    Player a("alice");
    // The corpus may leave the login unconfirmed until the sane lobby at the end.
    a.options.connectTimeoutMs = 60000;
    ASSERT_TRUE(a.client->Connect("127.0.0.1:" + std::to_string(fake.localPort()), a.options));
    std::vector<uint8_t> buffer;
    sockaddr_in from{};
    int got = 0;
    for (int i = 0; i < 100 && got <= 0; ++i) got = fake.Receive(buffer, from, 50);
    ASSERT_GT(got, 0);
    const std::string hello = "HELLOD00D" + std::to_string(fake.localPort());
    fake.SendTo(from, std::vector<uint8_t>(hello.begin(), hello.end() + 1));
    got = 0;
    for (int i = 0; i < 100 && got <= 0; ++i) got = fake.Receive(buffer, from, 50);
    ASSERT_GT(got, 0);  // the login

    std::vector<std::vector<uint8_t>> packets;
    const std::filesystem::path seeds =
        std::filesystem::path(QUIL_SOURCE_DIR) / "tests/fuzz/seeds/kaillera_packet";
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        packets.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // After every number of the corpus in the wrapping order, whichever packet came last.
    uint16_t number = 100;
    auto send = [&](const Message& m) {
        std::vector<uint8_t> packet(1, 1);
        AppendMessage(packet, number++, m.type, EncodeBody(Direction::kFromServer, m));
        packets.push_back(packet);
    };
    for (int i = 0; i < 5000; ++i) {
        Message joined;
        joined.type = kUserJoined;
        joined.user = "user" + std::to_string(i);
        joined.userId = static_cast<uint16_t>(i + 10);
        send(joined);
    }
    Message chat;
    chat.type = kGlobalChat;
    chat.user = std::string(3000, 'n');
    chat.text = std::string(60000, 't');
    for (int i = 0; i < 20; ++i) send(chat);
    Message start;
    start.type = kStartGame;
    start.frameDelay = 0xFFFF;
    start.player = 255;
    start.players = 255;
    send(start);
    Message me;
    me.type = kUserJoined;
    me.user = "alice";
    me.userId = 1;
    Message last;
    last.type = kCreateGame;
    last.user = "carol";
    last.text = "last";
    last.gameId = 99;
    for (int i = 0; i < 3; ++i) {
        send(me);
        send(last);
    }
    // Paced, so that the socket's buffer does not throw most of them away.
    for (size_t i = 0; i < packets.size(); ++i) {
        fake.SendTo(from, packets[i]);
        const bool big = packets[i].size() > 1000;
        const bool last = i + 6 >= packets.size();
        if (big || last || i % 40 == 39) {
            std::this_thread::sleep_for(std::chrono::milliseconds(big || last ? 30 : 1));
        }
    }

    // The last packets have been taken once the last game shows.
    EXPECT_TRUE(a.client->WaitFor(
        [](const LobbyView& v) {
            return std::any_of(v.games.begin(), v.games.end(),
                               [](const GameEntry& g) { return g.game == "last"; });
        },
        3 * kWaitMs));
    const LobbyView view = a.client->View();
    EXPECT_LE(view.users.size(), kMaxLobbyUsers);
    EXPECT_EQ(view.state, ClientState::kLobby);
    const auto events = a.client->TakeEvents();
    EXPECT_LE(events.size(), kMaxEvents);
    for (const ClientEvent& e : events) {
        EXPECT_LE(e.text.size(), 1024u);
        EXPECT_LE(e.who.size(), 1024u);
    }
    // A game start for a game we are not in starts nothing.
    uint8_t values[kValueRecordSize * kMaxPlayers] = {};
    EXPECT_EQ(a.client->ModifyPlayValues(values, 4, sizeof values), -1);
    a.client->Disconnect();
}

TEST(NetplayPlayTest, ValueRecordsCarryTheCheckWordAndSetThePads) {
    auto flat = test::MakeFlatConsole();
    Console& c = *flat;
    c.cpu.cycles = (0x1234 << 16) | 0x8000;
    c.cpu.PC = 0x00C0FF;
    const auto record = LocalValueRecord(c, 0x81);
    const uint16_t check = 0x1234 ^ 0xC0FF;
    EXPECT_EQ(record, (std::array<uint8_t, 4>{0x81, static_cast<uint8_t>(check),
                                              static_cast<uint8_t>(check >> 8), 0}));
    struct Case {
        std::vector<uint8_t> values;
        int result;
        std::array<uint8_t, 2> pads;
        bool syncError;
    };
    const Case cases[] = {
        {{0x11, 1, 2, 0, 0x22, 1, 2, 0}, 8, {0x11, 0x22}, false},
        {{0x11, 1, 2, 0, 0x22, 1, 3, 0}, 8, {0x11, 0x22}, true},
        {{0x11, 1, 2, 0, 0x22, 1, 2, 0, 0x33, 9, 9, 0}, 12, {0x11, 0x22}, false},
        {{0x11, 1, 2, 0, 0x22, 1, 2, 0}, -1, {0, 0}, false},
    };
    for (const Case& k : cases) {
        c.ports.padState = {0xFF, 0xFF};
        EXPECT_EQ(ApplyPlayValues(c, k.values.data(), k.result), k.syncError);
        EXPECT_EQ(c.ports.padState, k.pads);
    }
}

}  // namespace
}  // namespace quil::netplay
