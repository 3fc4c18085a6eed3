// The status-bar texts a language file may replace, in the selected language.
#pragma once

#include <string>

namespace quil {

// "Emulation paused." after the Pause command; "Emulation paused" (no full stop) for the pause
// while the window is in the background.
std::string PausedStatusText(bool pauseCommand);
std::string ResumedStatusText();    // "Emulation resumed."
std::string RecordingStatusText();  // "Recording", of "Recording: file" and "Recording: Complete"
std::string CompleteStatusText();   // "Complete"
std::string PlayingStatusText();    // "Playing", of "Playing: file"
std::string SearchingStatusText();  // "Searching...", while the ROM browser reads a folder
std::string SortingStatusText();    // "Sorting...", while it sorts

}  // namespace quil
