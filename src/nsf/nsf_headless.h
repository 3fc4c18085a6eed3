// Playing an NSF file without a window (the headless runner): frames as fast as the machine
// goes, the sound optionally written to a WAV file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quil {

// Loads path and plays `frames` frames of song `song` (1-based; 0 = the file's starting song).
// With wavPath set, the sound (44100 Hz, 16-bit, mono or stereo) is written there. Messages go
// to out as lines: "Loaded - [ name ]" and, at the end, the song and time lines of the
// information screen; or the error ("Error: Failed to load NSF", after the revision text for a
// file of another revision). Returns 0 on success, 2 on failure.
int RunNsfHeadless(const std::string& path, int song, uint32_t frames, const std::string& wavPath,
                   std::FILE* out, bool stereo = false);

}  // namespace quil
