// The loopback Kaillera test server as a program, for trying the client window by hand:
//   quil-test-kaillera-server [PORT [SECONDS]]
// listens on 127.0.0.1:PORT (default 27888) for SECONDS (default 300, at most 3600).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/kaillera_test_server.h"

int main(int argc, char** argv) {
    quil::test::KailleraServerOptions options;
    const long port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 27888;
    const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 300;
    if (port < 1 || port > 65535 || seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "usage: quil-test-kaillera-server [PORT [SECONDS]]\n");
        return 2;
    }
    options.controlPort = static_cast<uint16_t>(port);
    options.lifetimeMs = static_cast<int>(seconds * 1000);
    quil::test::KailleraTestServer server(options);
    if (!server.Start()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::printf("listening on %s for %ld s\n", server.address().c_str(), seconds);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
