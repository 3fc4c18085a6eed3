// The desktop program as a user meets it: started on a virtual X server with a game on the
// command line, its window photographed, keys typed at it, closed with SIGTERM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/home_folder.h"
#include "shell/settings.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

// A home folder whose settings skip the start-up dialog, so that the program goes straight to
// the window and the file named on the command line.
void MakeHomeWithoutStartupDialog(const fs::path& home) {
    fs::create_directories(home);
    Settings s = DefaultSettings(SettingsEnvironment{home});
    s.options2 &= ~kOptionShowStartupDialog;
    ASSERT_TRUE(SaveSettings(s, SettingsFilePath(home)));
}

bool Have(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// A picture read from a PPM file that ImageMagick converted.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    struct Rgb {
        int r, g, b;
    };
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    bool Red(int x, int y) const {
        const Rgb p = At(x, y);
        return p.r > 150 && p.g < 110 && p.b < 110;
    }
    bool White(int x, int y) const {
        const Rgb p = At(x, y);
        return p.r > 200 && p.g > 200 && p.b > 200;
    }
    bool Grey(int x, int y) const {
        const Rgb p = At(x, y);
        return p.r > 50 && p.r < 170 && std::abs(p.r - p.g) < 20 && std::abs(p.r - p.b) < 20;
    }
};

bool ReadPicture(const fs::path& png, Picture& out) {
    const fs::path ppm = fs::path(png).replace_extension(".ppm");
    if (std::system(("convert " + Quote(png.string()) + " " + Quote(ppm.string())).c_str()) != 0) {
        return false;
    }
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    return static_cast<size_t>(in.gcount()) == out.rgb.size();
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Where the 512 x 448 picture starts in the window: the first row of the upper red band is
// picture row 8, two window rows per picture row.
int PictureTop(const Picture& p) {
    for (int y = 0; y < p.height; ++y) {
        if (p.Red(p.width / 2, y)) return y - 16;
    }
    return -1;
}

// Runs the script's steps in dir under a virtual X server, with $DIR, $QUIL and the given
// variables set. The steps start quil in the background as $pid; afterwards it is asked to
// close (SIGTERM, as the window manager's close would), and its exit code lands in
// dir/exit-code. xvfb-run's -a looks for a free display from the given number up: starting each
// process somewhere else keeps test processes running side by side from choosing the same one.
int RunUnderXvfb(const fs::path& dir, const std::string& steps, const std::string& variables) {
    std::ofstream(dir / "run.sh") << "set -u\ncd \"$DIR\"\n"
                                  << steps << R"(
kill -TERM $pid
( sleep 30; kill -9 $pid 2>/dev/null ) &
watchdog=$!
wait $pid
echo $? > exit-code
kill $watchdog 2>/dev/null
exit 0
)";
    const std::string command =
        "DIR=" + Quote(dir.string()) + " QUIL=" + Quote(QUIL_PROGRAM_PATH) + variables +
        " timeout 180 xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) +
        " -s '-screen 0 1024x768x24' bash " + Quote((dir / "run.sh").string()) + " > " +
        Quote((dir / "xvfb.log").string()) + " 2>&1";
    return std::system(command.c_str());
}

