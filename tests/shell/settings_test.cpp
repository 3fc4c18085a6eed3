/*
 * Checks how Settings are read from and written to Quil.ini, along with the window-position and
 * update-time records kept in the same file. The SettingsFile fixture gives each test an empty
 * folder of its own and an environment with a 1920×1080 monitor. Its Write, Read and Load helpers
 * put exact bytes into the file, read exact bytes out, and call LoadSettings with that
 * environment. The tests cover defaults, hand-written and damaged values, round trips, keeping
 * foreign sections and line ends, recent lists, refused values, failed saves, rectangles, update
 * times and palette paths.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quil {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The static counter, together with the process id, gives every test its own folder, so
        // one test's file never carries into the next.
        static int count = 0;
        home_ = fs::temp_directory_path() / ("quil-settings-test-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(count++));
        fs::remove_all(home_);
        fs::create_directories(home_);
        env_ = {.homeFolder = home_, .monitorWidth = 1920, .monitorHeight = 1080};
        file_ = home_ / "Quil.ini";
    }
    void TearDown() override { fs::remove_all(home_); }

    // Binary mode keeps the bytes unchanged, so tests can tell CRLF line ends from LF.
    void Write(std::string_view text) { std::ofstream(file_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Settings Load() const { return LoadSettings(file_, env_); }

    fs::path home_;
    fs::path file_;
    SettingsEnvironment env_;
};

TEST_F(SettingsFile, FreshStartGivesEveryDefault) {
    const Settings s = Load();
    const uint32_t o = s.options2;
    EXPECT_EQ(o, 0x02001690u);
    EXPECT_EQ(OptionField(o, kOptionRegion), kRegionAutomatic);
    EXPECT_EQ(OptionField(o, kOptionBrowserView), kBrowserSmallIcon);
    EXPECT_TRUE(o & kOptionShowStartupDialog);
    EXPECT_TRUE(o & kOptionAudioEnabled);
    EXPECT_FALSE(o & kOptionStereo) << "mono";
    // The windowed size field stores the scale minus one: a default field of 1 gives 2 × 256 by 2
    // × 224, which is 512 by 448.
    EXPECT_EQ((OptionField(o, kOptionWindowedSize) + 1) * 256, 512u);
    EXPECT_EQ((OptionField(o, kOptionWindowedSize) + 1) * 224, 448u);
    EXPECT_TRUE(o & kOptionVersionCheck);
    EXPECT_EQ(OptionField(o, kOptionBrowserSort), kSortName);
    for (uint32_t off : {kOptionSleepInBackground, kOptionIpsWithoutAsking, kOptionFullscreenOnOpen,
                         kOptionTripleBuffering, kOptionWindowedMethod, kOptionFullscreenMethod,
                         kOptionStretchFullscreen, kOptionVsyncWindowed, kOptionRgbPalette})
        EXPECT_EQ(o & off, 0u) << std::hex << off;

    EXPECT_EQ(s.lastFolder, home_.string());
    EXPECT_EQ(s.browserFolder, home_.string());
    EXPECT_EQ(s.savesFolder, ".\\saves");
    EXPECT_EQ(s.screenshotsFolder, ".\\screenshots");
    EXPECT_EQ(s.romFolder, "");
    EXPECT_EQ(s.language, "");
    EXPECT_EQ(s.paletteName, "");
    EXPECT_FALSE(s.customPalette);
    EXPECT_EQ(s.fullscreenWidth, 1920);
    EXPECT_EQ(s.fullscreenHeight, 1080);
    EXPECT_EQ(s.input[0].deviceType, kDeviceJoypad);
    EXPECT_EQ(s.input[0].inputCodes,
              (std::array<uint16_t, 10>{203, 205, 200, 208, 30, 31, 32, 33, 18, 19}));
    EXPECT_EQ(s.input[1], PortConfig{});
    EXPECT_TRUE(s.recentFiles.empty());
    EXPECT_TRUE(s.recentDirs.empty());
    EXPECT_EQ(LoadWindowRect(file_, "Main"), std::nullopt);
    EXPECT_EQ(LoadUpdateTime(file_), std::nullopt);
    EXPECT_FALSE(fs::exists(file_)) << "reading creates no file";

    EXPECT_EQ(s, DefaultSettings(env_));
    // An empty file, and a folder sitting where the file should be, both load as the full defaults
    // rather than failing.
    Write("");
    EXPECT_EQ(Load(), s) << "an empty file";
    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(Load(), s) << "an unreadable file";
}

TEST_F(SettingsFile, ReadsAFileWrittenByHand) {
    Write(
        "[Directory]\r\n"
        "Last=/games/nes\r\n"
        "Saves=/data/saves\r\n"
        "[Quil]\r\n"
        "options2=0808000010\r\n"  // 0x808: PAL, stereo; audio and start-up dialog off
        "Input2=" +
        std::string(40, '0') + "02000000" + std::string(32, '0') + "02\r\n" +  // a Zapper
        "Language=deutsch.msg\r\n"
        "palette-name=soft.pal\r\n"
        "[FullScreen]\r\n"
        "width=1280\r\n"
        "[Recent Files]\r\n"
        "Entry0=/games/nes/a.nes\r\n"
        "Entry2=/games/nes/c.nes\r\n"
        "[Recent Dirs]\r\n"
        "Entry0=/games/nes\r\n"
        "Entry1=/games/more\r\n");
    const Settings s = Load();
    EXPECT_EQ(s.lastFolder, "/games/nes");
    EXPECT_EQ(s.browserFolder, "/games/nes") << "the browser opens in the last folder";
    EXPECT_EQ(s.savesFolder, "/data/saves");
    EXPECT_EQ(s.screenshotsFolder, ".\\screenshots");
    // Record values are hex bytes followed by one check byte, the low byte of their sum. Here 0x08
    // + 0x08 + 0x00 + 0x00 = 0x10, and the four value bytes read least significant first give
    // 0x808.
    EXPECT_EQ(s.options2, 0x808u);
    EXPECT_EQ(OptionField(s.options2, kOptionRegion), kRegionPal);
    EXPECT_EQ(s.input[0], DefaultPortConfig(0));
    // Input2 holds forty bytes, all zero except byte 20, which is 2, so its check byte is 02.
    EXPECT_EQ(s.input[1].deviceType, kDeviceZapper);
    EXPECT_EQ(s.language, "deutsch.msg");
    EXPECT_EQ(s.paletteName, "soft.pal");
    EXPECT_EQ(s.fullscreenWidth, 1280);
    EXPECT_EQ(s.fullscreenHeight, 1080);
    // Entries are read from Entry0 upward, and reading stops at the first missing index, so Entry2
    // is never reached.
    EXPECT_EQ(s.recentFiles, std::vector<std::string>{"/games/nes/a.nes"}) << "Entry1 is missing";
    EXPECT_EQ(s.recentDirs, (std::vector<std::string>{"/games/nes", "/games/more"}));
}

TEST_F(SettingsFile, DamagedValuesGiveTheirDefaults) {
    struct Case {
        std::string body;
        uint32_t options2;
        bool input1Default;
        int32_t width, height;
    };
    // Twenty bytes of 0x11 and twenty zero bytes sum to 0x154, so the valid check byte is 54 and
    // 55 fails. Dropping one byte gives a sum of 0x143, and that body still fails with check 43,
    // because of its length.
    const std::string input1Sum = std::string(40, '1') + "00000000" + std::string(32, '0');
    // Both the eight-digit and the twelve-digit bodies carry a correct check byte (10) and fail on
    // length alone. For the all-F body, the check 4 × 0xFF = 0x3FC gives FC, so only the field
    // cleanup applies. A width of 0 falls back to 1920, while height 600 is kept.
    const Case cases[] = {
        {"options2=0808000011\n", kDefaultOptions, true, 1920, 1080},    // checksum
        {"options2=08080010\n", kDefaultOptions, true, 1920, 1080},      // too short
        {"options2=080800000010\n", kDefaultOptions, true, 1920, 1080},  // too long
        {"options2=zz08000010\n", kDefaultOptions, true, 1920, 1080},    // not hex
        // Every bit set: reserved bits go, and so do region 3, browser view 3, sort column 7,
        // windowed size 7 and drawing methods 7, which mean nothing.
        {"options2=FFFFFFFFFC\n", 0x07819EF0, true, 1920, 1080},
        {"Input1=" + input1Sum + "55\n", kDefaultOptions, true, 1920, 1080},
        {"Input1=" + input1Sum.substr(2) + "43\n", kDefaultOptions, true, 1920, 1080},
        {"[FullScreen]\nwidth=wide\nheight=-600\n", kDefaultOptions, true, 1920, 1080},
        {"[FullScreen]\nwidth=0\nheight=600\n", kDefaultOptions, true, 1920, 600},
        {"Input1=" + input1Sum + "54\n", kDefaultOptions, false, 1920, 1080},  // sound record
    };
    for (const Case& c : cases) {
        Write("[Quil]\n" + c.body);
        const Settings s = Load();
        EXPECT_EQ(s.options2, c.options2) << c.body;
        EXPECT_EQ(s.input[0] == DefaultPortConfig(0), c.input1Default) << c.body;
        EXPECT_EQ(s.fullscreenWidth, c.width) << c.body;
        EXPECT_EQ(s.fullscreenHeight, c.height) << c.body;
    }
}

TEST_F(SettingsFile, RewindValuesOutOfRangeGiveTheirDefaults) {
    struct Case {
        const char* body;
        uint32_t seconds, speed, runAhead;
        const char* key;
    };
    // Accepted limits: up to 600 rewind seconds, speed 1 or 2, and up to 4 run-ahead frames.
    // Larger, negative or non-numeric values and an empty key bring back 60, 1, 0 and a backslash.
    const Case cases[] = {
        {"", 60, 1, 0, "\\"},
        {"RewindSeconds=600\nRewindSpeed=2\nRunAhead=4\nRewindKey=R\n", 600, 2, 4, "R"},
        {"RewindSeconds=601\nRewindSpeed=3\nRunAhead=5\nRewindKey=\n", 60, 1, 0, "\\"},
        {"RewindSeconds=-1\nRewindSpeed=0\nRunAhead=-2\n", 60, 1, 0, "\\"},
        {"RewindSeconds=lots\nRewindSpeed=x\nRunAhead=4000000000\n", 60, 1, 0, "\\"},
    };
    for (const Case& c : cases) {
        Write(std::string("[Quil]\n") + c.body);
        const Settings s = Load();
        EXPECT_EQ(s.rewindSeconds, c.seconds) << c.body;
        EXPECT_EQ(s.rewindSpeed, c.speed) << c.body;
        EXPECT_EQ(s.runAheadFrames, c.runAhead) << c.body;
        EXPECT_EQ(s.rewindKey, c.key) << c.body;
    }
}

// Settings unlike every default, so that any field which fails to save or load shows in the round
// trip. A 1×1 monitor means the stored 800×600 can't come from the environment, the padded folder
// must not be trimmed, and each recent list is full.
Settings Unusual(const fs::path& home) {
    Settings s = DefaultSettings({.homeFolder = home, .monitorWidth = 1, .monitorHeight = 1});
    s.lastFolder = "/games/nes roms";
    s.romFolder = "/net/roms";
    s.savesFolder = "/data/saves";
    s.screenshotsFolder = " ./shots ";
    s.browserFolder = "/games/\xE6\x97\xA5\xE6\x9C\xAC";
    s.language = "deutsch.msg";
    s.input[0].inputCodes[kButtonA] = 0x1105;
    s.input[0].controllerGuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    s.input[1] = DefaultPortConfig(0);
    s.input[1].deviceType = kDeviceZapper;
    // Sets every option bit below bit 27 except the multi-bit fields, which are cleared. The
    // values 3 and 6 then go into the windowed size and full-screen method fields, and the round
    // trip shows the loader keeps both.
    s.options2 = 0x07FFFFFF & ~kOptionRegion & ~kOptionBrowserView & ~kOptionWindowedSize &
                 ~kOptionWindowedMethod & ~kOptionFullscreenMethod & ~kOptionBrowserSort;
    s.options2 = WithOptionField(s.options2, kOptionWindowedSize, 3);
    s.options2 = WithOptionField(s.options2, kOptionFullscreenMethod, 6);
    s.paletteName = "soft.pal";
    s.customPalette = true;
    s.fullscreenWidth = 800;
    s.fullscreenHeight = 600;
    s.aviCodec = "ffv1";
    s.aviQuality = 40;
    s.rewindSeconds = 0;
    s.rewindSpeed = 2;
    s.runAheadFrames = 4;
    s.rewindKey = "F10";
    for (int i = 0; i < 10; ++i) {
        s.recentFiles.push_back("/games/" + std::to_string(i) + ".nes");
        s.recentDirs.push_back("/games/dir" + std::to_string(i));
    }
    return s;
}

TEST_F(SettingsFile, EverySettingRoundTrips) {
    Settings s = Unusual(home_);
    ASSERT_TRUE(SaveSettings(s, file_));
    Settings back = Load();
    s.customPalette = false;  // set by the palette loader, not by the file
    EXPECT_EQ(back, s);
    EXPECT_NE(Read().find("[Quil]\r\n"), std::string::npos) << "a new file is written with CRLF";
}

TEST_F(SettingsFile, SavingKeepsWhatOthersOwn) {
    Write(
        "; my notes\n"
        "[cheats:0123ABCD]\n"
        "Infinite lives=1\n"
        "[Quil]\n"
        "UpdateTime=00F1536500000000A9\n");
    const Settings s = Load();
    ASSERT_TRUE(SaveWindowRect(file_, "Main", {10, 20, 522, 530}));
    ASSERT_TRUE(SaveSettings(s, file_));
    const std::string text = Read();
    // rfind at position 0 tests for a prefix. The comment and the cheats section stay ahead of
    // [Quil] untouched, and the position and update-time records survive SaveSettings.
    EXPECT_EQ(text.rfind("; my notes\n[cheats:0123ABCD]\nInfinite lives=1\n[Quil]\n", 0), 0u)
        << text;
    EXPECT_EQ(LoadWindowRect(file_, "Main"), (WindowRect{10, 20, 522, 530}));
    EXPECT_EQ(LoadUpdateTime(file_), 1700000000);
    EXPECT_EQ(text.find('\r'), std::string::npos) << "the file keeps its LF line ends";
}

TEST_F(SettingsFile, TurningTheCustomPaletteOffRemovesItsName) {
    Settings s = Load();
    s.paletteName = "soft.pal";
    s.customPalette = true;
    ASSERT_TRUE(SaveSettings(s, file_));
    EXPECT_EQ(Load().paletteName, "soft.pal");
    s.customPalette = false;
    ASSERT_TRUE(SaveSettings(s, file_));
    // With the custom palette off, the palette-name key is removed from the file rather than left
    // holding the old name.
    EXPECT_EQ(Read().find("palette-name"), std::string::npos);
}

TEST_F(SettingsFile, RecentListsAreRewrittenWhole) {
    Write("[Recent Files]\nEntry0=a\nEntry1=b\nEntry2=c\nEntry7=stale\n");
    Settings s = Load();
    EXPECT_EQ(s.recentFiles, (std::vector<std::string>{"a", "b", "c"}));
    s.recentFiles = {"new"};
    // Twelve folders are saved, but only kRecentCapacity keys are written. The old Entry1, Entry2
    // and Entry7 are gone because each section is rewritten from its list.
    for (int i = 0; i < 12; ++i) s.recentDirs.push_back("d" + std::to_string(i));
    ASSERT_TRUE(SaveSettings(s, file_));
    IniFile ini;
    ASSERT_EQ(LoadIniFile(file_, ini), IniLoad::kLoaded);
    EXPECT_EQ(ini.KeyNames("Recent Files"), std::vector<std::string>{"Entry0"});
    EXPECT_EQ(ini.KeyNames("Recent Dirs").size(), kRecentCapacity);
}

TEST_F(SettingsFile, APathWithALineBreakCannotAddKeys) {
    Settings s = Load();
    // A line break in a value would start a new section and key. The save leaves that value out,
    // so the folder loads as its default and the embedded options2 line never replaces the stored
    // one.
    s.lastFolder = "/games/odd\n[Quil]\noptions2=0000000000";
    s.options2 = WithOption(s.options2, kOptionStereo, true);
    ASSERT_TRUE(SaveSettings(s, file_));
    const Settings back = Load();
    EXPECT_EQ(back.lastFolder, home_.string()) << "the unstorable value is left out";
    EXPECT_EQ(back.options2, s.options2);
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile) {
    Write("[Directory]\nSaves=/old\n");
    Settings s = Load();
    s.savesFolder = "/new";
    // The callback passed last returns false on every call, which makes the save fail, so the old
    // bytes must remain exactly as written.
    EXPECT_FALSE(SaveSettings(s, file_, [](int, std::string_view) { return false; }));
    EXPECT_EQ(Read(), "[Directory]\nSaves=/old\n");
    EXPECT_STREQ(kSaveSettingsFailed, "Unable to save preferences to Quil.ini");
}

TEST_F(SettingsFile, WindowRectsNeedAllFourValues) {
    // WindowRect braces run left, top, right, bottom, while the file lists Top, Left, Bottom,
    // Right. Negative coordinates are kept, and names match regardless of case, so 'main' finds
    // 'Main'.
    ASSERT_TRUE(SaveWindowRect(file_, "Main", {-1200, -5, -400, 600}));
    EXPECT_EQ(Read(),
              "[Position]\r\nMain Top=-5\r\nMain Left=-1200\r\nMain Bottom=600\r\n"
              "Main Right=-400\r\n");
    EXPECT_EQ(LoadWindowRect(file_, "main"), (WindowRect{-1200, -5, -400, 600}));
    EXPECT_EQ(LoadWindowRect(file_, "Browser"), std::nullopt);

    Write("[Position]\nMain Left=10\nMain Top=20\nMain Right=30\n");
    EXPECT_EQ(LoadWindowRect(file_, "Main"), std::nullopt) << "three of four";
    Write("[Position]\nMain Left=10\nMain Top=20\nMain Right=30\nMain Bottom=x\n");
    EXPECT_EQ(LoadWindowRect(file_, "Main"), std::nullopt) << "a value that is no number";
}

TEST_F(SettingsFile, UpdateTimeIsASignedLittleEndianRecord) {
    ASSERT_TRUE(SaveUpdateTime(file_, 1700000000));
    // The eight value bytes are stored least significant first, so 1700000000 = 0x6553F100 gives
    // 00 F1 53 65 followed by four zeros. The check byte comes from 0xF1 + 0x53 + 0x65 = 0x1A9,
    // giving A9.
    EXPECT_EQ(Read(), "[Quil]\r\nUpdateTime=00F1536500000000A9\r\n");
    EXPECT_EQ(LoadUpdateTime(file_), 1700000000);
    ASSERT_TRUE(SaveUpdateTime(file_, -86400));
    EXPECT_EQ(LoadUpdateTime(file_), -86400);
    // The same bytes with check byte AA fail the check and load as no value.
    Write("[Quil]\nUpdateTime=00F1536500000000AA\n");
    EXPECT_EQ(LoadUpdateTime(file_), std::nullopt);
}

TEST(CustomPaletteFile, StaysInThePalettesFolder) {
    const fs::path home = "/home/ann/quil";
    // Only a plain file name is accepted, joined under the palettes folder. An empty name, dot
    // names, and names containing either kind of slash give nullopt.
    EXPECT_EQ(CustomPaletteFile(home, "soft.pal"), home / "palettes" / "soft.pal");
    for (std::string_view bad : {"", ".", "..", "../Quil.ini", "sub/x.pal", "..\\x.pal"})
        EXPECT_EQ(CustomPaletteFile(home, bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace quil
