// Any bytes as a tagged template, parsed with the switches the first byte chooses and produced
// with a handler that echoes each tag's parameters. A template without "<#" (and, with comments
// removed, without "<!--") reproduces itself less the line breaks at its two ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "html/xhtml/UHL7ContentProducer.h"

namespace {

std::string TrimOuterLineBreaks(const std::string& text) {
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && (text[first] == '\r' || text[first] == '\n')) ++first;
  while (end > first && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  return text.substr(first, end - first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  halyard::TEventContentList list(text);
  list.StripParamQuotes = (flags & 1) != 0;
  list.RemoveComments = (flags & 2) != 0;
  list.TrimWhiteSpace = (flags & 4) == 0;
  list.OnNeedContentHandlers = [](halyard::TTagItem& item) {
    item.ContentHandler = [](halyard::TTagItem&, halyard::TTagEventData& e) {
      for (const std::string& param : e.GetParams()) e.Writeln(param);
    };
  };
  bool parsed = false;
  halyard::fuzz::Guarded([&] {
    list.ParseIt();
    parsed = true;
  });
  const std::string output = list.Content();
  const bool plain = text.find("<#") == std::string::npos &&
                     (!list.RemoveComments || text.find("<!--") == std::string::npos);
  if (plain) {
    if (!parsed) __builtin_trap();
    const std::string expected = list.TrimWhiteSpace ? TrimOuterLineBreaks(text) : text;
    if (output != expected) __builtin_trap();
  }
  return 0;
}
