// Every test process works in a temporary folder of its own, removed when it ends: TMPDIR (for
// std::filesystem::temp_directory_path and mkdtemp patterns) and TEST_TMPDIR (for
// testing::TempDir) point into it. Fixed file names in tests then never meet those of another
// test process or of another checkout testing at the same time.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateTempFolder {
public:
    PrivateTempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quil-tests-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        ::setenv("TMPDIR", path_.c_str(), 1);
        ::setenv("TEST_TMPDIR", (path_ + "/").c_str(), 1);
    }
    ~PrivateTempFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

private:
    std::string path_;
};

const PrivateTempFolder privateTempFolder;

}  // namespace
