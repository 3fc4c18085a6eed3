// Any bytes as a cheat database line ("code line", NUL, note, NUL, options) and as a pattern and
// text for the matcher: parsing must neither crash nor produce a cheat whose text forms do not
// read back to the same cheat.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cheats/cheat_entry.h"
#include "cheats/wildcard_match.h"

namespace {

std::string_view NextField(std::string_view& rest) {
    const size_t nul = rest.find('\0');
    const std::string_view field = rest.substr(0, nul);
    rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quil;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view codeLine = NextField(rest);
    const std::string_view note = NextField(rest);
    const std::string_view options = NextField(rest);

    if (const std::optional<CheatEntry> e = ParseCheat(codeLine, note, options)) {
        const CheatCodeText text = FormatCheatCodes(*e);
        const std::optional<CheatEntry> again =
            ParseCheat(text.codes + "," + e->name, e->note, text.options);
        if (!again || again->kind != e->kind || again->name != e->name) std::abort();
        const CheatCodeText twice = FormatCheatCodes(*again);
        if (twice.codes != text.codes || twice.options != text.options) std::abort();
        if (e->codeCount() == 0 || e->codeCount() > kMaxCheatCodes) std::abort();
        (void)CheatDisplayName(*e);
    }

    // The same bytes as a pattern and a text for the matcher.
    const std::string_view pattern = codeLine;
    const std::string_view subject = note;
    std::vector<WildcardCapture> caps;
    if (WildcardMatch(pattern, subject, &caps) == 1) {
        for (const WildcardCapture& cap : caps) {
            if (cap.start > subject.size() || cap.length > subject.size() - cap.start) {
                std::abort();
            }
        }
    }
    return 0;
}
