#include "cheats/cheat_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/ini_file.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

// A fresh home folder holding the cheat database and the settings file.
class TempHome {
public:
    const fs::path& path() const { return dir_.root(); }
    fs::path Database() const { return path() / "Quil.cht"; }
    fs::path Settings() const { return path() / "Quil.ini"; }

private:
    test::TempDir dir_;
};

using test::ReadText;
using test::WriteText;

void PutWord(uint8_t* p, uint32_t w) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(w >> (8 * i));
}

// A 16 KB PRG, 8 KB CHR cartridge whose key is "00000012-00000034".
CartridgeImage TestCart() {
    CartridgeImage cart;
    cart.image.assign(16 + 16384 + 8192, 0);
    cart.prgBanks = 1;
    cart.chrBanks = 1;
    cart.prg = cart.image.data() + 16;
    cart.chr = cart.prg + 16384;
    cart.prgSize = 16384;
    cart.chrSize = 8192;
    PutWord(cart.prg + 100, 0x12);
    PutWord(cart.chr + 8, 0x34);
    cart.romBaseName = "Test Game";
    return cart;
}

constexpr const char* kKey = "00000012-00000034";

CheatEntry* Add(CheatList& list, const std::string& codeLine, bool enabled,
                const char* options = "", const char* note = "") {
    std::optional<CheatEntry> e = ParseCheat(codeLine, note, options);
    EXPECT_TRUE(e.has_value()) << codeLine;
    e->enabled = enabled;
    return AppendCheat(list, std::move(*e));
}

std::vector<std::string> Names(CheatList& list) {
    std::vector<std::string> names;
    for (const auto& e : list.entries) names.push_back(e->name);
    return names;
}

TEST(GameCheatKey, XorsTheRomWords) {
    CartridgeImage cart = TestCart();
    EXPECT_EQ(GameCheatKey(cart), kKey);

    // A last PRG word equal to the XOR of the words before it is left out; for CHR it is not.
    PutWord(cart.prg + 16380, 0x12);
    PutWord(cart.chr + 8188, 0x34);
    EXPECT_EQ(GameCheatKey(cart), "00000012-00000000");
    PutWord(cart.prg + 16380, 0xABCDEF01);
    EXPECT_EQ(GameCheatKey(cart), "ABCDEF13-00000000");

    cart.chr = nullptr;
    cart.chrBanks = 0;
    cart.chrSize = 0;
    EXPECT_EQ(GameCheatKey(cart), "ABCDEF13-00000000");
    // Fewer bytes present than the header claims: only those present are read.
    cart.prgBanks = 4;
    EXPECT_EQ(GameCheatKey(cart), "ABCDEF13-00000000");
}

