// Generated cartridge images, temporary files and zip archives for the loading and board tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quil::test {

struct ImageSpec {
    uint32_t mapper = 0;
    uint32_t prgBanks = 2;  // 16 KB units
    uint32_t chrBanks = 1;  // 8 KB units
    uint8_t byte6Flags =
        0;                 // low nibble of header byte 6: mirroring, battery, trainer, four-screen
    uint8_t byte7Low = 0;  // low nibble of header byte 7
    // NES 2.0: byte 7 gets the $08 mark, byte 8 the mapper's bits 8-11 and the submapper, byte 9
    // the bank counts' bits 8-11; bytes 10-12 as given (PRG RAM, CHR RAM, timing).
    bool nes2 = false;
    uint8_t submapper = 0;
    uint8_t byte10 = 0;
    uint8_t byte11 = 0;
    uint8_t byte12 = 0;
};

// An iNES image whose every 8 KB PRG piece is filled with its own 8 KB number and every 1 KB
// CHR piece with its own 1 KB number, so a read shows which bank is mapped. A trainer (byte 6
// bit 2) is filled with $7E.
std::vector<uint8_t> MakeImage(const ImageSpec& spec);

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
// A whole file as text (empty when it cannot be read), and a file replaced by text.
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, std::string_view text);

struct ZipEntry {
    std::string name;
    std::vector<uint8_t> bytes;
    bool stored = false;  // stored without compression (its bytes appear as they are)
};
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// An IPS patch from records and an optional end record.
struct IpsRecord {
    uint32_t offset;
    std::vector<uint8_t> data;  // empty: a run record
    uint16_t runLength = 0;
    uint8_t runValue = 0;
};
std::vector<uint8_t> MakeIps(const std::vector<IpsRecord>& records, bool endRecord = true);

}  // namespace quil::test
