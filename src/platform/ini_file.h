// INI files in the format of the Windows private-profile functions: "[section]" lines, each
// followed by "key=value" lines. Used for Quil.ini, the cheat database and the language files.
//
// Reading follows those functions: section and key names match without regard to ASCII letter
// case; blanks around names, around '=' and around values are ignored; a value enclosed in a
// pair of double or single quotes loses them; the first match wins when a name occurs twice.
// Lines starting with ';' are comments; blank lines and lines without '=' are tolerated. Both
// CRLF and LF line ends are read, and a UTF-8 byte-order mark at the start is skipped.
//
// Writing changes only the lines it must: comments, blank lines, unknown sections and the order
// of everything stay as they were. A changed key keeps its place, a new key goes after the last
// line of its section, a new section goes to the end of the file. The file keeps the line ends it
// was read with; a new file gets CRLF, as the Windows functions write it. A value that would not
// read back as written (blanks at either end, or enclosing quotes) is written inside double quotes.
//
// All text is kept as bytes; on this system it is UTF-8, for the "narrow" and the "wide" values
// alike. Text is never cut to a length limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"

namespace quil {

class IniFile {
public:
    IniFile() = default;
    static IniFile Parse(std::string_view text);
    // The whole file as it is to be written.
    std::string Text() const;

    bool HasSection(std::string_view section) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    // Every key line of the section (of every section of that name), in file order, as read:
    // names as spelled, values without their quotes; a name that occurs twice is listed twice.
    // One pass over the lines, for callers that read a whole section at once.
    std::vector<std::pair<std::string, std::string>> SectionValues(std::string_view section) const;

    // A text value; none when the key (or its section) is missing.
    std::optional<std::string> GetText(std::string_view section, std::string_view key) const;
    std::string GetText(std::string_view section, std::string_view key,
                        std::string_view fallback) const;
    // An integer written as decimal text: optional blanks, an optional sign and the digits up to
    // the first other character ("12px" is 12). None when the key is missing, the value has no
    // leading digits, or the number does not fit 32 bits.
    std::optional<int32_t> GetInt(std::string_view section, std::string_view key) const;
    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;
    // A binary record: out.size() bytes as pairs of hexadecimal digits, followed by the low
    // 8 bits of the sum of the bytes. False (and out untouched) when the key is missing, the
    // length differs, a digit is not hexadecimal or the checksum does not match.
    bool GetStruct(std::string_view section, std::string_view key, std::span<uint8_t> out) const;
    // The values of "Entry0", "Entry1", ... up to capacity entries, ending at the first missing
    // or empty one.
    std::vector<std::string> GetList(std::string_view section, size_t capacity) const;

    // Writers return false, changing nothing, when the name or value cannot be stored in a line
    // (a line break or NUL; a key with '=', blanks at either end, or a leading ';' or '[').
    bool SetText(std::string_view section, std::string_view key, std::string_view value);
    bool SetInt(std::string_view section, std::string_view key, int32_t value);
    // Upper-case hexadecimal bytes followed by the checksum byte, as GetStruct reads them.
    bool SetStruct(std::string_view section, std::string_view key, std::span<const uint8_t> bytes);
    // Replaces the whole section by "Entry%i" keys numbered from 0 in order (no section at all
    // for an empty list). Values that cannot be stored are left out; false when any was.
    bool SetList(std::string_view section, const std::vector<std::string>& values);
    // Removes every line of the key (in every section of that name).
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines.
    void DeleteSection(std::string_view section);

    bool UsesCrlf() const { return crlf_; }
    void SetUsesCrlf(bool crlf) { crlf_ = crlf; }

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;  // the header line first, then its lines as read
    };
    std::string* FindValueLine(std::string_view section, std::string_view key);
    const std::string* FindValueLine(std::string_view section, std::string_view key) const;
    bool StoreLine(std::string_view section, std::string_view key, std::string line);

    std::vector<std::string> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    bool crlf_ = true;
};

enum class IniLoad { kLoaded, kMissing, kUnreadable };

// Reads a file into out; a missing file leaves out empty. Files above 16 MiB count as
// unreadable.
IniLoad LoadIniFile(const std::filesystem::path& path, IniFile& out);
// Writes the whole file atomically (see WriteFileAtomically).
bool SaveIniFile(const IniFile& ini, const std::filesystem::path& path,
                 const WriteBytesFn& write = {});
// Reads the file as it is on disk now (a missing one counts as empty), lets change alter it and
// writes it back atomically, so that keys written by others in the meantime are kept. Nothing is
// written when change returns false or leaves the text as it was. False when the file exists but
// cannot be read (it is then left alone), change returns false, or the write fails.
bool UpdateIniFile(const std::filesystem::path& path, const std::function<bool(IniFile&)>& change,
                   const WriteBytesFn& write = {});

}  // namespace quil
