// Third-party test ROMs, each run in-process exactly as quil-run --blargg runs it (the frame
// loop with sound on, since several CPU tests time themselves by the APU length counter).
//
// Where a ROM passes, it must keep passing. Where it fails because of how this emulator is
// built — a PPU that works a scanline at a time, an APU rendered in four blocks a frame with no
// frame interrupt and no $4017 effects, no open bus, no dummy reads, official opcodes only —
// the row records the failure code we see as the designed behaviour, with the reason, so that
// a change in it is noticed. ROMs whose board is not built yet are skipped until it is.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <string>

#include "boards/board.h"
#include "runner/frame_report.h"
#include "runner/headless_run.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

enum class Verdict {
    kPass,      // the protocol reports a pass
    kFailCode,  // the protocol reports failure `code`
    kScreen,    // the screen shows `text`
};

struct RomCase {
    const char* path;  // under the shared test ROM folder
    uint32_t frames;   // the most a run takes; $6000 ROMs stop as soon as they report
    Verdict verdict;
    int code = 0;
    const char* text = nullptr;    // kScreen: a line of the verdict
    const char* reason = nullptr;  // why this failure is the designed behaviour
};

constexpr Verdict kPass = Verdict::kPass;
constexpr Verdict kFail = Verdict::kFailCode;
constexpr Verdict kScreen = Verdict::kScreen;

// Reasons shared by several rows.
constexpr const char* kUnofficial = "unofficial opcodes other than $07 and $89 are 2-cycle NOPs";
constexpr const char* kDotTiming = "the PPU works a scanline at a time: no dot-exact flag timing";
constexpr const char* kNmiLine =
    "NMI is raised at the end of line 241, a line after the vblank flag, not at a dot";
constexpr const char* kOddFrame =
    "no odd-frame dot skip; with background and sprites on, line 261 runs 60 extra CPU cycles";
constexpr const char* kNoFrameIrq = "the APU has no frame interrupt";
constexpr const char* kNo4017 =
    "$4017 has no effect: length counters are clocked only at lines 65 and 195";
constexpr const char* kBlockApu = "the APU is rendered in blocks, four times a frame";
constexpr const char* kNoDummyReads = "the CPU makes no dummy reads";

