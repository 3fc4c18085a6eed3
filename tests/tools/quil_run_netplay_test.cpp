// quil-run --netplay end to end: two processes meet through a loopback Kaillera server, each
// with its own scripted controller, and must end on the same picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>

#include "support/kaillera_test_server.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

struct Result {
    int exitCode = -1;
    std::string output;
};

Result RunQuil(const std::string& arguments) {
    // Bounded: a run that cannot meet its peer ends by itself; timeout is the last resort.
    const std::string command =
        std::string("timeout 150 '") + QUIL_RUN_PATH + "' " + arguments + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string HashLine(const std::string& output) {
    const size_t at = output.rfind("frame-hash: ");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

TEST(QuilRunNetplay, TwoProcessesEndOnTheSameFrame) {
    const std::string rom = "'" + test::TestRomPath("netplay_pads.nes") + "'";
    const std::string aliceButtons = "--buttons 10:A,50:START+UP,300:B+LEFT,900:,1200:RIGHT";
    const std::string bobButtons = "--buttons 20:B,80:SELECT,450:A+DOWN,1000:UP,1500:";
    const Result solo = RunQuil(rom + " --frames 1800 --frame-hash " + aliceButtons);
    ASSERT_EQ(solo.exitCode, 0) << solo.output;

    for (int loss : {0, 10}) {
        SCOPED_TRACE("loss " + std::to_string(loss));
        test::KailleraServerOptions options;
        options.lossPercent = loss;
        options.lifetimeMs = 170000;
        test::KailleraTestServer server(options);
        ASSERT_TRUE(server.Start());
        const std::string common =
            rom + " --frames 1800 --frame-hash --netplay " + server.address() + " ";
        Result alice, bob;
        std::thread a([&] {
            alice = RunQuil(common + "--netplay-name alice --netplay-create netplay_pads.nes " +
                            aliceButtons);
        });
        std::thread b(
            [&] { bob = RunQuil(common + "--netplay-name bob --netplay-join " + bobButtons); });
        a.join();
        b.join();
        EXPECT_EQ(alice.exitCode, 0) << alice.output;
        EXPECT_EQ(bob.exitCode, 0) << bob.output;
        EXPECT_FALSE(HashLine(alice.output).empty()) << alice.output;
        EXPECT_EQ(HashLine(alice.output), HashLine(bob.output));
        // Bob's buttons reached Alice's machine: her picture is not the one she gets alone.
        EXPECT_NE(HashLine(alice.output), HashLine(solo.output));
        EXPECT_EQ(alice.output.find("synchronization"), std::string::npos) << alice.output;
    }
}

TEST(QuilRunNetplay, NetplayOptionsAreCheckedBeforeTheRun) {
    const std::string rom = "'" + test::TestRomPath("netplay_pads.nes") + "'";
    struct Case {
        std::string arguments;
        std::string error;
    };
    const Case cases[] = {
        {"--netplay 127.0.0.1:1",
         "--netplay needs one of --netplay-create GAME and --netplay-join"},
        {"--netplay-join", "--netplay-create and --netplay-join need --netplay HOST:PORT"},
        {"--netplay 127.0.0.1:1 --netplay-join --netplay-players 1",
         "invalid value for --netplay-players: 1"},
    };
    for (const Case& c : cases) {
        const Result r = RunQuil(rom + " " + c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace quil
