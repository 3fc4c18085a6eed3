// The libretro core as a frontend sees it: our small frontend (support/libretro_frontend.h)
// loads the built quil_libretro.so, runs our test programs in it and reads back what the core
// hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/headless_run.h"
#include "support/cartridge_fixtures.h"
#include "support/libretro_frontend.h"
#include "support/quil_run_process.h"
#include "support/test_consoles.h"
#include "video/frame_presenter.h"

namespace quil {
namespace {

using test::LibretroFrontend;
using test::TestRomPath;

uint64_t Fnv(const uint32_t* pixels, size_t count) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t p = 0; p < count; ++p) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixels[p] >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

// A byte of the CPU's address space through the memory map the core declared.
uint8_t MappedByte(const LibretroFrontend& f, size_t address) {
    for (const retro_memory_descriptor& d : f.memoryMap) {
        if ((address & d.select) != d.start) continue;
        return static_cast<const uint8_t*>(d.ptr)[d.offset + ((address - d.start) % d.len)];
    }
    ADD_FAILURE() << "address not mapped: " << address;
    return 0;
}

uint8_t SystemRam(LibretroFrontend& f, size_t address) {
    EXPECT_EQ(f.memorySize(RETRO_MEMORY_SYSTEM_RAM), 0x800u);
    return static_cast<const uint8_t*>(f.memoryData(RETRO_MEMORY_SYSTEM_RAM))[address];
}

std::string Option(const LibretroFrontend& f, const std::string& key) {
    for (const auto& o : f.options) {
        if (o.key == key) return o.desc;
    }
    return "";
}

TEST(LibretroCore, InfoOptionsAndControllersAreWhatTheFrontendSees) {
    LibretroFrontend f;
    retro_system_info info{};
    f.getSystemInfo(&info);
    EXPECT_STREQ(info.library_name, "Quil");
    EXPECT_STREQ(info.valid_extensions, "nes|zip|nsf");
    EXPECT_TRUE(info.need_fullpath);

    // The .info file the frontends read agrees with the core.
    const std::string infoFile = test::ReadText(QUIL_LIBRETRO_INFO);
    EXPECT_NE(infoFile.find("supported_extensions = \"nes|zip|nsf\""), std::string::npos);
    EXPECT_NE(infoFile.find(std::string("display_version = \"") + info.library_version + "\""),
              std::string::npos);

    struct Expected {
        const char* key;
        const char* defaultValue;
        std::vector<std::string> values;
    };
    const Expected expected[] = {
        {"quil_region", "auto", {"auto", "ntsc", "pal"}},
        {"quil_timing_model", "scanline", {"scanline", "cycle"}},
        {"quil_palette", "yuv", {"yuv", "rgb", "custom"}},
        {"quil_overscan_crop", "enabled", {"enabled", "disabled"}},
    };
    ASSERT_EQ(f.options.size(), std::size(expected));
    for (size_t i = 0; i < f.options.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(f.options[i].key, expected[i].key);
        EXPECT_EQ(f.options[i].defaultValue, expected[i].defaultValue);
        EXPECT_EQ(f.options[i].values, expected[i].values);
        EXPECT_FALSE(f.options[i].desc.empty());
    }
    EXPECT_EQ(Option(f, "quil_overscan_crop"), "Crop overscan");

    ASSERT_EQ(f.ports.size(), 2u);
    ASSERT_EQ(f.ports[0].size(), 1u);
    EXPECT_EQ(f.ports[0][0].second, unsigned{RETRO_DEVICE_JOYPAD});
    ASSERT_EQ(f.ports[1].size(), 2u);
    EXPECT_EQ(f.ports[1][1].first, "Zapper");
    EXPECT_EQ(f.ports[1][1].second, unsigned{RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_LIGHTGUN, 0)});
}

TEST(LibretroCore, OptionTextsFollowTheFrontendsLanguage) {
    LibretroFrontend f(RETRO_LANGUAGE_GERMAN);
    EXPECT_EQ(Option(f, "quil_overscan_crop"), "Overscan abschneiden");
    ASSERT_EQ(f.ports.size(), 2u);
    EXPECT_EQ(f.ports[0][0].first, "Joypad");
}

