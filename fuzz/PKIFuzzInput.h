// The input of the PKI fuzz targets: the raw bytes, or one of two made samples with bytes flipped
// and the end cut off, as the first byte of the input chooses.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace halyard::fuzz {

inline std::string RawOrMutatedSample(FuzzedDataProvider& input, const std::string& first,
                                      const std::string& second) {
  const int mode = input.ConsumeIntegralInRange(0, 2);
  if (mode == 0) return input.ConsumeRemainingBytesAsString();
  std::string bytes = mode == 1 ? first : second;
  const int flips = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < flips && !bytes.empty(); ++i) {
    std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1);
    bytes[at] = static_cast<char>(bytes[at] ^ input.ConsumeIntegralInRange(1, 255));
  }
  bytes.resize(input.ConsumeIntegralInRange<std::size_t>(0, bytes.size()));
  return bytes;
}

}  // namespace halyard::fuzz
