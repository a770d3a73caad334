// Any text through the XML-to-JSON conversion of administrative reports: it gives JSON or raises
// the conversion's own error, and the JSON it gives is one object that parses.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "email/XMLToJSON.h"
#include "json/JSONParser.h"
#include "json/RegisterJSON.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  RegisterJSON();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string json;
  try {
    json = XMLToJSON(text);
  } catch (const Exception& e) {
    if (e.Message() != kXMLToJSONFailed) __builtin_trap();
    return 0;
  }
  if (json.rfind("{\"#name\":", 0) != 0) __builtin_trap();
  try {
    if (!ParseJSONText(json)) __builtin_trap();
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
