// The per-frame exchange of a netplay game, as the emulation loop does it at the end of the
// picture: the local 4-byte value record (the controller byte and a check word taken from the
// CPU), the exchange through the client, and the controller bytes and sync check it yields.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/console.h"
#include "netplay/kaillera_api.h"

namespace quil::netplay {

inline constexpr int kValueRecordSize = 4;

// netplayActive.
inline constexpr int kNetplayNone = 0;
inline constexpr int kNetplayGame = 1;
inline constexpr int kNetplayDropped = 2;

inline constexpr char kSyncErrorText[] = "Kaillera synchronization error";
inline constexpr char kDisconnectedText[] = "Disconnected from Kaillera";

// [buttons, check word low, check word high, 0]; the check word is the low 16 bits of the
// integer part of the CPU cycle counter (as a signed 16-bit value) XOR the program counter.
std::array<uint8_t, kValueRecordSize> LocalValueRecord(const Console& c, uint8_t buttons);

// Sets both controller bytes from an exchange's result: -1 reads no buttons; otherwise player
// 1's and player 2's first bytes. Returns true when both records are there and their check
// words differ (the machines have drifted apart).
bool ApplyPlayValues(Console& c, const uint8_t* values, int result);

// The netplay state of the emulation loop.
struct NetplayFrame {
    std::atomic<int> active{kNetplayNone};
    // The exchange; the client's entry point unless a test plugs in another.
    std::function<int(void* values, int size, int capacity)> exchange = kailleraModifyPlayValues;
    // Tells whether the client still plays (false once the server has gone).
    std::function<bool()> stillPlaying;
    // Status field 0 of the window (sync errors, the end of the link).
    std::function<void(const char* text)> status;
    // A status message (ShowMessage: the status bar, or over the picture in full screen).
    std::function<void(const std::string& text)> message;
    std::array<uint8_t, kValueRecordSize * kMaxPlayers> buffer{};
};

// The frame end of a netplay game (active 1): exchanges the record built from localButtons and
// sets both controllers. When the client has lost the server the game goes on with local input
// (active 2) and "Disconnected from Kaillera" is shown.
void ExchangeFrame(Console& c, NetplayFrame& n, uint8_t localButtons);

// A player left the running game: "%s disconnected" is shown and the game goes on with local
// input (active 2).
void PlayerDropped(NetplayFrame& n, const std::string& nick);
// Game chat as the status line shows it: "[nick] text", at most 1024 characters.
std::string ChatStatusText(const std::string& nick, const std::string& text);

}  // namespace quil::netplay
