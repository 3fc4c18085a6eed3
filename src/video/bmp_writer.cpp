/*
 * Turns a rectangle of a render buffer into an uncompressed BMP image in memory and writes it to
 * the first free "snap%04i.bmp" name of a folder. CaptureScreenshot creates the folder, fixes the
 * rectangle to the visible picture and calls SaveScreenshot. SaveScreenshot finds the number
 * first, then encodes, then writes.
 */
#include "video/bmp_writer.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace quil {
namespace {

// Little-endian, as BMP headers are; only the low 16 bits of v are written.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 14-byte file header followed by the 40-byte info header; the pixel rows start right after it.
constexpr uint32_t kHeaderBytes = 54;

}  // namespace

std::optional<std::vector<uint8_t>> EncodeBmp(const uint8_t* pixels, uint32_t pitch, int depth,
                                              const PixelRect& rect) {
    int bits;
    switch (depth) {
        case 32:
        case 24:
            bits = depth;
            break;
        case 15:
        case 16:
            bits = 16;
            break;
        default:
            return std::nullopt;
    }
    if (!pixels || rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
    const uint32_t width = static_cast<uint32_t>(rect.width());
    const uint32_t height = static_cast<uint32_t>(rect.height());
    // The file keeps 16 bits a pixel for 15- and 16-bit sources, so a 256-pixel row is 512 bytes
    // at those depths and 768 at 24 bits.
    const uint32_t rowBytes = width * static_cast<uint32_t>(bits / 8);
    const uint32_t pixelBytes = rowBytes * height;

    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kHeaderBytes + pixelBytes);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, kHeaderBytes);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);  // positive: the last picture row comes first
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    // Compression 0 (uncompressed), image size, both resolutions and both colour counts, all zero.
    for (int i = 0; i < 6; ++i) Put32(out, 0);

    const int sourceBytes = depth == 15 ? 2 : depth / 8;
    // Rows go out bottom-up to match the positive height: for the visible picture (top 8, bottom
    // 232) row 231 is written first.
    for (int y = rect.bottom - 1; y >= rect.top; --y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch +
                             static_cast<size_t>(rect.left) * static_cast<size_t>(sourceBytes);
        if (depth == 16) {
            for (uint32_t x = 0; x < width; ++x) {
                uint16_t p;
                std::memcpy(&p, row + 2 * x, 2);
                // Red moves from bits 11-15 to 10-14, green's six bits lose their lowest one, and
                // blue stays, so 0xFFFF becomes 0x7FFF.
                Put16(out, ((p >> 1) & 0x7FE0) | (p & 31));
            }
        } else {
            out.insert(out.end(), row, row + rowBytes);
        }
    }
    return out;
}

std::string ScreenshotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "snap%04i.bmp", number);
    return name;
}

int NextScreenshotNumber(const std::filesystem::path& folder) {
    // An error while checking a name, or every name up to 99999999 being taken, gives -1.
    for (int n = 1;; ++n) {
        std::error_code ec;
        if (!std::filesystem::exists(folder / ScreenshotName(n), ec) && !ec) return n;
        if (ec || n == 99999999) return -1;
    }
}

int SaveScreenshot(const uint8_t* pixels, uint32_t pitch, int depth, const PixelRect& rect,
                   const std::filesystem::path& folder) {
    const int number = NextScreenshotNumber(folder);
    if (number < 0) return -1;
    const auto bytes = EncodeBmp(pixels, pitch, depth, rect);
    if (!bytes) return -1;
    const std::filesystem::path path = folder / ScreenshotName(number);
    // The deleter closes the file on the early return; on the normal path the handle is released
    // so that fclose's own result can be checked, since buffered data may fail only at close.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file) return -1;
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        std::error_code ec;
        // The partly written file is removed so its number stays free for the next screenshot.
        std::filesystem::remove(path, ec);
        return -1;
    }
    return number;
}

std::string CaptureScreenshot(const uint8_t* pixels, uint32_t pitch, int depth,
                              const std::filesystem::path& folder) {
    std::error_code ec;
    // Errors are ignored here; a folder that could not be made shows up later as the failed open
    // and the failure text.
    std::filesystem::create_directories(folder, ec);
    const PixelRect visible{0, kFirstShownLine, kPictureWidth, kFirstShownLine + kPictureHeight};
    const int number = SaveScreenshot(pixels, pitch, depth, visible, folder);
    if (number < 0) return "Failed to write image file to disk";
    return "Captured screen: " + ScreenshotName(number);
}

}  // namespace quil
