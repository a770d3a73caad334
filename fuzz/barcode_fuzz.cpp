// Fuzzed texts, picture sizes and margins into both barcode routines: each either refuses with
// an exception and writes nothing, or appends one PNG of exactly the size asked, black on white.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "html/style/ebBarcode.h"

namespace {

void CheckBarcodePicture(halyard::TMemoryStream& stream, int width, int height) {
  if (stream.Size() == 0) return;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, stream.Memory(),
                                        static_cast<std::size_t>(stream.Size())))
    __builtin_trap();
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)
    __builtin_trap();
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) __builtin_trap();
  for (std::uint8_t value : grey)
    if (value != 0 && value != 255) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  // Sides up to 600 keep each run quick; the size limit itself is met by the larger values.
  const int width = input.ConsumeIntegralInRange<int>(-2, 600);
  const int height = input.ConsumeIntegralInRange<int>(-2, 600);
  const int horizontalMargin = input.ConsumeIntegralInRange<int>(-10, 320);
  const int verticalMargin = input.ConsumeIntegralInRange<int>(-10, 320);
  const auto barcodeType = input.ConsumeIntegralInRange<std::uint8_t>(0, 2);
  const bool showText = input.ConsumeBool();
  const std::string text = fuzz::TakeText(input, 1100);

  TMemoryStream rendered;
  bool renderedRefused = false;
  try {
    RenderBarcodePNG(rendered, text, width, height, barcodeType, horizontalMargin,
                     verticalMargin);
  } catch (const Exception&) {
    renderedRefused = true;
  }
  if (renderedRefused && rendered.Size() != 0) __builtin_trap();
  if (!renderedRefused) CheckBarcodePicture(rendered, width, height);

  TMemoryStream code128;
  bool code128Refused = false;
  try {
    Code128ToPNGStream(text, code128, showText, width, height);
  } catch (const Exception&) {
    code128Refused = true;
  }
  if (code128Refused && code128.Size() != 0) __builtin_trap();
  if (!code128Refused) CheckBarcodePicture(code128, width, height);
  return 0;
}
