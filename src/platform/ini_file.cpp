#include "platform/ini_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

namespace quil {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxFileSize = 16u << 20;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The section name of a "[name]" line (text after the last ']' is ignored).
std::optional<std::string_view> HeaderName(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const size_t close = t.rfind(']');
    if (close == 0 || close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;  // trimmed, quotes still on
};

std::optional<KeyValue> SplitKeyLine(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyValue{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

std::string_view StripQuotes(std::string_view v) {
    if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The value as it must appear in the line so that reading gives it back unchanged.
std::string EncodeValue(std::string_view v) {
    const bool needsQuotes =
        !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) ||
                       (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()));
    if (!needsQuotes) return std::string(v);
    std::string quoted(1, '"');  // appended: GCC 12 warns falsely on "\"" + std::string
    quoted.append(v).append(1, '"');
    return quoted;
}

bool StorableText(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == s.npos;
}

bool StorableSection(std::string_view s) {
    return StorableText(s) && Trim(s).size() == s.size();
}

bool StorableKey(std::string_view k) {
    return !k.empty() && StorableText(k) && k.find('=') == k.npos && Trim(k).size() == k.size() &&
           k.front() != ';' && k.front() != '[';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string EntryKey(size_t i) {
    return "Entry" + std::to_string(i);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const size_t firstBreak = text.find('\n');
    if (firstBreak != text.npos) ini.crlf_ = firstBreak > 0 && text[firstBreak - 1] == '\r';
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == text.npos ? text.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const auto name = HeaderName(line)) {
            ini.sections_.push_back(Section{std::string(*name), {std::string(line)}});
        } else if (ini.sections_.empty()) {
            ini.preamble_.emplace_back(line);
        } else {
            ini.sections_.back().lines.emplace_back(line);
        }
    }
    return ini;
}

std::string IniFile::Text() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    for (const std::string& line : preamble_) out.append(line).append(eol);
    for (const Section& s : sections_)
        for (const std::string& line : s.lines) out.append(line).append(eol);
    return out;
}

bool IniFile::HasSection(std::string_view section) const {
    return std::any_of(sections_.begin(), sections_.end(),
                       [&](const Section& s) { return EqualNoCase(s.name, section); });
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) {
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::string& n) { return EqualNoCase(n, s.name); });
        if (!seen) names.push_back(s.name);
    }
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    for (const Section& s : sections_) {
        if (!EqualNoCase(s.name, section)) continue;
        for (size_t i = 1; i < s.lines.size(); ++i) {
            const auto kv = SplitKeyLine(s.lines[i]);
            if (!kv) continue;
            const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                return EqualNoCase(n, kv->key);
            });
            if (!seen) names.emplace_back(kv->key);
        }
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::SectionValues(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    for (const Section& s : sections_) {
        if (!EqualNoCase(s.name, section)) continue;
        for (size_t i = 1; i < s.lines.size(); ++i) {
            if (const auto kv = SplitKeyLine(s.lines[i]))
                values.emplace_back(kv->key, StripQuotes(kv->value));
        }
    }
    return values;
}

const std::string* IniFile::FindValueLine(std::string_view section, std::string_view key) const {
    for (const Section& s : sections_) {
        if (!EqualNoCase(s.name, section)) continue;
        for (size_t i = 1; i < s.lines.size(); ++i) {
            const auto kv = SplitKeyLine(s.lines[i]);
            if (kv && EqualNoCase(kv->key, key)) return &s.lines[i];
        }
    }
    return nullptr;
}

std::string* IniFile::FindValueLine(std::string_view section, std::string_view key) {
    return const_cast<std::string*>(std::as_const(*this).FindValueLine(section, key));
}

std::optional<std::string> IniFile::GetText(std::string_view section, std::string_view key) const {
    const std::string* line = FindValueLine(section, key);
    if (!line) return std::nullopt;
    return std::string(StripQuotes(SplitKeyLine(*line)->value));
}

std::string IniFile::GetText(std::string_view section, std::string_view key,
                             std::string_view fallback) const {
    auto v = GetText(section, key);
    return v ? std::move(*v) : std::string(fallback);
}