TEST(CheatDatabase, CheatsAndStatesRoundTrip) {
    TempHome home;
    const CartridgeImage cart = TestCart();
    WriteText(home.Settings(), "[Settings]\r\nLanguage=none\r\n");
    {
        CheatList list;
        Add(list, "0300-09;0301-FF,Lives", true, "", "keeps Mario alive");
        CheatEntry* level = Add(list, "0075-??,Level", true, "01,Easy,03,Hard");
        SetCheatValue(list, level, 3);
        Add(list, "SXIOPO-APZLGITY,Genie", false);
        Add(list, "0400-01,HP=99", true);
        Add(list, "0401-01, [P1] Lives ", true);
        AppendCheat(list, NewFoundCheat(0x0123, 0x45, "Found"));
        Add(list, "0500-02,After found", true);
        list.changed = true;
        ASSERT_TRUE(SaveGameCheats(list, cart, home.path()));
    }
    const std::string db = ReadText(home.Database());
    EXPECT_NE(db.find(std::string("[") + kKey + "]\r\n"), std::string::npos) << db;
    EXPECT_NE(db.find("Name=Test Game\r\n"), std::string::npos);
    EXPECT_NE(db.find("Code0=0300-09;0301-FF,Lives\r\n"), std::string::npos);
    EXPECT_NE(db.find("Note0=keeps Mario alive\r\n"), std::string::npos);
    EXPECT_NE(db.find("Code1=0075-??,Level\r\nExts1=01,Easy,03,Hard\r\n"), std::string::npos);
    EXPECT_NE(db.find("Code2=SXIOPO-APZLGITY,Genie\r\n"), std::string::npos);
    EXPECT_EQ(db.find("Found"), std::string::npos);  // search results are not stored
    EXPECT_NE(db.find("Code5=0500-02,After found\r\n"), std::string::npos);
    const std::string ini = ReadText(home.Settings());
    EXPECT_NE(ini.find("[Settings]\r\nLanguage=none\r\n"), std::string::npos);
    EXPECT_NE(ini.find(std::string("[cheats:") + kKey + "]\r\nLives=1\r\nLevel=7\r\n"),
              std::string::npos)
        << ini;
    EXPECT_EQ(ini.find("Genie"), std::string::npos);  // switched off: no key

    CheatList loaded;
    LoadGameCheats(loaded, cart, home.path());
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"Lives", "Level", "Genie", "HP=99",
                                                       " [P1] Lives ", "After found"}));
    const auto& e = loaded.entries;
    EXPECT_EQ(e[0]->enabled, 1);
    EXPECT_EQ(e[0]->note, "keeps Mario alive");
    EXPECT_EQ(e[1]->enabled, 1);
    EXPECT_EQ(e[1]->kind, kCheatValueList);
    EXPECT_EQ(e[1]->codes[0].value, 3);
    EXPECT_EQ(CheatDisplayName(*e[1]), "Level => (Hard)");
    EXPECT_EQ(e[2]->enabled, 0);
    EXPECT_EQ(e[2]->kind, kCheatGameGenie);
    EXPECT_EQ(e[2]->patches.size(), 2u);
    // Names that cannot stand as settings keys as they are keep their state too.
    EXPECT_EQ(e[3]->enabled, 1);
    EXPECT_EQ(e[4]->enabled, 1);
    EXPECT_EQ(e[5]->enabled, 1);
    EXPECT_FALSE(loaded.changed);

    // Saved again unchanged, both files stay as they are.
    const std::string iniBefore = ReadText(home.Settings());
    ASSERT_TRUE(SaveGameCheats(loaded, cart, home.path()));
    EXPECT_EQ(ReadText(home.Database()), db);
    EXPECT_EQ(ReadText(home.Settings()), iniBefore);
}

TEST(CheatDatabase, AHandWrittenFileLoadsAndBadCheatsDropAlone) {
    TempHome home;
    const CartridgeImage cart = TestCart();
    WriteText(home.Database(),
              "; my cheats\n"
              "[FFFFFFFF-00000000]\n"
              "Code0=0000-01,Other game\n"
              "\n"
              "[00000012-00000034]\n"
              "Name=whatever\n"
              "Code0 = 0300-09,Lives \n"
              "Code1=0300+09,Bad code\n"
              "Code3=GOSSIP,Gossip\n"
              "Note3=\"  spaced note  \"\n"
              "Code4=0075-??,Odd options\n"
              "Exts4=01,Easy,03\n"
              "Code5=0075-??,Level\n"
              "Exts5=01,Easy,03,Hard\n"
              "Code6=" +
                  std::string(kMaxCodeLineLength, 'A') +
                  ",Overlong\n"
                  "Code7=0100-01,Long note\n"
                  "Note7=" +
                  std::string(kMaxNoteLength + 1, 'n') +
                  "\n"
                  "Code8=NoComma\n"
                  "Code9=\n"
                  "Code10=0200-02,After the gaps\n"
                  "Code128=0200-03,Beyond the last number\n");
    WriteText(home.Settings(),
              "[cheats:00000012-00000034]\n"
              "lives=1\n"  // names match without regard to case
              "Level=6\n"  // switched off, value 3 chosen
              "Gossip=3\n"
              "After the gaps=0\n");
    CheatList list;
    LoadGameCheats(list, cart, home.path());
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"Lives", "Gossip", "Level", "After the gaps"}));
    const auto& e = list.entries;
    EXPECT_EQ(e[0]->codes[0].address, 0x0300);
    EXPECT_EQ(e[0]->enabled, 1);
    EXPECT_EQ(e[1]->note, "  spaced note  ");
    EXPECT_EQ(e[1]->enabled, 1);
    EXPECT_EQ(e[2]->enabled, 0);
    EXPECT_EQ(e[2]->codes[0].value, 3);
    EXPECT_EQ(e[3]->enabled, 0);

    // Saving unchanged leaves the hand-written file alone.
    const std::string db = ReadText(home.Database());
    ASSERT_TRUE(SaveGameCheats(list, cart, home.path()));
    EXPECT_EQ(ReadText(home.Database()), db);

    // Saving after a change renumbers from 0 and drops what did not load.
    list.changed = true;
    ASSERT_TRUE(SaveGameCheats(list, cart, home.path()));
    IniFile saved;
    ASSERT_EQ(LoadIniFile(home.Database(), saved), IniLoad::kLoaded);
    EXPECT_EQ(saved.GetText(kKey, "Code0"), "0300-09,Lives");
    EXPECT_EQ(saved.GetText(kKey, "Code1"), "GOSSIP,Gossip");
    EXPECT_EQ(saved.GetText(kKey, "Note1"), "  spaced note  ");
    EXPECT_EQ(saved.GetText(kKey, "Code2"), "0075-??,Level");
    EXPECT_EQ(saved.GetText(kKey, "Exts2"), "01,Easy,03,Hard");
    EXPECT_EQ(saved.GetText(kKey, "Code3"), "0200-02,After the gaps");
    for (const char* gone : {"Code4", "Exts4", "Code6", "Note7", "Code7", "Code8", "Code10"}) {
        EXPECT_FALSE(saved.GetText(kKey, gone).has_value()) << gone;
    }
    EXPECT_EQ(saved.GetText("FFFFFFFF-00000000", "Code0"), "0000-01,Other game");
    EXPECT_EQ(saved.GetText(kKey, "Name"), "Test Game");
    IniFile states;
    ASSERT_EQ(LoadIniFile(home.Settings(), states), IniLoad::kLoaded);
    EXPECT_EQ(states.KeyNames(std::string("cheats:") + kKey),
              (std::vector<std::string>{"Lives", "Gossip"}));
}