const RomCase kCases[] = {
    // CPU
    {"cpu/instr_test-v5/rom_singles/01-basics.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/02-implied.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/03-immediate.nes", 600, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/04-zero_page.nes", 600, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/05-zp_xy.nes", 900, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/06-absolute.nes", 600, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/07-abs_xy.nes", 1200, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/08-ind_x.nes", 600, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/09-ind_y.nes", 600, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_test-v5/rom_singles/10-branches.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/11-stack.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/12-jmp_jsr.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/13-rts.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/14-rti.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/15-brk.nes", 600, kPass},
    {"cpu/instr_test-v5/rom_singles/16-special.nes", 600, kPass},
    {"cpu/instr_test-v5/official_only.nes", 2400, kPass},
    {"cpu/instr_test-v5/all_instrs.nes", 2700, kFail, 1, nullptr, kUnofficial},
    {"cpu/instr_misc/rom_singles/01-abs_x_wrap.nes", 600, kPass},
    {"cpu/instr_misc/rom_singles/02-branch_wrap.nes", 600, kPass},
    {"cpu/instr_misc/rom_singles/03-dummy_reads.nes", 600, kFail, 3, nullptr, kNoDummyReads},
    {"cpu/instr_misc/rom_singles/04-dummy_reads_apu.nes", 600, kFail, 2, nullptr, kNoDummyReads},
    {"cpu/instr_misc/instr_misc.nes", 900, kFail, 1, nullptr, kNoDummyReads},
    {"cpu/instr_timing/rom_singles/1-instr_timing.nes", 1500, kFail, 3, nullptr,
     "unofficial NOPs take 2 cycles and $89 takes 4"},
    {"cpu/instr_timing/rom_singles/2-branch_timing.nes", 600, kPass},
    {"cpu/instr_timing/instr_timing.nes", 1800, kFail, 1, nullptr,
     "unofficial NOPs take 2 cycles and $89 takes 4"},
    {"cpu/cpu_reset/ram_after_reset.nes", 600, kPass},
    {"cpu/cpu_reset/registers.nes", 600, kPass},
    {"cpu/branch_timing_tests/1.Branch_Basics.nes", 60, kPass},
    {"cpu/branch_timing_tests/2.Backward_Branch.nes", 60, kPass},
    {"cpu/branch_timing_tests/3.Forward_Branch.nes", 60, kPass},
    {"cpu/cpu_timing_test6/cpu_timing_test.nes", 900, kScreen, 0, "PASSED"},
    {"cpu/blargg_nes_cpu_test5/official.nes", 900, kScreen, 0, "All tests complete"},
    // The full set stalls in its unofficial immediate opcodes and never completes.
    {"cpu/blargg_nes_cpu_test5/cpu.nes", 1140, kScreen, 0, "02-immediate", kUnofficial},

    // PPU
    {"ppu/blargg_ppu_tests_2005.09.15b/palette_ram.nes", 60, kPass},
    {"ppu/blargg_ppu_tests_2005.09.15b/power_up_palette.nes", 60, kPass},
    {"ppu/blargg_ppu_tests_2005.09.15b/sprite_ram.nes", 60, kPass},
    {"ppu/blargg_ppu_tests_2005.09.15b/vram_access.nes", 60, kPass},
    {"ppu/blargg_ppu_tests_2005.09.15b/vbl_clear_time.nes", 60, kFail, 2, nullptr, kDotTiming},
    {"ppu/oam_read/oam_read.nes", 600, kPass},
    {"ppu/oam_stress/oam_stress.nes", 3000, kFail, 1, nullptr,
     "sprite attribute bytes keep bits 2-4 as written"},
    {"ppu/ppu_vbl_nmi/rom_singles/01-vbl_basics.nes", 600, kPass},
    {"ppu/ppu_vbl_nmi/rom_singles/02-vbl_set_time.nes", 600, kFail, 1, nullptr, kDotTiming},
    {"ppu/ppu_vbl_nmi/rom_singles/03-vbl_clear_time.nes", 600, kFail, 1, nullptr, kDotTiming},
    {"ppu/ppu_vbl_nmi/rom_singles/04-nmi_control.nes", 600, kFail, 3, nullptr, kNmiLine},
    {"ppu/ppu_vbl_nmi/rom_singles/05-nmi_timing.nes", 600, kFail, 1, nullptr, kNmiLine},
    {"ppu/ppu_vbl_nmi/rom_singles/06-suppression.nes", 600, kFail, 1, nullptr, kDotTiming},
    {"ppu/ppu_vbl_nmi/rom_singles/07-nmi_on_timing.nes", 600, kFail, 1, nullptr, kNmiLine},
    {"ppu/ppu_vbl_nmi/rom_singles/08-nmi_off_timing.nes", 600, kFail, 1, nullptr, kNmiLine},
    {"ppu/ppu_vbl_nmi/rom_singles/09-even_odd_frames.nes", 600, kFail, 3, nullptr, kOddFrame},
    {"ppu/ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes", 600, kFail, 2, nullptr, kOddFrame},
    {"ppu/ppu_vbl_nmi/ppu_vbl_nmi.nes", 2000, kFail, 1, nullptr, kDotTiming},
    {"ppu/sprite_hit_tests_2005.10.05/01.basics.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/02.alignment.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/03.corners.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/04.flip.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/05.left_clip.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/06.right_edge.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/07.screen_bottom.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/08.double_height.nes", 60, kPass},
    {"ppu/sprite_hit_tests_2005.10.05/09.timing_basics.nes", 120, kFail, 3, nullptr, kDotTiming},
    {"ppu/sprite_hit_tests_2005.10.05/10.timing_order.nes", 120, kFail, 3, nullptr, kDotTiming},
    {"ppu/sprite_hit_tests_2005.10.05/11.edge_timing.nes", 120, kPass},
    {"ppu/sprite_overflow_tests/1.Basics.nes", 120, kPass},
    {"ppu/sprite_overflow_tests/2.Details.nes", 60, kPass},
    {"ppu/sprite_overflow_tests/3.Timing.nes", 180, kFail, 2, nullptr, kDotTiming},
    {"ppu/sprite_overflow_tests/4.Obscure.nes", 60, kFail, 2, nullptr,
     "the overflow search has no hardware quirk of taking other sprite bytes as Y"},
    {"ppu/sprite_overflow_tests/5.Emulator.nes", 60, kPass},
    {"ppu/vbl_nmi_timing/1.frame_basics.nes", 240, kFail, 5, nullptr, kOddFrame},
    {"ppu/vbl_nmi_timing/2.vbl_timing.nes", 180, kFail, 8, nullptr, kDotTiming},
    {"ppu/vbl_nmi_timing/3.even_odd_frames.nes", 120, kFail, 3, nullptr, kOddFrame},
    {"ppu/vbl_nmi_timing/4.vbl_clear_timing.nes", 180, kPass},
    {"ppu/vbl_nmi_timing/5.nmi_suppression.nes", 240, kFail, 2, nullptr, kDotTiming},
    {"ppu/vbl_nmi_timing/6.nmi_disable.nes", 180, kFail, 3, nullptr, kNmiLine},
    {"ppu/vbl_nmi_timing/7.nmi_timing.nes", 180, kFail, 2, nullptr, kNmiLine},

    // APU
    {"apu/apu_test/rom_singles/1-len_ctr.nes", 600, kFail, 4, nullptr, kNo4017},
    {"apu/apu_test/rom_singles/2-len_table.nes", 600, kFail, 1, nullptr, kNo4017},
    {"apu/apu_test/rom_singles/3-irq_flag.nes", 600, kFail, 4, nullptr, kNoFrameIrq},
    {"apu/apu_test/rom_singles/4-jitter.nes", 600, kFail, 3, nullptr, kNoFrameIrq},
    {"apu/apu_test/rom_singles/5-len_timing.nes", 600, kFail, 3, nullptr, kNo4017},
    {"apu/apu_test/rom_singles/6-irq_flag_timing.nes", 600, kFail, 3, nullptr, kNoFrameIrq},
    {"apu/apu_test/rom_singles/7-dmc_basics.nes", 600, kFail, 3, nullptr,
     "setting $4015 bit 4 does not restart a finished DMC sample"},
    {"apu/apu_test/rom_singles/8-dmc_rates.nes", 600, kFail, 3, nullptr, kBlockApu},
    {"apu/apu_test/apu_test.nes", 900, kFail, 1, nullptr, kNo4017},
    {"apu/blargg_apu_2005.07.30/01.len_ctr.nes", 60, kFail, 4, nullptr, kNo4017},
    {"apu/blargg_apu_2005.07.30/02.len_table.nes", 60, kFail, 2, nullptr, kNo4017},
    {"apu/blargg_apu_2005.07.30/03.irq_flag.nes", 60, kFail, 4, nullptr, kNoFrameIrq},
    {"apu/blargg_apu_2005.07.30/04.clock_jitter.nes", 60, kFail, 3, nullptr, kNoFrameIrq},
    {"apu/blargg_apu_2005.07.30/05.len_timing_mode0.nes", 60, kFail, 3, nullptr, kBlockApu},
    {"apu/blargg_apu_2005.07.30/06.len_timing_mode1.nes", 60, kFail, 3, nullptr, kNo4017},
    {"apu/blargg_apu_2005.07.30/07.irq_flag_timing.nes", 60, kFail, 3, nullptr, kNoFrameIrq},
    {"apu/blargg_apu_2005.07.30/08.irq_timing.nes", 60, kFail, 4, nullptr, kNoFrameIrq},
    {"apu/blargg_apu_2005.07.30/09.reset_timing.nes", 60, kFail, 4, nullptr, kNoFrameIrq},
    {"apu/blargg_apu_2005.07.30/10.len_halt_timing.nes", 60, kFail, 3, nullptr, kBlockApu},
    {"apu/blargg_apu_2005.07.30/11.len_reload_timing.nes", 60, kFail, 2, nullptr, kBlockApu},
};

// Test names and failure messages show the ROM, not the bytes of the row.
void PrintTo(const RomCase& rc, std::ostream* os) {
    *os << rc.path;
}

// The mapper number in an iNES header, or -1 when the file cannot be read.
int MapperOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t h[16] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return -1;
    return (h[6] >> 4) | (h[7] & 0xF0);
}

