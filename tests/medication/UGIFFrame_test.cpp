// GIF first frames: the logo and a small interlaced frame with its own colours and a transparent
// colour decode to their pixels; damaged or oversized files decode to nothing.
#include "medication/UGIFFrame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "medication/UMIMSIntegration.h"

namespace halyard {
namespace {

std::string Seed(const std::string& name) {
  std::ifstream file(std::string(HALYARD_SOURCE_DIR) + "/fuzz/corpus/gif_frame/" + name,
                     std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(GIFFrame, TheLogoDecodesToItsBandOnItsField) {
  const std::optional<TGIFFrame> frame = DecodeGIFFirstFrame(MimsResource("MIMSLOGO"));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width, 24);
  EXPECT_EQ(frame->Height, 12);
  auto at = [&](int x, int y) { return frame->Pixels[static_cast<std::size_t>(y) * 24 + x]; };
  EXPECT_EQ(at(0, 0), 0xFFF4F1E8u);
  EXPECT_EQ(at(5, 5), 0xFF1F3A5Fu);
  EXPECT_EQ(at(1, 5), 0xFFF4F1E8u);
  EXPECT_EQ(at(22, 8), 0xFFF4F1E8u);
  EXPECT_EQ(at(21, 8), 0xFF1F3A5Fu);
}

TEST(GIFFrame, InterlacedRowsLocalColoursAndTransparencyArePlaced) {
  const std::optional<TGIFFrame> frame = DecodeGIFFirstFrame(Seed("interlaced.gif"));
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->Width, 3);
  ASSERT_EQ(frame->Height, 5);
  // Index 2 is the transparent colour.
  const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0u, 0xFF090909u};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(frame->Pixels[static_cast<std::size_t>(y) * 3 + x], colours[(x + y) % 4])
          << x << "," << y;
}

TEST(GIFFrame, WhatIsNoWholeFrameDecodesToNothing) {
  const std::string logo(MimsResource("MIMSLOGO"));
  std::string huge = logo;
  huge[6] = '\xFF';
  huge[7] = '\x7F';
  const std::string cases[] = {
      "",  "GIF89a", "PNG89a" + logo.substr(6), logo.substr(0, 40), logo.substr(0, logo.size() - 6),
      huge};
  for (const std::string& gif : cases) EXPECT_FALSE(DecodeGIFFirstFrame(gif)) << gif.size();
}

}  // namespace
}  // namespace halyard
