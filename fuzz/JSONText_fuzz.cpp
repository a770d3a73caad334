// Fuzz target: JSON text parsing. The fast reader and the grammar must agree: whatever the fast
// reader reads, the grammar reads to the same compact text, also once every value of the fast
// reader's tree has been asked for (and ParseJSONText to the same error where the fast reader
// declines). Whatever parses must write compact, formatted and stream text that parses back to
// the same compact text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/Streams.h"
#include "json/JSONFastParser.h"
#include "json/JSONParser.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"

using namespace halyard;

namespace {

std::string CompactOf(const std::string& text) {
  return TJSONText::CreateFromString(text)->GetcompactText();
}

// Asks every entry of the tree for its value object, as a reader of the tree does (a container
// read from text makes them only then).
void AskForEveryValue(IJSONValue& value) {
  if (value.GetJSONType() == jt_array) {
    const TRef<IJSONArray> array = value.GetasArray();
    for (int i = 0; i < array->GetCount(); ++i)
      if (const TRef<IJSONValue> element = array->GetElements(i)) AskForEveryValue(*element);
  } else if (value.GetJSONType() == jt_object) {
    const TRef<IJSONObject> object = value.GetasObject();
    for (int i = 0; i < object->GetCount(); ++i)
      if (const TRef<IJSONValue> member = object->GetMembers(i)) AskForEveryValue(*member);
  }
}

// The compact text of the parse, or "!" and the error's message.
template <class Parse>
std::string Outcome(Parse parse, std::string_view text) {
  try {
    return parse(text)->GetcompactText();
  } catch (const Exception& e) {
    return "!" + e.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterJSON();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string grammar = Outcome(ParseJSONTextByGrammar, text);
  if (const TRef<IJSONValue> fast = ParseJSONTextFast(text)) {
    if (fast->GetcompactText() != grammar) std::abort();
    // The same text once every value is an object of its own.
    AskForEveryValue(*fast);
    if (fast->GetcompactText() != grammar) std::abort();
  } else if (Outcome(ParseJSONText, text) != grammar) {
    std::abort();
  }
  TRef<IJSONText> document;
  try {
    document = TJSONText::CreateFromString(text);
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
