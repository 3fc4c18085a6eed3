// The Kaillera 0.83 network protocol: packets of numbered messages, and the message layouts
// in both directions.
//
// A packet is one count byte followed by that many messages. A message is its number (u16,
// little endian), its length (u16, counting the type byte and the body), its type byte and
// its body. Strings are NUL-terminated; numbers are little endian. Every length, count and
// string read from the network is checked against the bytes that are really there: a packet
// that does not add up is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quil::netplay {

enum MessageType : uint8_t {
    kUserQuit = 0x01,
    kUserJoined = 0x02,
    kUserLogin = 0x03,
    kServerStatus = 0x04,
    kServerAck = 0x05,
    kClientAck = 0x06,
    kGlobalChat = 0x07,
    kGameChat = 0x08,
    kKeepAlive = 0x09,
    kCreateGame = 0x0A,
    kQuitGame = 0x0B,
    kJoinGame = 0x0C,
    kPlayerInfo = 0x0D,
    kGameStatus = 0x0E,
    kKickUser = 0x0F,
    kCloseGame = 0x10,
    kStartGame = 0x11,
    kGameData = 0x12,
    kGameCache = 0x13,
    kDropGame = 0x14,
    kReady = 0x15,
    kConnectionRejected = 0x16,
    kServerInfo = 0x17,
};

// Connection types, as the user picks them at login: one packet every `type` frames.
enum ConnectionType : uint8_t {
    kLan = 1,
    kExcellent = 2,
    kGood = 3,
    kAverage = 4,
    kLow = 5,
    kBad = 6,
};
const char* ConnectionName(uint8_t type);  // "LAN" ... "Bad"; "?" outside 1-6

// Game status in the lobby.
inline constexpr uint8_t kGameWaiting = 0;
inline constexpr uint8_t kGamePlaying = 1;
inline constexpr uint8_t kGameNetsync = 2;
const char* GameStatusName(uint8_t status);
// User status in the lobby.
inline constexpr uint8_t kUserPlaying = 0;
inline constexpr uint8_t kUserIdle = 1;
const char* UserStatusName(uint8_t status);

struct RawMessage {
    uint16_t number = 0;
    uint8_t type = 0;
    std::vector<uint8_t> body;
};

// Splits a packet into its messages; false (and out empty) when it does not add up.
bool ParsePacket(std::span<const uint8_t> packet, std::vector<RawMessage>& out);
// Appends one message to a packet under construction (the count byte is the caller's).
void AppendMessage(std::vector<uint8_t>& packet, uint16_t number, uint8_t type,
                   std::span<const uint8_t> body);

struct UserEntry {
    std::string name;
    uint32_t ping = 0;
    uint8_t status = 0;  // server status list only
    uint16_t id = 0;
    uint8_t connection = 0;
};

struct GameEntry {
    std::string game;
    uint32_t id = 0;
    std::string emulator;
    std::string owner;
    std::string players;  // "n/m"
    uint8_t status = 0;
};

// One message of either direction, decoded. Which fields mean something depends on the type
// and the direction; the others stay at their defaults.
struct Message {
    uint8_t type = 0;
    std::string user;      // the user a notification is about
    std::string text;      // chat or quit text, game name, information text
    std::string emulator;  // login, create game
    uint32_t gameId = 0;
    uint16_t userId = 0;
    uint32_t ping = 0;
    uint8_t connection = 0;
    uint16_t frameDelay = 0;  // start game
    uint8_t player = 0;       // start game, drop game
    uint8_t players = 0;      // start game, game status
    uint8_t maxPlayers = 0;   // game status
    uint8_t status = 0;       // game status
    uint8_t cachePosition = 0;
    std::vector<uint8_t> data;
    std::vector<UserEntry> users;  // server status, player information
    std::vector<GameEntry> games;  // server status
};

enum class Direction { kFromClient, kFromServer };

// Decodes the body of a message; false when the body does not hold the type's layout.
bool DecodeMessage(Direction from, const RawMessage& raw, Message& out);
// Encodes a message's body for the given direction.
std::vector<uint8_t> EncodeBody(Direction from, const Message& m);

// The connection handshake on the control port.
inline constexpr char kHello[] = "HELLO0.83";
inline constexpr char kHelloReplyPrefix[] = "HELLOD00D";
enum class HelloReply { kPort, kTooManyUsers, kProtocolError, kUnknown };
HelloReply ParseHelloReply(std::span<const uint8_t> reply, uint16_t& port);

}  // namespace quil::netplay
