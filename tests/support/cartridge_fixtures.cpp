#include "support/cartridge_fixtures.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quil::test {

std::vector<uint8_t> MakeImage(const ImageSpec& spec) {
    const bool trainer = spec.byte6Flags & 4;
    std::vector<uint8_t> image = {
        'N',
        'E',
        'S',
        0x1A,
        static_cast<uint8_t>(spec.prgBanks),
        static_cast<uint8_t>(spec.chrBanks),
        static_cast<uint8_t>(((spec.mapper & 0x0F) << 4) | (spec.byte6Flags & 0x0F)),
        static_cast<uint8_t>((spec.mapper & 0xF0) | (spec.byte7Low & 0x0F)),
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0};
    if (spec.nes2) {
        image[7] = static_cast<uint8_t>(image[7] | 0x08);
        image[8] = static_cast<uint8_t>(((spec.mapper >> 8) & 0x0F) | (spec.submapper << 4));
        image[9] =
            static_cast<uint8_t>(((spec.prgBanks >> 8) & 0x0F) | ((spec.chrBanks >> 4) & 0xF0));
        image[10] = spec.byte10;
        image[11] = spec.byte11;
        image[12] = spec.byte12;
    }
    if (trainer) image.insert(image.end(), 512, 0x7E);
    for (uint32_t piece = 0; piece < spec.prgBanks * 2; ++piece) {
        image.insert(image.end(), 0x2000, static_cast<uint8_t>(piece));
    }
    for (uint32_t piece = 0; piece < spec.chrBanks * 8; ++piece) {
        image.insert(image.end(), 0x400, static_cast<uint8_t>(piece));
    }
    return image;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quil-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen failed");
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION);
        if (!e.bytes.empty()) {
            zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
        }
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

std::vector<uint8_t> MakeIps(const std::vector<IpsRecord>& records, bool endRecord) {
    std::vector<uint8_t> out = {'P', 'A', 'T', 'C', 'H'};
    for (const IpsRecord& r : records) {
        out.push_back(static_cast<uint8_t>(r.offset >> 16));
        out.push_back(static_cast<uint8_t>(r.offset >> 8));
        out.push_back(static_cast<uint8_t>(r.offset));
        const auto size = static_cast<uint16_t>(r.data.size());
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
        if (size) {
            out.insert(out.end(), r.data.begin(), r.data.end());
        } else {
            out.push_back(static_cast<uint8_t>(r.runLength >> 8));
            out.push_back(static_cast<uint8_t>(r.runLength));
            out.push_back(r.runValue);
        }
    }
    if (endRecord) out.insert(out.end(), {'E', 'O', 'F'});
    return out;
}

}  // namespace quil::test
