#include "libretro/frontend.h"

namespace quil::libretro {

namespace {

// Three seconds at the console's frame rate.
constexpr unsigned kMessageFrames = 180;
constexpr unsigned kMessageMilliseconds = 3000;

}  // namespace

bool Environment(const Frontend& f, unsigned command, void* data) {
    return f.environment && f.environment(command, data);
}

void TakeLogInterface(Frontend& f) {
    retro_log_callback log{};
    f.log = Environment(f, RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}

void LogLine(const Frontend& f, const std::string& text, MessageKind kind) {
    if (f.log)
        f.log(kind == MessageKind::kError ? RETRO_LOG_ERROR : RETRO_LOG_INFO, "%s\n", text.c_str());
}

std::string FillPlaceholder(std::string text, const std::string& argument) {
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

void ShowMessage(const Frontend& f, const std::string& text, MessageKind kind) {
    LogLine(f, text, kind);
    unsigned version = 0;
    if (Environment(f, RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION, &version) && version >= 1) {
        retro_message_ext message{};
        message.msg = text.c_str();
        message.duration = kMessageMilliseconds;
        message.level = kind == MessageKind::kError ? RETRO_LOG_ERROR : RETRO_LOG_INFO;
        message.target = RETRO_MESSAGE_TARGET_OSD;
        message.type = RETRO_MESSAGE_TYPE_NOTIFICATION;
        message.progress = -1;
        if (Environment(f, RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &message)) return;
    }
    retro_message message{text.c_str(), kMessageFrames};
    Environment(f, RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

}  // namespace quil::libretro
