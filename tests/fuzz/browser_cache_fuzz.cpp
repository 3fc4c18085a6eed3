// Fuzzes the reader of browser.cache: any bytes are either refused or give contents that write
// back to a file that reads the same, and checking them against a real folder stays harmless.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "shell/browser_cache.h"
#include "shell/browser_scan.h"

using namespace quil;

namespace {

char fuzzDir[] = "/tmp/quil-browser-fuzz-XXXXXX";

void RemoveFuzzDir() {
    rmdir(fuzzDir);
}

std::string FuzzFolder() {
    if (!mkdtemp(fuzzDir)) std::abort();
    std::atexit(RemoveFuzzDir);
    return fuzzDir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = FuzzFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto cache = DecodeBrowserCache(bytes);
    if (!cache) return 0;
    fuzz::Require(size ==
                  kBrowserCacheHeaderSize + kBrowserCacheRecordSize * cache->records.size());
    const auto again = EncodeBrowserCache(*cache);
    fuzz::Require(again.has_value());
    fuzz::Require(DecodeBrowserCache(*again) == cache);
    // The folder is empty: no record can name one of its items.
    BrowserCacheContents here = *cache;
    here.folder = folder;
    if (const auto entries = EntriesFromCache(here, folder)) fuzz::Require(entries->empty());
    return 0;
}
