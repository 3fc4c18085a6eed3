// The Kaillera packet and message layouts, the redundancy of numbered messages and the game
// data cache, as a peer on the other end would see them.
#include "netplay/kaillera_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "netplay/message_link.h"

namespace quil::netplay {
namespace {

std::vector<uint8_t> PacketOf(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& list) {
    std::vector<uint8_t> packet(1, static_cast<uint8_t>(list.size()));
    uint16_t number = 7;
    for (const auto& [type, body] : list) AppendMessage(packet, number++, type, body);
    return packet;
}

Message Chat(uint8_t type, std::string user, std::string text) {
    Message m;
    m.type = type;
    m.user = std::move(user);
    m.text = std::move(text);
    return m;
}

TEST(KailleraMessagesTest, EveryMessageSurvivesTheWireInItsDirection) {
    Message status;
    status.type = kServerStatus;
    status.users = {{"alice", 12, kUserIdle, 3, kLan}, {"bob", 250, kUserPlaying, 9, kBad}};
    status.games = {{"Game (U).nes", 77, "Quil 1.2", "alice", "1/4", kGameWaiting}};
    Message info;
    info.type = kPlayerInfo;
    info.users = {{"carol", 40, 0, 5, kGood}};
    Message start;
    start.type = kStartGame;
    start.frameDelay = 3;
    start.player = 2;
    start.players = 2;
    Message data;
    data.type = kGameData;
    data.data = {1, 2, 3, 4, 5, 6, 7, 8};
    Message cache;
    cache.type = kGameCache;
    cache.cachePosition = 255;
    Message join;
    join.type = kJoinGame;
    join.gameId = 0x01020304;
    join.user = "dave";
    join.ping = 99;
    join.userId = 0xBEEF;
    join.connection = kAverage;
    Message gameStatus;
    gameStatus.type = kGameStatus;
    gameStatus.gameId = 77;
    gameStatus.status = kGamePlaying;
    gameStatus.players = 2;
    gameStatus.maxPlayers = 4;
    Message login;
    login.type = kUserLogin;
    login.user = "eve";
    login.emulator = "Quil 1.2";
    login.connection = kExcellent;
    Message drop;
    drop.type = kDropGame;
    drop.user = "bob";
    drop.player = 2;
    Message clientJoin;
    clientJoin.type = kJoinGame;
    clientJoin.gameId = 77;
    clientJoin.connection = kLow;

    struct Case {
        Direction from;
        Message m;
    };
    const std::vector<Case> cases = {
        {Direction::kFromServer, status},
        {Direction::kFromServer, info},
        {Direction::kFromServer, start},
        {Direction::kFromServer, data},
        {Direction::kFromClient, data},
        {Direction::kFromServer, cache},
        {Direction::kFromServer, join},
        {Direction::kFromServer, gameStatus},
        {Direction::kFromServer, drop},
        {Direction::kFromServer, Chat(kGlobalChat, "alice", "hello all")},
        {Direction::kFromServer, Chat(kServerInfo, "Server", "Message of the day")},
        {Direction::kFromClient, Chat(kGameChat, "", "gg")},
        {Direction::kFromClient, login},
        {Direction::kFromClient, clientJoin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m.type));
        const std::vector<uint8_t> body = EncodeBody(c.from, c.m);
        std::vector<RawMessage> parsed;
        ASSERT_TRUE(ParsePacket(PacketOf({{c.m.type, body}}), parsed));
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].number, 7);
        Message back;
        ASSERT_TRUE(DecodeMessage(c.from, parsed[0], back));
        EXPECT_EQ(EncodeBody(c.from, back), body);
        EXPECT_EQ(back.user, c.m.user);
        EXPECT_EQ(back.text, c.m.text);
        EXPECT_EQ(back.data, c.m.data);
        EXPECT_EQ(back.users.size(), c.m.users.size());
        EXPECT_EQ(back.games.size(), c.m.games.size());
        // Every cut short body is refused, never read past.
        for (size_t n = 0; n < body.size(); ++n) {
            RawMessage cut = parsed[0];
            cut.body.resize(n);
            EXPECT_FALSE(DecodeMessage(c.from, cut, back)) << "cut at " << n;
        }
    }
    // Fields that reach the user keep their values.
    Message back;
    std::vector<RawMessage> parsed;
    ASSERT_TRUE(
        ParsePacket(PacketOf({{kJoinGame, EncodeBody(Direction::kFromServer, join)}}), parsed));
    ASSERT_TRUE(DecodeMessage(Direction::kFromServer, parsed[0], back));
    EXPECT_EQ(back.gameId, 0x01020304u);
    EXPECT_EQ(back.userId, 0xBEEF);
    EXPECT_EQ(back.ping, 99u);
    EXPECT_EQ(back.connection, kAverage);
}

