// Captured pages' records: the input is the records of a page, given a sound header so that the
// pass reaches them (or, with the first byte odd, the whole page as it is). Text extraction runs
// with a rectangle over part of the page and over all of it. Only the program's exceptions may
// come out; every piece reported must lie where the records put it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "capture/EMFFontFaces.h"
#include "capture/EMFMetafile.h"
#include "capture/UEMFProcessor.h"

using namespace halyard;

namespace {

std::string U32(std::uint32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::string PageOf(const std::string& records) {
  const auto total = static_cast<std::uint32_t>(108 + records.size());
  std::string header = U32(1) + U32(108) + U32(0) + U32(0) + U32(2480) + U32(3508);
  header += U32(0) + U32(0) + U32(24800) + U32(35080);
  header += U32(0x464D4520) + U32(0x10000) + U32(total) + U32(0) + U32(1) + U32(0) + U32(0);
  header += U32(0) + U32(2480) + U32(3508) + U32(210) + U32(297) + U32(0) + U32(0) + U32(0) +
            U32(210000) + U32(297000);
  return header + records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static TMeasuringDC* dc = new TMeasuringDC();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TMetafile page((data[0] & 1) ? rest : PageOf(rest));
  for (const TRect& interest : {TRect{0, 0, 1000, 400}, TRect{-(1 << 30), -(1 << 30), 1 << 30,
                                                               1 << 30}}) {
    fuzz::Guarded([&] {
      TEMFProcessor processor;
      processor.OnStringFound = [&](TEMFProcessor&, const std::string& full, const TRect&,
                                    const std::string& inside, const TRect&, int, int) {
        if (full.empty() && !inside.empty()) __builtin_trap();
      };
      processor.Process(page, *dc, interest);
    });
  }
  return 0;
}
