#include "video/png_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quil {
namespace {

// 32-bit pixels with a row pitch wider than the picture become packed R, G, B bytes; the top
// byte and the bytes past each row's end are left out.
TEST(PngWriter, PictureFromThirtyTwoBitRowsWithAPitch) {
    const std::vector<uint32_t> pixels = {0xFF102030, 0x00405060, 0xDEADBEEF,
                                          0x00708090, 0xFFA0B0C0, 0xDEADBEEF};
    const RgbPicture p = RgbPictureFrom32(pixels.data(), 12, 2, 2);
    EXPECT_EQ(p.width, 2u);
    EXPECT_EQ(p.height, 2u);
    const std::vector<uint8_t> want = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
                                       0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0};
    EXPECT_EQ(p.pixels, want);
    const std::vector<uint8_t> png = EncodePng(p);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[19], 2) << "IHDR width";
    EXPECT_EQ(png[23], 2) << "IHDR height";

    EXPECT_TRUE(RgbPictureFrom32(pixels.data(), 12, 0, 2).pixels.empty());
    EXPECT_TRUE(EncodePng(RgbPictureFrom32(nullptr, 12, 2, 2)).empty());
}

}  // namespace
}  // namespace quil