std::optional<int32_t> IniFile::GetInt(std::string_view section, std::string_view key) const {
    const auto text = GetText(section, key);
    if (!text) return std::nullopt;
    std::string_view t = Trim(*text);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
    const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : int64_t{std::numeric_limits<int32_t>::max()};
    int64_t n = 0;
    for (; !t.empty() && t.front() >= '0' && t.front() <= '9'; t.remove_prefix(1)) {
        n = n * 10 + (t.front() - '0');
        if (n > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -n : n);
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
    return GetInt(section, key).value_or(fallback);
}

bool IniFile::GetStruct(std::string_view section, std::string_view key,
                        std::span<uint8_t> out) const {
    const auto text = GetText(section, key);
    if (!text || text->size() != 2 * (out.size() + 1)) return false;
    std::vector<uint8_t> bytes(out.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = HexDigit((*text)[2 * i]);
        const int lo = HexDigit((*text)[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    uint8_t sum = 0;
    for (size_t i = 0; i < out.size(); ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != bytes.back()) return false;
    std::copy(bytes.begin(), bytes.end() - 1, out.begin());
    return true;
}

std::vector<std::string> IniFile::GetList(std::string_view section, size_t capacity) const {
    std::vector<std::string> values;
    for (size_t i = 0; i < capacity; ++i) {
        auto v = GetText(section, EntryKey(i));
        if (!v || v->empty()) break;
        values.push_back(std::move(*v));
    }
    return values;
}

bool IniFile::StoreLine(std::string_view section, std::string_view key, std::string value) {
    if (!StorableSection(section) || !StorableKey(key) || !StorableText(value)) return false;
    if (std::string* line = FindValueLine(section, key)) {
        // Keep the key as it is spelled in the file.
        *line = std::string(SplitKeyLine(*line)->key) + "=" + value;
        return true;
    }
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return EqualNoCase(s.name, section); });
    if (it == sections_.end()) {
        // A new section goes to the end, set apart from the one before by a blank line.
        std::vector<std::string>& before = sections_.empty() ? preamble_ : sections_.back().lines;
        if (!before.empty() && !Trim(before.back()).empty()) before.emplace_back();
        std::string header(1, '[');  // appended: GCC 12 warns falsely on "[" + std::string
        header.append(section).append(1, ']');
        sections_.push_back(Section{std::string(section), {std::move(header)}});
        it = sections_.end() - 1;
    }
    std::vector<std::string>& lines = it->lines;
    size_t at = lines.size();
    while (at > 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 std::string(key) + "=" + std::move(value));
    return true;
}

bool IniFile::SetText(std::string_view section, std::string_view key, std::string_view value) {
    if (!StorableText(value)) return false;
    return StoreLine(section, key, EncodeValue(value));
}

bool IniFile::SetInt(std::string_view section, std::string_view key, int32_t value) {
    return StoreLine(section, key, std::to_string(value));
}

bool IniFile::SetStruct(std::string_view section, std::string_view key,
                        std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * (bytes.size() + 1));
    uint8_t sum = 0;
    for (uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
        sum = static_cast<uint8_t>(sum + b);
    }
    text += kHex[sum >> 4];
    text += kHex[sum & 15];
    return StoreLine(section, key, std::move(text));
}

bool IniFile::SetList(std::string_view section, const std::vector<std::string>& values) {
    if (!StorableSection(section)) return false;
    DeleteSection(section);
    bool all = true;
    size_t next = 0;
    for (const std::string& v : values) {
        if (SetText(section, EntryKey(next), v))
            ++next;
        else
            all = false;
    }
    return all;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_) {
        if (!EqualNoCase(s.name, section)) continue;
        for (size_t i = s.lines.size(); i-- > 1;) {
            const auto kv = SplitKeyLine(s.lines[i]);
            if (kv && EqualNoCase(kv->key, key))
                s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void IniFile::DeleteSection(std::string_view section) {
    std::erase_if(sections_, [&](const Section& s) { return EqualNoCase(s.name, section); });
}

IniLoad LoadIniFile(const fs::path& path, IniFile& out) {
    out = IniFile();
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return IniLoad::kMissing;
    if (ec || !fs::is_regular_file(st)) return IniLoad::kUnreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return IniLoad::kUnreadable;
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxFileSize) return IniLoad::kUnreadable;
    }
    if (in.bad()) return IniLoad::kUnreadable;
    out = IniFile::Parse(text);
    return IniLoad::kLoaded;
}

bool SaveIniFile(const IniFile& ini, const fs::path& path, const WriteBytesFn& write) {
    return WriteFileAtomically(path, ini.Text(), write);
}

bool UpdateIniFile(const fs::path& path, const std::function<bool(IniFile&)>& change,
                   const WriteBytesFn& write) {
    IniFile ini;
    const IniLoad load = LoadIniFile(path, ini);
    if (load == IniLoad::kUnreadable) return false;
    const std::string before = ini.Text();
    if (!change(ini)) return false;
    if (ini.Text() == before) return true;
    return SaveIniFile(ini, path, write);
}

}  // namespace quil
