// Battery-backed RAM: the .sav file in the save folder is read at power-up and written when the
// game is closed; cartridges without the battery bit never touch it; a failed write keeps the
// previous file.
#include "core/battery_ram.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/power_up.h"
#include "core/rom_loader.h"
#include "support/cartridge_fixtures.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kBattery = 0x02;  // header byte 6

struct BatteryFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Console> c = std::make_unique<Console>();
    std::vector<std::string> errors;

    void SetUp() override {
        c->saveFolder = dir.Path("saves");
        c->showError = [this](const std::string& text) { errors.push_back(text); };
    }

    // Writes Game.nes (or the name given) and opens it as the user would.
    bool Open(uint8_t byte6Flags, const std::string& name = "Game.nes") {
        const std::string path = dir.Path(name);
        fs::create_directories(fs::path(path).parent_path());
        WriteFile(path, MakeImage({0, 2, 1, byte6Flags}));
        RomLoadHost host;
        host.applyIps = false;
        return LoadRomFile(*c, host, path, true);
    }

    std::string SavPath() const { return dir.Path("saves/Game.sav"); }

    void WriteSaveRam(uint8_t salt) {
        for (uint32_t a = 0x6000; a < 0x8000; ++a) {
            WriteBus(*c, static_cast<uint16_t>(a), static_cast<uint8_t>(a * 3 + salt));
        }
    }
    Bytes SaveRam() const { return Bytes(c->cart.saveRam.begin(), c->cart.saveRam.end()); }
};

TEST_F(BatteryFixture, SaveRamSurvivesACloseAndTheNextPowerUp) {
    ASSERT_TRUE(Open(kBattery));
    EXPECT_EQ(BatteryFilePath(*c), SavPath());
    EXPECT_TRUE(fs::is_directory(dir.Path("saves"))) << "the folder is made when needed";
    WriteSaveRam(1);
    const Bytes written = SaveRam();
    ReleaseCartridge(*c);
    EXPECT_FALSE(c->cart.loaded());
    EXPECT_EQ(ReadFile(SavPath()), written);

    ASSERT_TRUE(Open(kBattery));
    EXPECT_EQ(SaveRam(), written);
    // Opening another game closes this one, which writes the file again.
    WriteSaveRam(2);
    const Bytes second = SaveRam();
    ASSERT_TRUE(Open(kBattery, "Other.nes"));
    EXPECT_EQ(ReadFile(SavPath()), second);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BatteryFixture, WithoutTheBatteryBitNoFileIsReadOrWritten) {
    fs::create_directories(dir.Path("saves"));
    WriteFile(SavPath(), Bytes(0x2000, 0xAB));
    ASSERT_TRUE(Open(0));
    EXPECT_EQ(SaveRam(), Bytes(0x2000, 0)) << "the file is not read";
    WriteSaveRam(5);
    ReleaseCartridge(*c);
    EXPECT_EQ(ReadFile(SavPath()), Bytes(0x2000, 0xAB)) << "nor written";

    fs::remove(SavPath());
    ASSERT_TRUE(Open(0));
    WriteSaveRam(5);
    ReleaseCartridge(*c);
    EXPECT_FALSE(fs::exists(SavPath()));
}

TEST_F(BatteryFixture, ShortAndLongFilesFillOnlyTheRam) {
    fs::create_directories(dir.Path("saves"));
    struct Case {
        size_t size;
        size_t filled;
    } cases[] = {{0x1000, 0x1000}, {0, 0}, {0x3000, 0x2000}};
    for (const Case& k : cases) {
        Bytes file(k.size);
        for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i % 251 + 1);
        WriteFile(SavPath(), file);
        ASSERT_TRUE(Open(kBattery));
        Bytes expected(0x2000, 0);
        std::copy(file.begin(), file.begin() + static_cast<long>(k.filled), expected.begin());
        EXPECT_EQ(SaveRam(), expected) << k.size;
        c->cart.flags &= ~kFlagBattery;  // close without writing the file back
        ReleaseCartridge(*c);
    }
}

