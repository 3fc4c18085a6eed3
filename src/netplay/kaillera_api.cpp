#include "netplay/kaillera_api.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace quil::netplay {

namespace {

struct ApiState {
    std::mutex mu;
    std::unique_ptr<KailleraClient> client;
    KailleraInfos infos;
    std::function<void()> window;
    std::function<void()> closer;
};

ApiState& State() {
    static ApiState state;
    return state;
}

// A copy of one callback of the information record, taken under the lock.
template <typename F>
F Callback(F KailleraInfos::*member) {
    ApiState& s = State();
    std::lock_guard lock(s.mu);
    return s.infos.*member;
}

}  // namespace

std::vector<std::string> UnpackGameList(const std::vector<uint8_t>& packed) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        if (packed[i] != 0) continue;
        if (i == start) break;  // the empty name ends the list
        names.emplace_back(reinterpret_cast<const char*>(packed.data() + start), i - start);
        start = i + 1;
    }
    return names;
}

void kailleraGetVersion(char* version, size_t size) {
    if (!version || size == 0) return;
    std::strncpy(version, kClientVersion, size - 1);
    version[size - 1] = '\0';
}

void kailleraInit() {
    ApiState& s = State();
    std::lock_guard lock(s.mu);
    if (s.client) return;
    // The callbacks read the latest information record, so kailleraSetInfos may come later.
    ClientCallbacks callbacks;
    callbacks.gameStart = [](const std::string& game, int player, int players) {
        auto cb = Callback(&KailleraInfos::gameCallback);
        return cb ? cb(game, player, players) : 1;
    };
    callbacks.chat = [](const std::string& nick, const std::string& text) {
        if (auto cb = Callback(&KailleraInfos::chatReceivedCallback)) cb(nick, text);
    };
    callbacks.playerDropped = [](const std::string& nick, int player) {
        if (auto cb = Callback(&KailleraInfos::clientDroppedCallback)) cb(nick, player);
    };
    s.client = std::make_unique<KailleraClient>(std::move(callbacks));
}

void kailleraSetInfos(const KailleraInfos& infos) {
    ApiState& s = State();
    std::lock_guard lock(s.mu);
    s.infos = infos;
}

KailleraInfos Infos() {
    ApiState& s = State();
    std::lock_guard lock(s.mu);
    return s.infos;
}

KailleraClient* Client() {
    return State().client.get();
}

void SetClientWindow(std::function<void()> showAndWait) {
    ApiState& s = State();
    std::lock_guard lock(s.mu);
    s.window = std::move(showAndWait);
}

void SetClientWindowCloser(std::function<void()> close) {
    ApiState& s = State();
    std::lock_guard lock(s.mu);
    s.closer = std::move(close);
}

void CloseClientWindow() {
    std::function<void()> close;
    {
        ApiState& s = State();
        std::lock_guard lock(s.mu);
        close = s.closer;
    }
    if (close) close();
}

void kailleraSelectServerDialog() {
    std::function<void()> window;
    {
        ApiState& s = State();
        std::lock_guard lock(s.mu);
        window = s.window;
    }
    if (window) window();
}

int kailleraModifyPlayValues(void* values, int size, int capacity) {
    KailleraClient* client = Client();
    if (!client) return -1;
    return client->ModifyPlayValues(static_cast<uint8_t*>(values), size, capacity);
}

void kailleraChatSend(const char* text) {
    if (KailleraClient* client = Client(); client && text) client->SendGameChat(text);
}

void kailleraEndGame() {
    if (KailleraClient* client = Client()) client->EndGame();
}

void kailleraShutdown() {
    ApiState& s = State();
    std::unique_ptr<KailleraClient> client;
    {
        std::lock_guard lock(s.mu);
        client = std::move(s.client);
    }
    if (client) client->Disconnect();
}

}  // namespace quil::netplay