TEST(CheatDatabase, AGameWithNoCheatsLeftLosesItsSection) {
    TempHome home;
    const CartridgeImage cart = TestCart();
    WriteText(home.Database(),
              "[FFFFFFFF-00000000]\nCode0=0000-01,Other game\n"
              "[00000012-00000034]\nCode0=0300-09,Lives\nCode1=bad,Bad\n");
    WriteText(home.Settings(), "[cheats:00000012-00000034]\nLives=1\n");
    CheatList list;
    LoadGameCheats(list, cart, home.path());
    ASSERT_EQ(list.entries.size(), 1u);
    CheatEntry* lives = list.entries[0].get();

    // Only the bad cheat is left in the file when nothing was changed.
    RemoveCheat(list, lives);
    list.changed = false;
    ASSERT_TRUE(SaveGameCheats(list, cart, home.path()));
    EXPECT_NE(ReadText(home.Database()).find("Code1=bad,Bad"), std::string::npos);
    EXPECT_EQ(ReadText(home.Settings()).find("Lives"), std::string::npos);

    list.changed = true;
    ASSERT_TRUE(SaveGameCheats(list, cart, home.path()));
    IniFile db;
    ASSERT_EQ(LoadIniFile(home.Database(), db), IniLoad::kLoaded);
    EXPECT_EQ(db.SectionNames(), std::vector<std::string>{"FFFFFFFF-00000000"});
}

TEST(CheatDatabase, CheatsOfOneNameShareTheirState) {
    TempHome home;
    const CartridgeImage cart = TestCart();
    CheatList list;
    Add(list, "0300-09,Twin", true);
    Add(list, "0301-09,Twin", false);
    list.changed = true;
    ASSERT_TRUE(SaveGameCheats(list, cart, home.path()));
    CheatList loaded;
    LoadGameCheats(loaded, cart, home.path());
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0]->enabled, 1);
    EXPECT_EQ(loaded.entries[1]->enabled, 1);
}

TEST(CheatDatabase, MissingFilesGiveNoCheatsAndFreeEmptiesTheList) {
    TempHome home;
    const CartridgeImage cart = TestCart();
    CheatList list;
    Add(list, "0300-09,Old game's", true);
    LoadGameCheats(list, cart, home.path());
    EXPECT_TRUE(list.entries.empty());
    EXPECT_FALSE(fs::exists(home.Database()));

    WriteText(home.Database(), "[00000012-00000034]\nCode0=0300-09,Lives\n");
    LoadGameCheats(list, cart, home.path());
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0]->enabled, 0);
    list.changed = true;
    FreeGameCheats(list);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_FALSE(list.changed);
}

}  // namespace
}  // namespace quil