TEST(LibretroCore, FrameRateSoundRateAndPictureFollowRegionAndCrop) {
    struct Case {
        const char* region;
        const char* crop;
        double fps;
        unsigned height;
    };
    const Case cases[] = {
        {"auto", "enabled", 60.0988, 224},
        {"pal", "enabled", 50.0070, 224},
        {"ntsc", "disabled", 60.0988, 240},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.region) + " " + t.crop);
        LibretroFrontend f;
        f.SetOption("quil_region", t.region);
        f.SetOption("quil_overscan_crop", t.crop);
        ASSERT_TRUE(f.LoadGame(TestRomPath("sprites.nes")));
        EXPECT_TRUE(f.pixelFormatXrgb);
        retro_system_av_info av{};
        f.getAvInfo(&av);
        EXPECT_NEAR(av.timing.fps, t.fps, 0.0001);
        // Each frame brings 735 (NTSC) or 882 (PAL) samples.
        EXPECT_NEAR(av.timing.sample_rate / av.timing.fps, t.fps > 55 ? 735 : 882, 1e-6);
        EXPECT_EQ(av.geometry.base_width, 256u);
        EXPECT_EQ(av.geometry.base_height, t.height);
        EXPECT_EQ(av.geometry.max_height, 240u);
        f.RunFrames(2);
        EXPECT_EQ(f.frameWidth, 256u);
        EXPECT_EQ(f.frameHeight, t.height);
        // One batch a frame; the first frame after power-up starts at line 0 and is short.
        ASSERT_EQ(f.soundBatches.size(), 2u);
        EXPECT_EQ(f.soundBatches[1], t.fps > 55 ? 735u : 882u);
    }

    // Changing the crop while the game runs changes the picture at the next frame.
    LibretroFrontend f;
    ASSERT_TRUE(f.LoadGame(TestRomPath("sprites.nes")));
    f.SetOption("quil_overscan_crop", "disabled");
    f.RunFrames(1);
    EXPECT_EQ(f.geometry.base_height, 240u);
    EXPECT_EQ(f.frameHeight, 240u);
}

