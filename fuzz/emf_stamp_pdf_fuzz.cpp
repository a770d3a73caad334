// Captured pages' records into the page's PDF and the order stamp's merge: the input is the
// records of a page behind a sound header (or, with the first byte odd, the whole page as it
// is). The page is played onto a PDF page, and a stamp is merged into it; the merged page keeps a
// sound header. Only the program's exceptions may come out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "capture/EMFMetafile.h"
#include "capture/OrderStamp.h"
#include "capture/QdPrnHalyardServer.h"
#include "core/Exception.h"

using namespace halyard;

namespace {

std::string StampU32(std::uint32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::string StampPageOf(const std::string& records) {
  const std::string eof = StampU32(14) + StampU32(20) + StampU32(0) + StampU32(16) + StampU32(20);
  const auto total = static_cast<std::uint32_t>(108 + records.size() + eof.size());
  std::string header = StampU32(1) + StampU32(108) + StampU32(0) + StampU32(0) + StampU32(2480) + StampU32(3508);
  header += StampU32(0) + StampU32(0) + StampU32(21000) + StampU32(29700);
  header += StampU32(0x464D4520) + StampU32(0x10000) + StampU32(total) + StampU32(0) + StampU32(4) + StampU32(0) + StampU32(0);
  header += StampU32(0) + StampU32(2480) + StampU32(3508) + StampU32(210) + StampU32(297) + StampU32(0) + StampU32(0) + StampU32(0) +
            StampU32(210000) + StampU32(297000);
  return header + records + eof;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::EnsureQtApplication();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TMetafile page((data[0] & 1) ? rest : StampPageOf(rest));
  try {
    const std::string pdf = MetafileToPDF(page, "Referral", "Quandrel Halyard");
    if (pdf.compare(0, 5, "%PDF-") != 0) __builtin_trap();
  } catch (const Exception&) {
  }
  try {
    TOrderStamp stamp;
    stamp.Code = {"KEY", {100, 100, 400, 160}};
    stamp.Group = {"G-1", {100, 200, 400, 260}};
    const TMetafile drawing = DrawOrderStamp(stamp, page);
    TMetafile merged;
    TEMFMerger::Merge(page, drawing, merged);
    TEnhMetaHeader header;
    if (!ReadEnhMetaHeader(merged.Bytes(), header) || header.Records < 2) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
