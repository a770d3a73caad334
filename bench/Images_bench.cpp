// A 12-megapixel photograph stored for a message: scaled to 1753 pixels high and encoded within
// the 100,000-byte size step (the quality search), against one encoding of the same pixels at
// quality 90 in the same run.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "dialogs_ui/images/ImagePictures.h"
#include "images/ImageSizeSteps.h"

namespace {

// A photograph-like picture: smooth gradients with fine noise, which JPEG cannot squeeze much.
const QImage& TwelveMegapixels() {
  static const QImage picture = [] {
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const std::uint32_t grain = noise & 0x1F;
        const std::uint32_t r = ((x * 255) / 4000 + grain) & 0xFF;
        const std::uint32_t g = ((y * 255) / 3000 + grain) & 0xFF;
        const std::uint32_t b = (((x + y) * 255) / 7000 + grain) & 0xFF;
        row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
    return image;
  }();
  return picture;
}

void BM_SizeStep100000Of12Megapixels(benchmark::State& state) {
  const QImage& picture = TwelveMegapixels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const QImage stored = halyard::PrepareStoredPicture(picture);
    const std::string jpeg = halyard::EncodeStoredPicture(stored, 100000);
    bytes = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SizeStep100000Of12Megapixels)->Unit(benchmark::kMillisecond);

// The reference: the same pixels encoded once at quality 90.
void BM_OneEncodeAt90Of12Megapixels(benchmark::State& state) {
  const QImage& picture = TwelveMegapixels();
  const halyard::TImagePixels pixels{picture.width(), picture.height(),
                                     reinterpret_cast<const std::uint32_t*>(picture.constBits())};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string jpeg = halyard::EncodeJPEG(pixels, 90, std::string(), true);
    bytes = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneEncodeAt90Of12Megapixels)->Unit(benchmark::kMillisecond);

}  // namespace
