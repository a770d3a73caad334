// Fuzz target: JSON text parsing. Whatever parses must write compact, formatted and stream text
// that parses back to the same compact text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/Streams.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"

using namespace halyard;

namespace {

std::string CompactOf(const std::string& text) {
  return TJSONText::CreateFromString(text)->GetcompactText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterJSON();
  TRef<IJSONText> document;
  try {
    document = TJSONText::CreateFromString(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    return 0;
  }
  const std::string compact = document->GetcompactText();
  TMemoryStream saved;
  document->SaveToStream(saved);
  saved.SetPosition(0);
  if (CompactOf(compact) != compact || CompactOf(document->GetasText()) != compact ||
      TJSONText::CreateFromStream(saved)->GetcompactText() != compact)
    std::abort();
  return 0;
}