TEST(QuilProgram, ShowsTheGameReactsToKeysAndShutsDownInOrder) {
    for (const char* tool : {"xvfb-run", "xdotool", "import", "convert", "timeout"}) {
        if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("quil_program_test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    MakeHomeWithoutStartupDialog(dir / "home");
    const std::string steps = R"(
QUIL_HOME="$DIR/home" SDL_AUDIODRIVER=dummy "$QUIL" "$ROM" > quil.log 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quil 1\.2$' | head -1)
if [ -z "$wid" ]; then echo "no window" >> quil.log; kill -9 $pid; exit 3; fi
sleep 2
import -window "$wid" start.png
xdotool windowfocus --sync "$wid"
xdotool keydown f
xdotool keydown Right
sleep 1.5
import -window "$wid" held.png
xdotool keyup f
xdotool keyup Right
sleep 1
import -window "$wid" released.png
)";
    const int status =
        RunUnderXvfb(dir, steps, " ROM=" + Quote(test::TestRomPath("pad_painter.nes")));
    ASSERT_EQ(status, 0) << ReadText(dir / "xvfb.log") << ReadText(dir / "quil.log");

    Picture start, held, released;
    ASSERT_TRUE(ReadPicture(dir / "start.png", start)) << ReadText(dir / "quil.log");
    ASSERT_TRUE(ReadPicture(dir / "held.png", held));
    ASSERT_TRUE(ReadPicture(dir / "released.png", released));

    // The window is as wide as the 512 x 448 picture, with the menu above and the status bar
    // below it.
    EXPECT_EQ(start.width, 512);
    const int top = PictureTop(start);
    ASSERT_GT(top, 0) << "the picture's red band was not found";
    EXPECT_GE(start.height, top + 448 + 10) << "room for the status bar";
    EXPECT_TRUE(start.Red(10, top + 2 * 210)) << "the lower band";
    const auto blockX = [](int block) { return 2 * (16 + 24 * block + 8); };
    const int blockY = top + 2 * 96;
    for (int block = 0; block < 8; ++block) {
        EXPECT_TRUE(start.Grey(blockX(block), blockY)) << "block " << block << " at start";
        const bool pressed = block == 0 || block == 7;  // F is A, the arrow is Right
        EXPECT_EQ(held.White(blockX(block), blockY), pressed) << "block " << block << " held";
        EXPECT_TRUE(released.Grey(blockX(block), blockY)) << "block " << block << " released";
    }

    EXPECT_EQ(ReadText(dir / "exit-code"), "0\n") << ReadText(dir / "quil.log");
    EXPECT_TRUE(fs::exists(dir / "home" / "Quil.ini")) << "settings are written at exit";
    const std::string ini = ReadText(dir / "home" / "Quil.ini");
    EXPECT_NE(ini.find("Main Left"), std::string::npos) << "the window position is kept";
    fs::remove_all(dir);
}

// A file named on the command line that does not exist: its error box opens over the window, and
// the window stays usable once it is closed. The sound device is missing too: the game would play
// silently, and Quil.ini keeps the sound switched on for the next start.
TEST(QuilProgram, CommandLineFaultShowsAnErrorBoxAndNoSoundDeviceKeepsTheSetting) {
    for (const char* tool : {"xvfb-run", "xdotool", "import", "timeout"}) {
        if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path dir = fs::path(::testing::TempDir()) / "quil_program_fault";
    fs::remove_all(dir);
    MakeHomeWithoutStartupDialog(dir / "home");
    const std::string steps = R"(
QUIL_HOME="$DIR/home" SDL_AUDIODRIVER=no-such-driver "$QUIL" "$DIR/missing.nes" > quil.log 2>&1 &
pid=$!
box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Error$' | head -1)
if [ -z "$box" ]; then echo "no error box" >> quil.log; kill -9 $pid; exit 3; fi
main=$(xdotool search --onlyvisible --name '^Quil 1\.2$' | head -1)
if [ -z "$main" ]; then echo "no main window under the box" >> quil.log; kill -9 $pid; exit 4; fi
sleep 0.5
import -window root error-box.png
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 1
if xdotool search --onlyvisible --name '^Error$' >/dev/null; then echo "box stays" >> quil.log; fi
)";
    ASSERT_EQ(RunUnderXvfb(dir, steps, ""), 0)
        << ReadText(dir / "xvfb.log") << ReadText(dir / "quil.log");
    EXPECT_TRUE(fs::exists(dir / "error-box.png"));
    EXPECT_EQ(ReadText(dir / "quil.log").find("box stays"), std::string::npos);
    EXPECT_EQ(ReadText(dir / "exit-code"), "0\n") << ReadText(dir / "quil.log");

    ASSERT_TRUE(fs::exists(dir / "home" / "Quil.ini"));
    const Settings saved = LoadSettings(dir / "home" / "Quil.ini", SettingsEnvironment{dir});
    EXPECT_TRUE(saved.options2 & kOptionAudioEnabled) << "sound stays on for the next start";
    EXPECT_NE(ReadText(dir / "home" / "dsound.log").find("SDL"), std::string::npos)
        << "the reason is logged";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quil
