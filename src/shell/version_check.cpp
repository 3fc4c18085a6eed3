#include "shell/version_check.h"

#include <curl/curl.h>
#include <sys/utsname.h>

#include <memory>
#include <mutex>

#include "platform/ini_file.h"
#include "shell/settings.h"
#include "shell/version.h"

namespace quil {

namespace {

struct BodySink {
    std::string body;
    size_t limit = 0;
    bool tooLong = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (sink->body.size() + bytes > sink->limit) {
        sink->tooLong = true;
        return 0;  // ends the transfer with an error
    }
    sink->body.append(data, bytes);
    return bytes;
}

int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* sink = static_cast<const BodySink*>(user);
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string LoadUpdateUrl(const std::filesystem::path& iniPath) {
    IniFile ini;
    if (LoadIniFile(iniPath, ini) != IniLoad::kLoaded) return {};
    return ini.GetText("Quil", "UpdateUrl", "");
}

bool VersionCheckDue(const std::filesystem::path& iniPath, int64_t now) {
    const int64_t stored = LoadUpdateTime(iniPath).value_or(now);
    if (!SaveUpdateTime(iniPath, now)) return false;
    // Computed without overflow for any stored value a damaged file may hold.
    if (stored > now) return false;
    const uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(stored);
    return elapsed >= static_cast<uint64_t>(kVersionCheckInterval);
}

bool IsUpgradeAnswer(std::string_view body) {
    return body == "UPGRADE";
}

std::string VersionUserAgent() {
    std::string system = "Linux";
    std::string machine = "unknown";
    utsname names{};
    if (uname(&names) == 0) {
        system = names.sysname;
        machine = names.machine;
    }
    return std::string("Quil/") + kVersionFull + " (" + system + "; " + machine + ")";
}

bool QueryVersionService(const VersionQuery& query) {
    if (query.url.empty()) return false;
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return false;
    BodySink sink;
    sink.limit = query.maxBody;
    sink.cancel = query.cancel;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        curl_slist_free_all);
    for (const char* h : {"Accept: text/*", "Cache-Control: no-cache", "Pragma: no-cache"}) {
        curl_slist* next = curl_slist_append(headers.get(), h);
        if (!next) return false;
        headers.release();
        headers.reset(next);
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, query.url.c_str());
    // Only the web protocols, and no redirect to anything else.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, query.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, query.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, query.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A declared length above the limit is refused before any of the body is read.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(query.maxBody));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
    if (curl_easy_perform(c) != CURLE_OK || sink.tooLong) return false;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 && IsUpgradeAnswer(sink.body);
}

}  // namespace quil