TEST(KailleraMessagesTest, PacketsThatDoNotAddUpAreRefusedWhole) {
    const std::vector<uint8_t> good =
        PacketOf({{kKeepAlive, {0}}, {kGlobalChat, {0, 'h', 'i', 0}}});
    std::vector<RawMessage> parsed;
    ASSERT_TRUE(ParsePacket(good, parsed));
    EXPECT_EQ(parsed.size(), 2u);
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(ParsePacket(std::span(good.data(), n), parsed)) << n;
        EXPECT_TRUE(parsed.empty());
    }
    // A length of zero (no type byte), a length past the end, a count past the messages.
    const std::vector<std::vector<uint8_t>> bad = {
        {1, 0, 0, 0, 0, 9},
        {1, 0, 0, 0xFF, 0xFF, 9, 0},
        {3, 0, 0, 2, 0, 9, 0},
    };
    for (const auto& packet : bad) EXPECT_FALSE(ParsePacket(packet, parsed));
    // A list count far beyond the bytes: refused without holding anything for it.
    RawMessage huge{1, kServerStatus, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Message m;
    EXPECT_FALSE(DecodeMessage(Direction::kFromServer, huge, m));
    // A game data length beyond the body.
    RawMessage shortData{1, kGameData, {0, 0x10, 0x00, 1, 2}};
    EXPECT_FALSE(DecodeMessage(Direction::kFromServer, shortData, m));
}

TEST(KailleraMessagesTest, HelloReplies) {
    struct Case {
        std::string reply;
        HelloReply expected;
        uint16_t port;
    };
    const std::vector<Case> cases = {
        {std::string("HELLOD00D27889\0", 15), HelloReply::kPort, 27889},
        {std::string("HELLOD00D7159\0junk", 18), HelloReply::kPort, 7159},
        {std::string("TOO\0", 4), HelloReply::kTooManyUsers, 0},
        {std::string("VER\0", 4), HelloReply::kProtocolError, 0},
        {"HELLOD00D", HelloReply::kUnknown, 0},
        {"HELLOD00D70000", HelloReply::kUnknown, 0},
        {"HELLOD00D12a", HelloReply::kUnknown, 0},
        {"HELLOD00D0", HelloReply::kUnknown, 0},
        {"", HelloReply::kUnknown, 0},
    };
    for (const Case& c : cases) {
        uint16_t port = 0;
        EXPECT_EQ(ParseHelloReply(
                      {reinterpret_cast<const uint8_t*>(c.reply.data()), c.reply.size()}, port),
                  c.expected)
            << c.reply;
        if (c.expected == HelloReply::kPort) {
            EXPECT_EQ(port, c.port);
        }
    }
}

// Delivers packets of an outgoing link in a given order and returns the message numbers the
// receiving side takes, in the order it takes them.
std::vector<uint16_t> Deliver(int messages, const std::vector<int>& order, uint16_t first = 0) {
    OutgoingLink out;
    for (uint16_t i = 0; i < first; ++i) out.Add(kKeepAlive, {0});
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < messages; ++i) {
        packets.push_back(out.Add(kGameData, {0, 1, 0, static_cast<uint8_t>(i)}));
    }
    IncomingLink in;
    std::vector<uint16_t> taken;
    for (int index : order) {
        std::vector<RawMessage> raw, fresh;
        EXPECT_TRUE(ParsePacket(packets[static_cast<size_t>(index)], raw));
        in.Accept(raw, fresh);
        for (const RawMessage& m : fresh) {
            if (m.type == kGameData) taken.push_back(static_cast<uint16_t>(m.number - first));
        }
    }
    return taken;
}

TEST(MessageLinkTest, RepeatsLossAndReorderYieldEachMessageOnceInOrder) {
    const std::vector<uint16_t> all = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<uint16_t> expected;
        uint16_t first = 0;
    };
    const std::vector<Case> cases = {
        {"in order", {0, 1, 2, 3, 4, 5, 6, 7}, all},
        {"every packet twice", {0, 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 7}, all},
        {"five lost in a row", {0, 6, 7}, all},
        {"swapped", {1, 0, 3, 2, 5, 4, 7, 6}, all},
        {"late old packet", {0, 1, 2, 7, 3, 4}, all},
        {"first packet lost", {1, 2, 3, 4, 5, 6, 7}, all},
        {"across the wrap of the numbers", {0, 2, 1, 3, 5, 4, 6, 7}, all, 65533},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Deliver(8, c.order, c.first), c.expected) << c.name;
    }
}

TEST(MessageLinkTest, GameDataCacheMatchesPositionsOnBothEnds) {
    GameDataCache sender, receiver;
    std::vector<std::vector<uint8_t>> payloads;
    for (int i = 0; i < 300; ++i) payloads.push_back({static_cast<uint8_t>(i % 280), 1, 2, 3});
    for (const auto& p : payloads) {
        const int position = sender.Find(p);
        if (position >= 0) {
            const std::vector<uint8_t>* got = receiver.At(static_cast<uint8_t>(position));
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(*got, p);
        } else {
            sender.Add(p);
            receiver.Add(p);
        }
    }
    GameDataCache empty;
    EXPECT_EQ(empty.At(0), nullptr);
    EXPECT_EQ(empty.At(255), nullptr);
}

}  // namespace
}  // namespace quil::netplay
