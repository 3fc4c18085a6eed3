#include "core/run_ahead.h"

#include <algorithm>

#include "core/state_serializer.h"

namespace quil {

void ConfigureRunAhead(RunAhead& ahead, uint32_t frames) {
    ahead.frames = std::min(frames, kMaxRunAheadFrames);
    if (ahead.frames != 0) ahead.saved.resize(kLargestState);
}

void RunSilentFrame(Console& c, FrameLoop& loop) {
    const AudioSink audio = loop.audio;
    loop.audio.queue = nullptr;
    RunFrame(c, loop);
    loop.audio = audio;
}

void RunAheadFrames(RunAhead& ahead, Console& c, FrameLoop& loop) {
    if (ahead.frames == 0 || ahead.saved.size() < kLargestState) return;
    StateStream s = MakeStateStream(StateDirection::kSave, ahead.saved.data(), kLargestState);
    const uint32_t size = SerializeState(c, s, StateDirection::kSave);
    if (size == 0 || s.ended) return;
    for (uint32_t i = 0; i < ahead.frames; ++i) RunSilentFrame(c, loop);
    LoadStateFromMemory(c, ahead.saved.data(), size);
}

}  // namespace quil
