#include "shell/messages.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace quil {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const MessageSink>& CurrentSink() {
    static std::shared_ptr<const MessageSink> sink;
    return sink;
}

std::shared_ptr<const MessageSink> Sink() {
    std::lock_guard<std::mutex> lock(SinkMutex());
    return CurrentSink();
}

}  // namespace

void InstallMessageSink(MessageSink sink) {
    auto next = std::make_shared<const MessageSink>(std::move(sink));
    std::lock_guard<std::mutex> lock(SinkMutex());
    CurrentSink() = std::move(next);
}

std::string FormatText(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

void ShowMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    const auto sink = Sink();
    if (sink && sink->showMessage) {
        sink->showMessage(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void SetStatusText(int field, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    const auto sink = Sink();
    if (sink && sink->setStatusText) {
        sink->setStatusText(field, text);
    } else if (!text.empty()) {
        std::fprintf(stderr, "[%d] %s\n", field, text.c_str());
    }
}

void ErrorBox(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    const auto sink = Sink();
    if (sink && sink->errorBox) {
        sink->errorBox(text);
    } else {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    }
}

}  // namespace quil
