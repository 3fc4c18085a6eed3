#include "shell/version_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>

#include "platform/home_folder.h"
#include "shell/settings.h"
#include "support/cartridge_fixtures.h"
#include "support/loopback_http_server.h"

namespace quil {
namespace {

VersionQuery QueryOf(const std::string& url) {
    VersionQuery q;
    q.url = url;
    q.userAgent = VersionUserAgent();
    q.connectTimeoutMs = 3000;
    q.totalTimeoutMs = 5000;
    return q;
}

TEST(VersionService, OnlyAnExactUpgradeAnswerWithStatus200Counts) {
    struct Case {
        const char* status;
        std::string body;
        bool upgrade;
    };
    const Case cases[] = {
        {"200 OK", "UPGRADE", true},
        {"200 OK", "UPGRADE\n", false},
        {"200 OK", "UPGRADE\r\n", false},
        {"200 OK", "upgrade", false},
        {"200 OK", "", false},
        {"404 Not Found", "UPGRADE", false},
        {"500 Internal Server Error", "UPGRADE", false},
        // Larger than 4 KiB: refused, whatever it begins with.
        {"200 OK", "UPGRADE" + std::string(5000, ' '), false},
    };
    for (const Case& c : cases) {
        test::LoopbackHttpServer server(c.status, c.body);
        ASSERT_FALSE(server.url().empty());
        EXPECT_EQ(QueryVersionService(QueryOf(server.url())), c.upgrade)
            << c.status << " '" << c.body.substr(0, 20) << "'";
        EXPECT_EQ(server.requests(), 1) << c.status;
    }
}

TEST(VersionService, SaysWhoAsksAndThatCachesMustNotAnswer) {
    test::LoopbackHttpServer server("200 OK", "UPGRADE");
    ASSERT_TRUE(QueryVersionService(QueryOf(server.url())));
    const std::string request = server.lastRequest();
    EXPECT_EQ(request.rfind("GET /version HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("User-Agent: Quil/1.2.0.39 ("), std::string::npos) << request;
    EXPECT_NE(request.find("Accept: text/*"), std::string::npos) << request;
    EXPECT_NE(request.find("Cache-Control: no-cache"), std::string::npos) << request;
}

TEST(VersionService, FailuresEndQuietly) {
    for (const std::string& url : {test::RefusingLoopbackUrl(), std::string("file:///etc/passwd"),
                                   std::string("not a url"), std::string()}) {
        EXPECT_FALSE(QueryVersionService(QueryOf(url))) << url;
    }
}

TEST(VersionCheckRule, AsksOnlyAfterThirtyDaysWithoutAStart) {
    constexpr int64_t kNow = 1'800'000'000;
    constexpr int64_t kDay = 86400;
    struct Case {
        const char* what;
        std::optional<int64_t> stored;
        bool due;
    };
    const Case cases[] = {
        {"first start (no time stored)", std::nullopt, false},
        {"started yesterday", kNow - kDay, false},
        {"29 days ago", kNow - 29 * kDay, false},
        {"exactly 30 days ago", kNow - 30 * kDay, true},
        {"a year ago", kNow - 365 * kDay, true},
        {"a time in the future", kNow + kDay, false},
        {"the earliest time there is", INT64_MIN, true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto ini = std::filesystem::path(dir.Path("Quil.ini"));
        if (c.stored) {
            ASSERT_TRUE(SaveUpdateTime(ini, *c.stored));
        }
        EXPECT_EQ(VersionCheckDue(ini, kNow), c.due) << c.what;
        EXPECT_EQ(LoadUpdateTime(ini), kNow) << c.what << ": this start is written down";
    }
}

TEST(VersionCheckRule, AFileThatCannotBeWrittenStopsTheCheck) {
    test::TempDir dir;
    const auto ini = std::filesystem::path(dir.Path("missing-folder")) / "Quil.ini";
    EXPECT_FALSE(VersionCheckDue(ini, 1'800'000'000));
}

TEST(VersionCheckRule, TheServiceAddressIsASettingThatIsEmptyByDefault) {
    test::TempDir dir;
    const auto ini = std::filesystem::path(dir.Path("Quil.ini"));
    EXPECT_EQ(LoadUpdateUrl(ini), "");
    std::ofstream(ini) << "[Quil]\nUpdateUrl=http://127.0.0.1:1/version\n";
    EXPECT_EQ(LoadUpdateUrl(ini), "http://127.0.0.1:1/version");
}

}  // namespace
}  // namespace quil
