// Fuzz target: JSON text written as BJSON by both writers and written back as text. The base
// writer gives the input's compact text, every name, number and string in its own spelling; the
// dictionary writer the same except that names take one spelling, so its text must hold the same
// value. Both documents validate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/Utf8.h"
#include "json/BJSONContext.h"
#include "json/BJSONCursor.h"
#include "json/BJSONWriter.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"

using namespace halyard;

namespace {

// The input as the reader sees it (carriage returns and byte 26 dropped) without blanks outside
// strings.
std::string Compact(const std::string& text) {
  std::string out;
  bool inString = false;
  bool escaped = false;
  for (const char ch : text) {
    if (ch == '\r' || ch == 26) continue;
    if (inString) {
      out += ch;
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
    } else if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\f') {
      out += ch;
      inString = ch == '"';
    }
  }
  return out;
}

template <class TWriter>
std::string Write(const std::string& text) {
  TStringStream out;
  TWriter writer(out);
  TStringStream in(text);
  writer.LoadFromStream(in);
  return out.DataString();
}

// Reading what a writer made must not fail.
std::string ReadBack(const std::string& bytes) {
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
  if (!context->Validate(nullptr, 0)) std::abort();
  TRef<TBJSONCursor> cursor = MakeRef<TBJSONCursor>(context, 0);
  TStringStream back;
  cursor->WriteToText(back);
  return back.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterJSON();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string dictionaryBytes;
  std::string baseBytes;
  try {
    dictionaryBytes = Write<TJSONBinaryDictionary>(text);
    baseBytes = Write<TJSONBinary>(text);
  } catch (const Exception&) {
    return 0;  // not JSON, or nested beyond the limit
  }
  const std::string expected = Compact(text);
  if (ReadBack(baseBytes) != expected) std::abort();
  const std::string viaDictionary = ReadBack(dictionaryBytes);
  // The value parser reads a token that is not UTF-8 as Windows-1252, so a name that mixes such
  // bytes with escapes reads differently once its escapes are resolved; BJSON readers decode both
  // spellings alike.
  if (!Utf8IsValid(text)) return 0;
  std::string valueText;
  try {
    valueText = TJSONText::CreateFromString(expected)->GetcompactText();
  } catch (const Exception&) {
    return 0;  // a value the tree cannot hold (a name twice in one object)
  }
  if (TJSONText::CreateFromString(viaDictionary)->GetcompactText() != valueText) std::abort();
  return 0;
}
