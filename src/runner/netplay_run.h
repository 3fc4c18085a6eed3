// The netplay of a headless run: before the first frame it meets the other players through a
// Kaillera server (creating the game and waiting for them, or joining the first open game of
// our ROM), and at every frame end it exchanges controller 1 with them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/console.h"
#include "netplay/kaillera_client.h"
#include "netplay/play_values.h"
#include "runner/run_options.h"

namespace quil::run {

class NetplayRun {
public:
    NetplayRun();
    ~NetplayRun();

    // False, with a line on err, when the server cannot be reached or the game does not start
    // in time.
    bool Begin(const RunOptions& options, std::FILE* out, std::FILE* err);
    // The frame end: both controllers from the exchange (or our own buttons once the game has
    // gone on without the others).
    void FrameEnd(Console& c, uint8_t buttons);
    // Ends our part in the game and leaves the server.
    void End();

private:
    std::unique_ptr<netplay::KailleraClient> client_;
    netplay::NetplayFrame frame_;
    std::FILE* out_ = nullptr;
    std::FILE* err_ = nullptr;
    bool syncErrorShown_ = false;
};

}  // namespace quil::run
