// Netplay in the desktop program: Options > Kaillera... (the ROM folder dialog, then the client
// window on its own client thread), the client's callbacks (a game start opens the game, chat
// and dropped players show as status texts) and the end of it all at program exit.
#pragma once

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/app/main_window.h"
#include "desktop/netplay/client_window.h"
#include "shell/game_session.h"

namespace quil {

class NetplayController {
public:
    // Registers the Kaillera command on the window and the client window with the client.
    NetplayController(MainWindow& window, GameSession& session);
    ~NetplayController();
    NetplayController(const NetplayController&) = delete;
    NetplayController& operator=(const NetplayController&) = delete;

    // Options > Kaillera...: the dialog; Start goes on to StartNetplay.
    void Command();
    // Hands the game list and callbacks to the client and starts the client thread, which shows
    // the client window until the user closes it; the menu item stays gray meanwhile.
    void StartNetplay(const std::vector<uint8_t>& gameList);
    // At exit: closes the client window and waits for the client thread (at most 30 s).
    void Shutdown();

    ClientWindow* clientWindow() const { return clientWindow_; }
    bool clientRunning() const { return clientRunning_.load(); }

private:
    int OnGameStart(const std::string& game);
    void OnChat(const std::string& nick, const std::string& text);
    void OnPlayerDropped(const std::string& nick);
    void ShowClientWindowAndWait();
    void FollowNetplayState();

    MainWindow& window_;
    GameSession& session_;
    QPointer<ClientWindow> clientWindow_;
    std::thread clientThread_;
    std::atomic<bool> clientRunning_{false};
    std::atomic<bool> shutDown_{false};
};

}  // namespace quil
