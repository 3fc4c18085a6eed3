// The eight entry points through which the rest of the program uses the netplay client, with
// the meanings the emulator has always relied on. They drive one client, created by
// kailleraInit and released by kailleraShutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netplay/kaillera_client.h"

namespace quil::netplay {

inline constexpr char kClientVersion[] = "0.9";
inline constexpr char kClientWindowTitle[] = "Kaillera Client v0.9";
// The most players a game may have; a value buffer for all of them holds this many records.
inline constexpr int kMaxPlayers = 16;

struct KailleraInfos {
    std::string appName;             // "Quil 1.2"
    std::vector<std::string> games;  // the game list, in its order
    // Returns 0 when the game was started, 1 when not.
    std::function<int(const std::string& game, int player, int players)> gameCallback;
    std::function<void(const std::string& nick, const std::string& text)> chatReceivedCallback;
    std::function<void(const std::string& nick, int player)> clientDroppedCallback;
    // Always empty: the emulator offers no more information.
    std::function<void(const std::string& game)> moreInfosCallback;
};

// Splits a packed game list (names each ended by a NUL, the list by an empty name).
std::vector<std::string> UnpackGameList(const std::vector<uint8_t>& packed);

// Fills version (of `size` bytes, at least 1) with "0.9".
void kailleraGetVersion(char* version, size_t size);
void kailleraInit();
void kailleraSetInfos(const KailleraInfos& infos);
// Shows the client window and returns when the user has closed it. The window is the desktop
// program's, plugged in with SetClientWindow; without one this returns at once.
void kailleraSelectServerDialog();
// Sends this frame's `size` bytes of local values and replaces the buffer with every player's
// values, player 1 first. The buffer holds `capacity` bytes; the result is the bytes written,
// or -1 when no values are available for this frame.
int kailleraModifyPlayValues(void* values, int size, int capacity);
void kailleraChatSend(const char* text);
void kailleraEndGame();
void kailleraShutdown();

// The client that the entry points drive (after kailleraInit), for the window and tools.
KailleraClient* Client();
KailleraInfos Infos();  // a copy of the latest record
// The window that kailleraSelectServerDialog shows: runs until the user closes it.
void SetClientWindow(std::function<void()> showAndWait);
// Closes a window that is open (at program exit); the window's own function returns then.
void SetClientWindowCloser(std::function<void()> close);
void CloseClientWindow();

}  // namespace quil::netplay
