// The check for a newer program version: the rule that runs it at most after 30 days without a
// start, and the question to the version service over HTTP (libcurl). The service answers with
// a body of exactly "UPGRADE" when a newer version exists.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quil {

// Seconds without a start after which the service is asked again.
inline constexpr int64_t kVersionCheckInterval = 2592000;  // 30 days

// The address of the version service: "UpdateUrl" in the "Quil" section of the settings file.
// Empty (the default) means the program never asks.
std::string LoadUpdateUrl(const std::filesystem::path& iniPath);

// The start-up rule. Reads "UpdateTime" (missing: now), writes now back to the file at once,
// and says whether the service is to be asked: only when the write succeeded and the stored time
// lies at least kVersionCheckInterval in the past. So a program started every day never asks.
bool VersionCheckDue(const std::filesystem::path& iniPath, int64_t now);

// True only for the exact answer "UPGRADE" (no line break, no blanks).
bool IsUpgradeAnswer(std::string_view body);

// "Quil/1.2.0.39 (Linux; x86_64)": the program's version and the machine it runs on.
std::string VersionUserAgent();

struct VersionQuery {
    std::string url;  // http:// or https:// only
    std::string userAgent;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    size_t maxBody = 4096;  // a longer body is refused unread
    // Set from another thread to end the exchange early (at program exit).
    const std::atomic<bool>* cancel = nullptr;
};

// Asks the service. True only for a "200" reply whose whole body is the upgrade answer; every
// failure (address, connection, time-out, status, size, cancel) gives false without a message.
bool QueryVersionService(const VersionQuery& query);

}  // namespace quil
