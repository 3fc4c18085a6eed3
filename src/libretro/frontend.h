// The frontend as the core sees it: the callbacks it hands over through the libretro API, and
// the ways of telling the player something.
#pragma once

#include <libretro.h>

#include <string>

namespace quil::libretro {

struct Frontend {
    retro_environment_t environment = nullptr;
    retro_video_refresh_t video = nullptr;
    retro_audio_sample_batch_t audioBatch = nullptr;
    retro_input_poll_t inputPoll = nullptr;
    retro_input_state_t inputState = nullptr;
    retro_log_printf_t log = nullptr;  // from the environment; none when it offers no log
};

// One environment call; false when the frontend has no environment or refuses the command.
bool Environment(const Frontend& f, unsigned command, void* data);

// Asks the frontend for its log interface (kept in f.log).
void TakeLogInterface(Frontend& f);

enum class MessageKind { kInfo, kError };

// Shows text on the frontend's screen for a few seconds and writes it to its log.
void ShowMessage(const Frontend& f, const std::string& text, MessageKind kind);
// A looked-up text with its "%1" replaced by argument.
std::string FillPlaceholder(std::string text, const std::string& argument);

// Writes text to the frontend's log only.
void LogLine(const Frontend& f, const std::string& text, MessageKind kind);

}  // namespace quil::libretro
