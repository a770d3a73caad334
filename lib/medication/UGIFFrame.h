// The first frame of a GIF image as pixels, for the logo's bitmap: no user-interface library
// below the windows decodes GIF.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halyard {

// Pixels row by row from the top left, each 0xAARRGGBB (transparent ones 0).
struct TGIFFrame {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// The largest side a frame may have; a larger one is refused.
inline constexpr std::int32_t kMaxGIFSide = 4096;

// The first image of a GIF87a or GIF89a file, placed on its logical screen; nullopt for anything
// that is not a whole GIF first frame (a short or damaged file, a frame larger than the limit).
std::optional<TGIFFrame> DecodeGIFFirstFrame(std::string_view gif);

}  // namespace halyard
