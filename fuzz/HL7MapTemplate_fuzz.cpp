// Fuzzed template lines read into a map, a fuzzed segment list validated against it, fuzzed
// paths asked of the data tree, and the map written back as text and read again.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/structures/HL7MapList.h"
#include "hl7/structures/HL7MapRoot.h"

using namespace halyard;

namespace {

// Splits at `separator`, keeping empty pieces.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char ch : text) {
    if (ch == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += ch;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string segments = fuzz::TakeText(input, 512);
  const std::string paths = fuzz::TakeText(input, 256);
  TStringList lines;
  lines.SetText(input.ConsumeRemainingBytesAsString());

  TebMapRoot root;
  fuzz::Guarded([&] { root.WriteMap("FUZZ", lines, true); });
  fuzz::Guarded([&] { root.ParseList(Split(segments, ' ')); });
  for (const std::string& path : Split(paths, '\n')) {
    fuzz::Guarded([&] { (void)root.HL7SegmentIndex(path); });
    fuzz::Guarded([&] { (void)root.HL7SegmentCount(path); });
  }
  TebMapList written;
  written.ReadfromMapRoot(root);
  fuzz::Guarded([&] { root.WriteMap("AGAIN", written, true); });
  fuzz::Guarded([&] { root.SetMessageName("fuzz"); });
  for (int i = 0; i < written.Count() && i < 8; ++i) {
    (void)written.SegmentName(i);
    written.SetOptional(i, !written.Optional(i));
    written.SetIndent(i, written.Indent(i) + 1);
  }
  root.ClearCache();
  return 0;
}
