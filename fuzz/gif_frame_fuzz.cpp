// Fuzzed GIF files through the first-frame decoder: nothing may crash, and a decoded frame has a
// pixel for every point of its screen within the size limit.
#include <string_view>

#include "FuzzSupport.h"
#include "medication/UGIFFrame.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<TGIFFrame> frame =
      DecodeGIFFirstFrame(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!frame) return 0;
  if (frame->Width <= 0 || frame->Height <= 0 || frame->Width > kMaxGIFSide ||
      frame->Height > kMaxGIFSide ||
      frame->Pixels.size() != static_cast<std::size_t>(frame->Width) * frame->Height)
    __builtin_trap();
  return 0;
}
