#include "shell/status_texts.h"

#include "shell/language.h"

namespace quil {

std::string PausedStatusText(bool pauseCommand) {
    return UiText("quil.status.paused", pauseCommand ? "Emulation paused." : "Emulation paused");
}

std::string ResumedStatusText() {
    return UiText("quil.status.resumed", "Emulation resumed.");
}

std::string RecordingStatusText() {
    return UiText("quil.status.recording", "Recording");
}

std::string CompleteStatusText() {
    return UiText("quil.status.complete", "Complete");
}

std::string PlayingStatusText() {
    return UiText("quil.status.playing", "Playing");
}

std::string SearchingStatusText() {
    return UiText("quil.status.searching", "Searching...");
}

std::string SortingStatusText() {
    return UiText("quil.status.sorting", "Sorting...");
}

}  // namespace quil
