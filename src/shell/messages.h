// The program's three ways of telling the user something: a status message (status bar field 0
// when windowed, the on-screen box in full screen), a direct write to a status-bar field (field 1
// is the frame rate), and an error box titled "Error". Any thread may call them; the window
// installs a sink that carries the text to the user-interface thread. Without a sink the texts go
// to the standard error stream, which is what the headless tools and tests see.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace quil {

struct MessageSink {
    std::function<void(const std::string& text)> showMessage;
    std::function<void(int field, const std::string& text)> setStatusText;
    std::function<void(const std::string& text)> errorBox;
};

// Replaces the sink (an empty one restores the standard error stream).
void InstallMessageSink(MessageSink sink);

void ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetStatusText(int field, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style formatting into a string of any length.
std::string FormatText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace quil