class ThirdPartyRom : public testing::TestWithParam<RomCase> {};

TEST_P(ThirdPartyRom, GivesItsRecordedOutcome) {
    const RomCase& rc = GetParam();
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    const std::string path = test::SharedRomPath(rc.path);
    const int mapper = MapperOf(path);
    ASSERT_GE(mapper, 0) << path;
    if (!SelectBoard(static_cast<uint32_t>(mapper))) {
        GTEST_SKIP() << "board for mapper " << mapper << " not built yet";
    }
    if (rc.reason) RecordProperty("designed_failure", rc.reason);

    run::RunOptions options;
    options.file = path;
    options.frames = rc.frames;
    options.framesGiven = true;
    options.blargg = rc.verdict != kScreen;
    run::Session session(options);
    ASSERT_NE(run::Run(session, nullptr, nullptr), run::kExitError) << path;
    const run::RunOutcome& out = session.outcome;

    switch (rc.verdict) {
        case kPass:
            ASSERT_TRUE(out.result) << "no result after " << out.frames << " frames";
            EXPECT_TRUE(out.result->passed) << run::FormatResult(*out.result);
            break;
        case kFail:
            ASSERT_TRUE(out.result) << "no result after " << out.frames << " frames";
            EXPECT_FALSE(out.result->passed) << "now passes; update the table";
            EXPECT_EQ(out.result->code, rc.code)
                << run::FormatResult(*out.result) << "\n(designed: " << rc.reason << ")";
            break;
        case kScreen: {
            const std::string screen = run::ScreenText(*session.console);
            EXPECT_NE(screen.find(rc.text), std::string::npos) << screen;
            if (rc.reason) {
                // A designed stall: the ROM never reaches its final line.
                EXPECT_EQ(screen.find("All tests complete"), std::string::npos) << screen;
                EXPECT_EQ(screen.find("PASSED"), std::string::npos) << screen;
            }
            break;
        }
    }
}

std::string CaseName(const testing::TestParamInfo<RomCase>& info) {
    std::string name;
    for (const char* p = info.param.path; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name.substr(0, name.size() - 4);  // without "_nes"
}

INSTANTIATE_TEST_SUITE_P(Roms, ThirdPartyRom, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace quil