// The core's frames and sound are quil-run's: the same program run for the same number of
// frames gives the same picture (quil-run's colour indices through the same palette) and the
// same samples (quil-run's WAV file, the core's left and right channels).
TEST(LibretroCore, FramesAndSoundAreQuilRuns) {
    constexpr int kFrames = 60;
    for (const char* rom : {"scroll_split.nes", "state_mmc3.nes", "vrc6_tones.nes"}) {
        SCOPED_TRACE(rom);
        test::TempDir dir;
        run::RunOptions options;
        options.file = TestRomPath(rom);
        options.frames = kFrames;
        options.framesGiven = true;
        options.wavFile = dir.Path("run.wav");
        run::Session session(options);
        ASSERT_EQ(run::Run(session, nullptr, nullptr), run::kExitOk);
        std::vector<uint32_t> picture(256 * 240);
        DrawColourIndices(*session.console, 0, 240, picture.data());
        const std::vector<int16_t> wav = test::ReadWavSamples(options.wavFile);

        LibretroFrontend f;
        f.SetOption("quil_palette", "rgb");  // quil-run's palette
        f.SetOption("quil_overscan_crop", "disabled");
        ASSERT_TRUE(f.LoadGame(TestRomPath(rom)));
        f.RunFrames(kFrames);
        ASSERT_EQ(f.framePixels.size(), picture.size());
        EXPECT_EQ(f.FrameHash(), Fnv(picture.data(), picture.size()));

        ASSERT_EQ(f.sound.size(), 2 * wav.size());
        size_t differing = 0;
        for (size_t i = 0; i < wav.size(); ++i) {
            if (f.sound[2 * i] != wav[i] || f.sound[2 * i + 1] != wav[i]) ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST(LibretroCore, StatesRoundTripAndDamagedOrMisSizedStatesAreRefused) {
    LibretroFrontend f;
    ASSERT_TRUE(f.LoadGame(TestRomPath("state_mmc3.nes")));
    f.RunFrames(30);
    const size_t size = f.serializeSize();
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> state(size);
    ASSERT_TRUE(f.serialize(state.data(), size));
    EXPECT_EQ(std::string(state.begin(), state.begin() + 3), "QST");

    auto play = [&f] {
        std::vector<uint64_t> hashes;
        const size_t soundBefore = f.sound.size();
        for (int i = 0; i < 20; ++i) {
            f.RunFrames(1);
            hashes.push_back(f.FrameHash());
        }
        return std::make_pair(hashes,
                              std::vector<int16_t>(f.sound.begin() + soundBefore, f.sound.end()));
    };
    const auto first = play();
    ASSERT_TRUE(f.unserialize(state.data(), size));
    EXPECT_EQ(play(), first);
    EXPECT_EQ(f.serializeSize(), size);

    // A state of another game of the same size, a damaged identity and a wrong size are refused,
    // and the game goes on as if nothing had been offered.
    std::vector<uint8_t> damaged = state;
    damaged[size - 1] ^= 0x01;
    ASSERT_TRUE(f.unserialize(state.data(), size));
    const auto reference = play();
    struct Refused {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Refused> refused = {{"damaged identity", damaged},
                                    {"one byte short", {state.begin(), state.end() - 1}},
                                    {"one byte long", state}};
    refused.back().bytes.push_back(0);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(f.unserialize(state.data(), size));
        EXPECT_FALSE(f.unserialize(r.bytes.data(), r.bytes.size()));
        EXPECT_EQ(play(), reference);
    }
}

TEST(LibretroCore, StateOfAnotherGameIsRefused) {
    std::vector<uint8_t> foreign;
    {
        LibretroFrontend f;
        ASSERT_TRUE(f.LoadGame(TestRomPath("sprites.nes")));
        f.RunFrames(5);
        foreign.resize(f.serializeSize());
        ASSERT_TRUE(f.serialize(foreign.data(), foreign.size()));
    }
    LibretroFrontend f;
    ASSERT_TRUE(f.LoadGame(TestRomPath("scroll_split.nes")));
    f.RunFrames(5);
    ASSERT_EQ(f.serializeSize(), foreign.size());  // same board, same size: only the game differs
    EXPECT_FALSE(f.unserialize(foreign.data(), foreign.size()));
}

TEST(LibretroCore, BatteryRamIsTheFrontendsSaveRam) {
    std::vector<uint8_t> saved;
    {
        LibretroFrontend f;
        ASSERT_TRUE(f.LoadGame(TestRomPath("battery_boots.nes")));
        ASSERT_EQ(f.memorySize(RETRO_MEMORY_SAVE_RAM), 0x2000u);
        f.RunFrames(2);
        auto* ram = static_cast<uint8_t*>(f.memoryData(RETRO_MEMORY_SAVE_RAM));
        EXPECT_EQ(ram[0x10], 1);  // the first boot
        EXPECT_EQ(MappedByte(f, 0x6010), 1);
        saved.assign(ram, ram + 0x2000);
    }
    {
        // The frontend puts its save file into the RAM after loading, before the first frame.
        saved[0] = 0xAB;
        saved[15] = 0xCD;
        LibretroFrontend f;
        ASSERT_TRUE(f.LoadGame(TestRomPath("battery_boots.nes")));
        std::memcpy(f.memoryData(RETRO_MEMORY_SAVE_RAM), saved.data(), saved.size());
        f.RunFrames(2);
        EXPECT_EQ(static_cast<uint8_t*>(f.memoryData(RETRO_MEMORY_SAVE_RAM))[0x10], 2);
        EXPECT_EQ(SystemRam(f, 0x400), 0xAB);
        EXPECT_EQ(SystemRam(f, 0x40F), 0xCD);
    }

    // A cartridge without a battery has no save RAM for the frontend to keep.
    LibretroFrontend plain;
    ASSERT_TRUE(plain.LoadGame(TestRomPath("sprites.nes")));
    EXPECT_EQ(plain.memorySize(RETRO_MEMORY_SAVE_RAM), 0u);
    EXPECT_EQ(plain.memoryData(RETRO_MEMORY_SAVE_RAM), nullptr);
}

TEST(LibretroCore, CheatsReachTheGame) {
    struct Case {
        const char* rom;
        const char* code;  // as the frontend hands it over
        uint16_t address;
        uint8_t value;  // what the game has there after a few frames
    };
    const Case cases[] = {
        {"cheat_ram.nes", nullptr, 0x0310, 0},            // no cheat: the lives run out
        {"cheat_ram.nes", "0310-03", 0x0310, 3},          // raw code holds the lives
        {"cheat_ram.nes", "0300-01+0310-05", 0x0310, 5},  // two codes in one entry
        {"cheat_unrom.nes", "ZIAPAE", 0x0300, 0x5A},      // Game Genie on the ROM
        {"cheat_unrom.nes", "ziapae", 0x0300, 0x5A},      // as some cheat files spell it
        {"cheat_ram.nes", "0310-0", 0x0310, 0},           // does not parse: no cheat
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.code ? t.code : "none");
        LibretroFrontend f;
        ASSERT_TRUE(f.LoadGame(TestRomPath(t.rom)));
        if (t.code) f.cheatSet(0, true, t.code);
        f.RunFrames(8);
        EXPECT_EQ(SystemRam(f, t.address), t.value);
        if (t.code && std::strcmp(t.code, "0310-0") == 0) {
            ASSERT_FALSE(f.messages.empty());
            EXPECT_EQ(f.messages.back(), "Invalid cheat code: 0310-0");
        }
    }

    // Switching the entry off, and resetting the list, give the game its own memory back.
    LibretroFrontend f;
    ASSERT_TRUE(f.LoadGame(TestRomPath("cheat_unrom.nes")));
    f.cheatSet(0, true, "ZIAPAE");
    f.RunFrames(3);
    f.cheatSet(0, false, "ZIAPAE");
    f.RunFrames(3);
    EXPECT_EQ(SystemRam(f, 0x0300), 0x11);
    f.cheatSet(1, true, "ZIAPAE");
    f.cheatReset();
    f.RunFrames(3);
    EXPECT_EQ(SystemRam(f, 0x0300), 0x11);
}

TEST(LibretroCore, BothPortsAndTheZapperReachTheGame) {
    {
        LibretroFrontend f;
        ASSERT_TRUE(f.LoadGame(TestRomPath("netplay_pads.nes")));
        f.joypad[0] = 1 << RETRO_DEVICE_ID_JOYPAD_A | 1 << RETRO_DEVICE_ID_JOYPAD_RIGHT;
        f.joypad[1] = 1 << RETRO_DEVICE_ID_JOYPAD_START | 1 << RETRO_DEVICE_ID_JOYPAD_UP;
        f.RunFrames(10);
        EXPECT_EQ(MappedByte(f, 0x6000), 0x81);
        EXPECT_EQ(MappedByte(f, 0x6001), 0x18);
        // Turbo B (the pad's Y) presses B two frames of four.
        f.joypad = {1 << RETRO_DEVICE_ID_JOYPAD_Y, 0};
        int pressed = 0;
        for (int i = 0; i < 8; ++i) {
            f.RunFrames(1);
            pressed += MappedByte(f, 0x6000) == 0x02;
        }
        EXPECT_EQ(pressed, 4);
    }

    struct Case {
        test::Lightgun gun;
        uint8_t byte;  // what $4017 reads in vertical blank
    };
    const Case cases[] = {
        {{0, 0, false, true}, 0x50},   // at the white picture, trigger pulled: light, trigger
        {{0, 0, false, false}, 0x40},  // light, trigger released
        {{0, 0, true, true}, 0x00},    // off the picture
    };
    for (const Case& t : cases) {
        LibretroFrontend f;  // the YUV palette's $30 is the white the Zapper sees
        ASSERT_TRUE(f.LoadGame(TestRomPath("zapper_probe.nes")));
        f.setPortDevice(1, RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_LIGHTGUN, 0));
        f.gun = t.gun;
        f.RunFrames(5);
        EXPECT_EQ(SystemRam(f, 0x300), t.byte) << t.gun.offscreen << t.gun.trigger;
    }
}

TEST(LibretroCore, DamagedFilesFailWithTheLoadersMessage) {
    test::TempDir dir;
    std::vector<uint8_t> truncated = test::ReadFile(TestRomPath("sprites.nes"));
    truncated.resize(100);
    test::WriteFile(dir.Path("truncated.nes"), truncated);
    test::WriteFile(dir.Path("garbage.nes"), std::vector<uint8_t>(4096, 0x5A));
    test::WriteFile(dir.Path("garbage.zip"), std::vector<uint8_t>(300, 0x50));
    test::WriteFile(dir.Path("game.txt"), truncated);
    test::ImageSpec spec;
    spec.mapper = 240;
    test::WriteFile(dir.Path("mapper.nes"), test::MakeImage(spec));
    test::WriteFile(dir.Path("bad.nsf"), std::vector<uint8_t>(200, 0));
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {dir.Path("truncated.nes"), "Error: file missing or corrupt"},
        {dir.Path("garbage.nes"), "Error: file missing or corrupt"},
        {dir.Path("garbage.zip"), "Error: file missing or corrupt"},
        {dir.Path("missing.nes"), "Error: file missing or corrupt"},
        {dir.Path("game.txt"), "Error: Unknown file extension"},
        {dir.Path("mapper.nes"), "Error: Mapper #240 unsupported"},
        {dir.Path("bad.nsf"), "Error: Failed to load NSF"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.file);
        LibretroFrontend f;
        EXPECT_FALSE(f.LoadGame(t.file));
        ASSERT_FALSE(f.messages.empty());
        EXPECT_EQ(f.messages.back(), t.message);
        EXPECT_EQ(f.serializeSize(), 0u);
        EXPECT_EQ(f.memoryData(RETRO_MEMORY_SYSTEM_RAM), nullptr);
    }
}

TEST(LibretroCore, NsfFilesPlayWithTheirScreenAndNoStates) {
    LibretroFrontend f;
    ASSERT_TRUE(f.LoadGame(TestRomPath("nsf_all_chips.nsf")));
    retro_system_av_info av{};
    f.getAvInfo(&av);
    EXPECT_NEAR(av.timing.fps, 60.0988, 0.0001);
    f.RunFrames(30);
    EXPECT_EQ(f.serializeSize(), 0u);
    EXPECT_EQ(f.soundBatches.size(), 30u);
    EXPECT_TRUE(std::any_of(f.sound.begin(), f.sound.end(), [](int16_t s) { return s != 0; }));
    EXPECT_TRUE(std::any_of(f.framePixels.begin(), f.framePixels.end(),
                            [](uint32_t p) { return p == 0xFFFFFF; }));  // the screen's text
}

}  // namespace
}  // namespace quil
