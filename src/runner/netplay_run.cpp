#include "runner/netplay_run.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

namespace quil::run {

using namespace quil::netplay;

namespace {

constexpr int kLobbyWaitMs = 10000;
// How long the players have to gather and start.
constexpr int kGatherWaitMs = 60000;

void Line(std::FILE* f, const std::string& text) {
    if (f) std::fprintf(f, "%s\n", text.c_str());
}

}  // namespace

NetplayRun::NetplayRun() {
    ClientCallbacks callbacks;
    // The cartridge is loaded before the game starts; the start needs nothing more.
    callbacks.gameStart = [this](const std::string&, int, int) {
        frame_.active = kNetplayGame;
        return 0;
    };
    callbacks.chat = [this](const std::string& nick, const std::string& text) {
        Line(out_, ChatStatusText(nick, text));
    };
    callbacks.playerDropped = [this](const std::string& nick, int) { PlayerDropped(frame_, nick); };
    client_ = std::make_unique<KailleraClient>(std::move(callbacks));
    frame_.exchange = [this](void* values, int size, int capacity) {
        return client_->ModifyPlayValues(static_cast<uint8_t*>(values), size, capacity);
    };
    frame_.stillPlaying = [this] { return client_->state() == ClientState::kPlaying; };
    frame_.status = [this](const char* text) {
        // A desynchronised pair says so on every frame; the run reports it once.
        if (std::string(text) == kSyncErrorText) {
            if (syncErrorShown_) return;
            syncErrorShown_ = true;
        }
        Line(err_, text);
    };
    frame_.message = [this](const std::string& text) { Line(out_, text); };
}

NetplayRun::~NetplayRun() {
    End();
}

bool NetplayRun::Begin(const RunOptions& o, std::FILE* out, std::FILE* err) {
    out_ = out;
    err_ = err;
    ClientOptions options;
    options.nick = o.netplayName.empty() ? "Quil" : o.netplayName;
    auto fail = [&](const std::string& why) {
        for (const ClientEvent& e : client_->TakeEvents()) {
            if (e.kind == ClientEvent::kError) Line(err, "netplay: " + e.text);
        }
        Line(err, "netplay: " + why);
        client_->Disconnect();
        return false;
    };
    auto state = [](ClientState s) { return [s](const LobbyView& v) { return v.state == s; }; };
    if (!client_->Connect(o.netplayServer, options)) return fail("cannot reach " + o.netplayServer);
    if (!client_->WaitFor(state(ClientState::kLobby), kLobbyWaitMs)) {
        return fail("no login at " + o.netplayServer);
    }
    if (!o.netplayCreate.empty()) {
        client_->CreateGame(o.netplayCreate);
        if (!client_->WaitFor(state(ClientState::kInGame), kLobbyWaitMs)) {
            return fail("the game was not created");
        }
        const size_t players = o.netplayPlayers;
        if (!client_->WaitFor([&](const LobbyView& v) { return v.players.size() >= players; },
                              kGatherWaitMs)) {
            return fail("the other players did not come");
        }
        client_->StartGame();
    } else {
        const std::string game = std::filesystem::path(o.file).filename().string();
        uint32_t id = 0;
        if (!client_->WaitFor(
                [&](const LobbyView& v) {
                    for (const GameEntry& g : v.games) {
                        if (g.game == game && g.status == kGameWaiting) {
                            id = g.id;
                            return true;
                        }
                    }
                    return false;
                },
                kGatherWaitMs)) {
            return fail("no open game of " + game);
        }
        client_->JoinGame(id);
    }
    if (!client_->WaitFor(state(ClientState::kPlaying), kGatherWaitMs)) {
        return fail("the game did not start");
    }
    return true;
}

void NetplayRun::FrameEnd(Console& c, uint8_t buttons) {
    if (frame_.active == kNetplayGame) {
        ExchangeFrame(c, frame_, buttons);
    } else {
        c.ports.padState = {buttons, 0};
    }
}

void NetplayRun::End() {
    if (!client_) return;
    if (frame_.active == kNetplayGame) {
        // The others may still be up to the frame delay behind: our values for their last
        // frames have gone out, but a drop seen before those frames would turn them to local
        // input. So the exchange goes on for the delay before we leave.
        const LobbyView v = client_->View();
        const int extra = std::max(v.frameDelay, 1) * static_cast<int>(kBad);
        std::array<uint8_t, kValueRecordSize * kMaxPlayers> values{};
        for (int i = 0; i < extra && client_->state() == ClientState::kPlaying; ++i) {
            if (client_->ModifyPlayValues(values.data(), kValueRecordSize,
                                          static_cast<int>(values.size())) < 0) {
                break;
            }
        }
    }
    if (frame_.active != kNetplayNone) client_->EndGame();
    frame_.active = kNetplayNone;
    client_->Disconnect();
}

}  // namespace quil::run
