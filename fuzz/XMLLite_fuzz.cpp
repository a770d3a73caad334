// Any bytes as light XML text: a document or EXMLParseError, never a crash, a hang or a leak. A
// document that parses is written, parsed again and must write the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (halyard::RegisterXML(), true);
  (void)registered;
  const std::string input(reinterpret_cast<const char*>(data), size);
  halyard::TXMLDoc doc;
  doc.SetPreserveWhitespace(size > 0 && (data[0] & 1) != 0);
  try {
    doc.ReadFromString(input);
  } catch (const halyard::EXMLParseError&) {
    return 0;
  }
  const std::string written = doc.WriteToString();
  halyard::TXMLDoc again;
  again.SetPreserveWhitespace(doc.PreserveWhitespace());
  try {
    again.ReadFromString(written);
  } catch (const halyard::EXMLParseError&) {
    __builtin_trap();  // the writer made text its own parser refuses
  }
  if (again.WriteToString() != written) __builtin_trap();

  // The recursive walks over what the parser allowed.
  halyard::TXMLNode* root = doc.Root();
  std::vector<halyard::TXMLNode*> found;
  root->NodeListByTagName("a", found, true);
  root->FindNode("zz");
  halyard::TXMLNode* byId = nullptr;
  root->ElementByID("zz", byId);
  if (root->Clone(true, true)->WriteToString().empty()) __builtin_trap();
  root->ValueAsString();
  return 0;
}
