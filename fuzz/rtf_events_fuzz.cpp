// RTF of any bytes through the event reader's text converter and the binary-to-hexadecimal
// rewriting: only the program's exceptions may come out, and without "\bin" the rewriting gives
// the input back up to where reading ended (the last top-level "}" or the end).
#include <string>

#include "FuzzSupport.h"
#include "rtf/ebRTFParser.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    rtfevents::TebRTFConverter text;
    (void)text.Convert(source);
  });
  fuzz::Guarded([&] {
    rtfevents::TRemoveNonDisplayingImagesFromRTF pictures;
    (void)pictures.Convert(source);
  });
  std::string rewritten;
  bool done = false;
  fuzz::Guarded([&] {
    rtfevents::TebRTF_Bin2Ascii converter;
    rewritten = converter.Convert(source);
    done = true;
  });
  if (!done || source.find("\\bin") != std::string_view::npos) return 0;
  if (source.substr(0, rewritten.size()) != rewritten) __builtin_trap();
  if (rewritten.size() < size && (rewritten.empty() || rewritten.back() != '}')) __builtin_trap();
  return 0;
}
