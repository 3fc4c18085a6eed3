// quil-run --netplay end to end: two processes meet through a loopback Kaillera server, each
// with its own scripted controller, and must end on the same picture.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/kaillera_test_server.h"
#include "support/quil_run_process.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

// Bounded: a run that cannot meet its peer ends by itself; timeout is the last resort.
test::RunResult RunQuil(const std::string& arguments) {
    return test::RunQuilRun(arguments, 150);
}

TEST(QuilRunNetplay, TwoProcessesEndOnTheSameFrame) {
    const std::string rom = "'" + test::TestRomPath("netplay_pads.nes") + "'";
    const std::string aliceButtons = "--buttons 10:A,50:START+UP,300:B+LEFT,900:,1200:RIGHT";
    const std::string bobButtons = "--buttons 20:B,80:SELECT,450:A+DOWN,1000:UP,1500:";
    const test::RunResult solo = RunQuil(rom + " --frames 1800 --frame-hash " + aliceButtons);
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
        test::RunResult alice, bob;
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
        EXPECT_FALSE(test::FrameHashLine(alice.output).empty()) << alice.output;
        EXPECT_EQ(test::FrameHashLine(alice.output), test::FrameHashLine(bob.output));
        // Bob's buttons reached Alice's machine: her picture is not the one she gets alone.
        EXPECT_NE(test::FrameHashLine(alice.output), test::FrameHashLine(solo.output));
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
        const test::RunResult r = RunQuil(rom + " " + c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace quil
