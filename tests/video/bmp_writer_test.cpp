#include "video/bmp_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace quil {
namespace {

// Reads a little-endian 32-bit value. The top byte is cast before its shift so that a byte of 0x80
// or more does not shift into the sign bit of an int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Left, top, right and bottom, with right and bottom exclusive. That gives 256 x 224 and drops 8
// lines at the top and 8 at the bottom of the 240-line buffer.
const PixelRect kVisible{0, 8, 256, 232};

TEST(Bmp, ThirtyTwoBitPictureIsBottomUpWithTheFixedHeaders) {
    // Each pixel holds its line in bits 16 and up and its column in the low byte, so any stored
    // pixel shows where it was copied from.
    std::vector<uint32_t> buffer(256 * 240);
    for (int line = 0; line < 240; ++line) {
        for (int x = 0; x < 256; ++x)
            buffer[line * 256 + x] = static_cast<uint32_t>(line << 16 | x);
    }
    // The pitch of 1024 bytes is 256 pixels of 4 bytes each.
    const auto bmp = EncodeBmp(reinterpret_cast<const uint8_t*>(buffer.data()), 1024, 32, kVisible);
    ASSERT_TRUE(bmp);
    const std::vector<uint8_t>& b = *bmp;
    // 54 header bytes (14 of file header and 40 of info header) come before 256 * 224 * 4 = 229376
    // pixel bytes. Each 1024-byte row is already a multiple of four, so no row padding appears.
    ASSERT_EQ(b.size(), 54u + 256 * 224 * 4);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // Offsets: 2 is the file size, 6 is reserved, 10 is the pixel data offset, 14 is the info
    // header size, 18 and 22 are width and height, 26 is planes and 28 is bits per pixel. From 30
    // to 53 everything is zero. A positive height means the rows are stored bottom-up.
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 6), 0u);
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 256u);
    EXPECT_EQ(U32(b, 22), 224u);
    EXPECT_EQ(U16(b, 26), 1);
    EXPECT_EQ(U16(b, 28), 32);
    for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(U32(b, at), 0u) << at;
    // The first stored row is picture row 223, frame line 231; pixels as B, G, R, 0.
    EXPECT_EQ(U32(b, 54), (231u << 16) | 0);
    EXPECT_EQ(U32(b, 54 + 4 * 5), (231u << 16) | 5);
    EXPECT_EQ(U32(b, b.size() - 4), (8u << 16) | 255) << "the last is line 8's last pixel";
}

TEST(Bmp, SixteenBitDisplaysAreWrittenAsFiveFiveFive) {
    std::vector<uint16_t> buffer(256 * 240, 0);
    buffer[231 * 256 + 0] = 0xFFFF;  // 5-6-5 white
    buffer[231 * 256 + 1] = 0x07E0;  // 5-6-5 full green
    buffer[231 * 256 + 2] = 0xF81F;  // magenta
    const auto bmp = EncodeBmp(reinterpret_cast<const uint8_t*>(buffer.data()), 512, 16, kVisible);
    ASSERT_TRUE(bmp);
    // 54 + 256 * 224 * 2 = 114742: two bytes per pixel, and 512-byte rows need no padding.
    EXPECT_EQ(bmp->size(), 114742u);
    EXPECT_EQ(U16(*bmp, 28), 16);
    // The 5-6-5 pixels come out as 5-5-5 with the top bit clear. 0xFFFF becomes 0x7FFF, green
    // 0x07E0 loses its lowest green bit to become 0x03E0, and 0xF81F becomes 0x7C1F.
    EXPECT_EQ(U16(*bmp, 54), 0x7FFF);
    EXPECT_EQ(U16(*bmp, 56), 0x03E0);
    EXPECT_EQ(U16(*bmp, 58), 0x7C1F);

    // At depth 15 the input is already 5-5-5, so it is stored unchanged, yet the header still says
    // 16 bits.
    buffer[231 * 256 + 0] = 0x7FFF;
    const auto b15 = EncodeBmp(reinterpret_cast<const uint8_t*>(buffer.data()), 512, 15, kVisible);
    ASSERT_TRUE(b15);
    EXPECT_EQ(U16(*b15, 28), 16);
    EXPECT_EQ(U16(*b15, 54), 0x7FFF) << "5-5-5 is copied";

    // For 24-bit pixels the pitch is 768 = 256 * 3, and each 768-byte row is a multiple of four,
    // so the size is header plus 3 bytes per pixel.
    std::vector<uint8_t> rgb(256 * 240 * 3, 0x11);
    const auto b24 = EncodeBmp(rgb.data(), 768, 24, kVisible);
    ASSERT_TRUE(b24);
    EXPECT_EQ(b24->size(), 54u + 256 * 224 * 3);
    EXPECT_EQ(U16(*b24, 28), 24);

    // Any depth other than 15, 16, 24 or 32 yields a result that tests false, and no image is
    // made.
    EXPECT_FALSE(EncodeBmp(rgb.data(), 768, 8, kVisible)) << "no image for other depths";
    EXPECT_FALSE(EncodeBmp(rgb.data(), 768, 0, kVisible));
}

struct ShotFolder : ::testing::Test {
    // Adding the process id keeps runs started at the same time in separate folders.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   ("quil_bmp_writer_test-" + std::to_string(::getpid()));
    // Every pixel is 0x123456, so a pixel read back from a saved file can be checked byte for
    // byte.
    std::vector<uint32_t> buffer = std::vector<uint32_t>(256 * 240, 0x123456);
    void SetUp() override {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(buffer.data()); }
    // A one-byte file is enough to take up a screenshot name.
    void Touch(const char* name) { std::ofstream(folder / name) << "x"; }
};

TEST_F(ShotFolder, TakesTheFirstFreeNumber) {
    Touch("snap0001.bmp");
    Touch("snap0003.bmp");
    // With 1 and 3 taken, the gap at 2 is filled first. The next call skips the taken 3 and
    // returns 4. The return value is the number used in the name.
    EXPECT_EQ(SaveScreenshot(pixels(), 1024, 32, kVisible, folder), 2);
    EXPECT_EQ(std::filesystem::file_size(folder / "snap0002.bmp"), 54u + 256 * 224 * 4);
    EXPECT_EQ(SaveScreenshot(pixels(), 1024, 32, kVisible, folder), 4);
    // The number is padded to four digits and is not cut when it needs more.
    EXPECT_EQ(ScreenshotName(12345), "snap12345.bmp");
}

TEST_F(ShotFolder, FailuresLeaveNoFileAndSaySo) {
    // A depth that cannot be encoded returns -1 before any name is taken.
    EXPECT_EQ(SaveScreenshot(pixels(), 1024, 8, kVisible, folder), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "snap0001.bmp")) << "no name taken";
    Touch("plain-file");
    // The target folder path is a regular file, so no screenshot can be written there.
    EXPECT_EQ(CaptureScreenshot(pixels(), 1024, 32, folder / "plain-file"),
              "Failed to write image file to disk");
    const auto nested = folder / "new" / "shots";
    // The parent folders did not exist and the capture still succeeds, naming the file it wrote.
    EXPECT_EQ(CaptureScreenshot(pixels(), 1024, 32, nested), "Captured screen: snap0001.bmp");
    std::ifstream in(nested / "snap0001.bmp", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 54u + 256 * 224 * 4);
    // The first stored pixel reads back little-endian as the fill colour.
    EXPECT_EQ(U32(bytes, 54), 0x123456u);
}

}  // namespace
}  // namespace quil