TEST_F(BatteryFixture, ResetKeepsTheRamAndDoesNotRereadTheFile) {
    ASSERT_TRUE(Open(kBattery));
    WriteSaveRam(9);
    const Bytes live = SaveRam();
    WriteFile(SavPath(), Bytes(0x2000, 0x11));
    PowerUp(*c, kReset);
    EXPECT_EQ(SaveRam(), live);
}

TEST_F(BatteryFixture, BoardRamTakesThePlaceOfSaveRam) {
    ASSERT_TRUE(Open(kBattery));
    for (uint32_t kind : {2u, 3u}) {
        c->cart.boardRamKind = kind;
        c->cart.boardRam.assign(kind == 2 ? 0x4000 : 0x8000, 0);
        for (size_t i = 0; i < c->cart.boardRam.size(); ++i) {
            c->cart.boardRam[i] = static_cast<uint8_t>(i >> 6);
        }
        const Bytes ram = c->cart.boardRam;
        ASSERT_TRUE(SaveBatteryRam(*c));
        EXPECT_EQ(ReadFile(SavPath()), ram) << kind;
        std::fill(c->cart.boardRam.begin(), c->cart.boardRam.end(), 0);
        ASSERT_TRUE(LoadBatteryRam(*c));
        EXPECT_EQ(c->cart.boardRam, ram) << kind;
    }
}

TEST_F(BatteryFixture, GamesOfOneBaseNameShareTheFile) {
    ASSERT_TRUE(Open(kBattery, "a/Game.nes"));
    const std::string first = BatteryFilePath(*c);
    ReleaseCartridge(*c);
    ASSERT_TRUE(Open(kBattery, "b/Game.nes"));
    EXPECT_EQ(BatteryFilePath(*c), first);
    EXPECT_EQ(first, SavPath());
}

TEST_F(BatteryFixture, NoSaveFolderKeepsEverythingOffDisk) {
    c->saveFolder.clear();
    ASSERT_TRUE(Open(kBattery));
    WriteSaveRam(3);
    EXPECT_EQ(BatteryFilePath(*c), "");
    EXPECT_TRUE(LoadBatteryRam(*c));
    EXPECT_TRUE(SaveBatteryRam(*c));
    ReleaseCartridge(*c);
    EXPECT_FALSE(fs::exists(dir.Path("saves")));
}

TEST_F(BatteryFixture, AFileThatCannotBeOpenedIsReportedAndTheGameRunsZeroed) {
    fs::create_directories(SavPath());  // a folder where the file should be
    ASSERT_TRUE(Open(kBattery));
    EXPECT_EQ(SaveRam(), Bytes(0x2000, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error 21 loading SRAM from disk: " + SavPath());
    int error = 0;
    EXPECT_FALSE(LoadBatteryRam(*c, &error));
    EXPECT_EQ(error, EISDIR);
}

TEST_F(BatteryFixture, AFileThatCannotBeCreatedIsReportedAndTheGameClosedAnyway) {
    ASSERT_TRUE(Open(kBattery));
    WriteFile(dir.Path("blocker"), {1});
    c->saveFolder = dir.Path("blocker/saves");  // a file stands where a folder must be made
    ReleaseCartridge(*c);
    EXPECT_FALSE(c->cart.loaded());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error 20 saving SRAM to disk: " + dir.Path("blocker/saves/Game.sav"));
}

TEST_F(BatteryFixture, AWriteThatFailsHalfWayKeepsThePreviousFile) {
    ASSERT_TRUE(Open(kBattery));
    WriteSaveRam(4);
    ASSERT_TRUE(SaveBatteryRam(*c));
    const Bytes good = ReadFile(SavPath());
    WriteSaveRam(6);

    // A file size limit below the RAM's size fails the write as a full disk would.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 0x1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    const bool saved = SaveBatteryRam(*c, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadFile(SavPath()), good);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path("saves"))) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace quil::test
