// A cartridge console run frame by frame for the save-state tests: each frame's picture (NES
// colour indices), the sound it produced and the memories at the end go into one hash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/frame_loop.h"
#include "support/cartridge_fixtures.h"

namespace quil::test {

class FrameRig {
public:
    // Loads the image file (the board chosen by its mapper number) and powers up.
    explicit FrameRig(const std::string& romPath);
    bool ok() const { return ok_; }
    Console& console() { return *c_; }

    // Runs frames; returns the hash of every frame's picture and sound and of RAM, save RAM,
    // CHR RAM and board RAM after the last one.
    uint64_t Run(int frames);
    // The sound bytes of the last Run.
    const std::vector<uint8_t>& sound() const { return sound_; }

private:
    std::unique_ptr<Console> c_ = std::make_unique<Console>();
    FrameLoop loop_;
    std::vector<uint8_t> sound_;
    bool ok_ = false;
};

// A console powered up with a generated image (see MakeImage); null when it does not load.
std::unique_ptr<Console> PoweredConsole(const ImageSpec& spec);

// Runs warmUp frames, saves a state (in memory and through a file), runs frames and hashes them,
// restores the state and runs the same frames again: pictures, sound and memories must match.
// A second console freshly powered up with the same image must reach them too from the state.
void ExpectStateRoundTrip(const std::string& romPath, int warmUp, int frames);

}  // namespace quil::test
